#pragma once
// One seedable random source. Whole-number ranges exclude the upper bound, real ranges include it.
// The draws are computed here rather than by <random>'s distributions so a seed gives the same
// sequence with every standard library.
#include <cstdint>

namespace hd {

class Random {
public:
    explicit Random(uint64_t seed = 0x9E3779B97F4A7C15ull) { Seed(seed); }

    void Seed(uint64_t seed);

    /// Raw 64 random bits.
    uint64_t Next();
    /// Uniform whole number in [min, max); returns min when max <= min.
    int Range(int min, int max);
    /// Uniform real in [min, max], both bounds included.
    float Range(float min, float max);
    /// Uniform real in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }

private:
    uint64_t state_[4];
};

}  // namespace hd
