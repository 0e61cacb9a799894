/*
 * Checks that work posted to the engine's main queue, from another thread or from queued work
 * itself, waits for the next frame and runs in posting order.
 */
#include "platform/core/engine.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace hd {
namespace {

TEST(MainThreadQueue, WorkPostedFromThreadsRunsOnTheNextFrameInOrder) {
    Engine engine;
    std::vector<int> seen;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) engine.mainQueue().Post([&seen, i] { seen.push_back(i); });
    });
    worker.join();
    // The worker has finished, so an empty list shows that Post only queues.
    EXPECT_TRUE(seen.empty());
    engine.Frame();
    ASSERT_EQ(seen.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[size_t(i)], i);
}

TEST(MainThreadQueue, WorkPostedWhileDrainingWaitsForNextFrame) {
    Engine engine;
    int runs = 0;
    engine.mainQueue().Post([&] {
        ++runs;
        engine.mainQueue().Post([&] { ++runs; });
    });
    engine.Frame();
    EXPECT_EQ(runs, 1);
    engine.Frame();
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace hd
