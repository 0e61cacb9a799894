#pragma once
// A range of numbers drawn at random: rooms per floor, room sides, shares of edge tiles.
#include "platform/core/random.h"

namespace hd::shelter {

struct Count {
    float min = 5;
    float max = 10;
    bool infinity = false;

    /// Uniform real in [min, max].
    float GetCount(Random& random) const { return random.Range(min, max); }
    /// Uniform whole number in [min, max) with both bounds truncated, or max when they are equal.
    int GetInt(Random& random) const {
        const int lo = int(min), hi = int(max);
        return lo == hi ? hi : random.Range(lo, hi);
    }
    /// Largest and smallest value GetInt can give.
    int LargestInt() const { return int(min) < int(max) ? int(max) - 1 : int(min); }
    int SmallestInt() const { return int(min); }
};

}  // namespace hd::shelter
