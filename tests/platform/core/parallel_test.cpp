/*
 * Checks that ParallelFor covers each index exactly once in non-empty chunks no larger than the
 * grain, finishes loops nested in others, and never mixes the bodies of successive loops.
 */
#include "platform/core/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace hd {
namespace {

TEST(ParallelFor, EveryIndexIsVisitedOnceInChunksOfAtMostTheGrain) {
    struct Case {
        size_t count, grain;
    };
    // Covers no items, fewer than a grain, exactly one grain, one item over, and uneven splits:
    // 1000 by 7 leaves 6. A grain of 0 must still visit everything.
    for (const Case c : {Case{0, 8}, Case{1, 8}, Case{8, 8}, Case{9, 8}, Case{1000, 7}, Case{100000, 64}, Case{5, 0}}) {
        std::vector<std::atomic<int>> visits(c.count);
        // Atomic because chunks may run on several threads at once.
        std::atomic<bool> oversized{false}, empty{false};
        ParallelFor(c.count, c.grain, [&](size_t begin, size_t end) {
            if (end <= begin) empty = true;
            if (c.grain > 0 && end - begin > c.grain) oversized = true;
            for (size_t i = begin; i < end; ++i) ++visits[i];
        });
        for (size_t i = 0; i < c.count; ++i) ASSERT_EQ(visits[i].load(), 1) << "count " << c.count << " index " << i;
        EXPECT_FALSE(oversized) << "count " << c.count;
        EXPECT_FALSE(empty) << "count " << c.count;
    }
}

TEST(ParallelFor, ALoopStartedInsideAnotherRunsToTheEnd) {
    std::atomic<size_t> inner{0};
    ParallelFor(16, 1, [&](size_t, size_t) { ParallelFor(100, 10, [&](size_t b, size_t e) { inner += e - b; }); });
    // 16 outer chunks of one index each run 100 inner ones: 1600.
    EXPECT_EQ(inner.load(), 1600u);
}

TEST(ParallelFor, LoopsOneAfterAnotherSeeTheirOwnBodies) {
    // A worker that wakes late must not run a chunk of the next loop with the last one's body.
    for (int round = 0; round < 200; ++round) {
        // No round is -1, so a skipped index shows up too.
        std::vector<int> out(256, -1);
        ParallelFor(out.size(), 4, [&, round](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) out[i] = round;
        });
        for (int v : out) ASSERT_EQ(v, round);
    }
}

}  // namespace
}  // namespace hd
