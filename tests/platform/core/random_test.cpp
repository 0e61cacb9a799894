/*
 * Checks that a generator's draws follow from its seed, and that the whole-number range leaves out
 * its upper bound.
 */
#include "platform/core/random.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

TEST(Random, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        int x = a.Range(0, 1000);
        EXPECT_EQ(x, b.Range(0, 1000));
        differs |= x != c.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
}

TEST(Random, WholeRangeExcludesUpperRealRangeIncludesIt) {
    Random r(7);
    bool sawLow = false, sawHigh = false;
    // With only three possible values, 2000 draws make it practically certain that both 3 and 5
    // turn up.
    for (int i = 0; i < 2000; ++i) {
        int v = r.Range(3, 6);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 6);
        sawLow |= v == 3;
        sawHigh |= v == 5;
        float f = r.Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(r.Range(5, 5), 5);  // empty range yields its lower bound
    EXPECT_EQ(r.Range(5, 2), 5);
}

}  // namespace
}  // namespace hd
