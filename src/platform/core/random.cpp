#include "platform/core/random.h"

namespace hd {
namespace {

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::Seed(uint64_t seed) {
    for (auto& s : state_) s = SplitMix(seed);
}

// xoshiro256**
uint64_t Random::Next() {
    const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    // Multiply-shift maps 32 random bits onto the span without a modulo bias worth noting.
    const uint64_t r = (Next() >> 32) * span >> 32;
    return int(int64_t(min) + int64_t(r));
}

float Random::Range(float min, float max) {
    // 24 bits give every float step in [0, 1]; dividing by 2^24 - 1 makes 1 reachable.
    const float unit = float(Next() >> 40) / float((1u << 24) - 1);
    return min + (max - min) * unit;
}

}  // namespace hd
