#pragma once
// Building blocks for synthesized clips: the generator loop with click-free edges, a seeded
// noise source and one-pole filters.
#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace hd::synth {

constexpr int kSampleRate = 22050;
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

/// `seconds` of samples from `wave(t)` (t in seconds), clamped to -1..1 and faded in and out
/// over 5 ms so the clip does not click.
template <typename Wave>
ClipRef Generate(std::string name, float seconds, Wave&& wave) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = kSampleRate;
    const size_t count = size_t(std::max(0.f, seconds) * kSampleRate);
    if (!SamplesMade()) {
        clip->unmadeLength = count;
        return clip;
    }
    clip->samples.resize(count);
    const float edge = 0.005f * kSampleRate;
    for (size_t i = 0; i < count; ++i) {
        const float t = float(i) / kSampleRate;
        const float fade = std::min({1.f, float(i) / edge, float(count - i) / edge});
        clip->samples[i] = std::clamp(wave(t) * fade, -1.f, 1.f);
    }
    return clip;
}

/// xorshift32 noise: the same seed gives the same numbers on every machine.
class Rng {
public:
    explicit Rng(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    /// 0..1
    float Unit() { return float(Next() >> 8) / float(1u << 24); }
    /// -1..1
    float White() { return Unit() * 2 - 1; }
    float Range(float low, float high) { return low + (high - low) * Unit(); }

private:
    uint32_t state_;
};

/// One-pole low-pass at `cutoff` Hz; `HighPass` is the input minus it.
class LowPass {
public:
    explicit LowPass(float cutoff) { SetCutoff(cutoff); }
    void SetCutoff(float cutoff) { a_ = 1 - std::exp(-kTwoPi * std::max(cutoff, 1.f) / kSampleRate); }
    float operator()(float x) { return z_ += a_ * (x - z_); }

private:
    float a_ = 1, z_ = 0;
};

class HighPass {
public:
    explicit HighPass(float cutoff) : low_(cutoff) {}
    float operator()(float x) { return x - low_(x); }

private:
    LowPass low_;
};

/// A sharp attack then an exponential fall (per second).
inline float Hit(float t, float attack, float decay) {
    return t < attack ? t / attack : std::exp(-decay * (t - attack));
}

}  // namespace hd::synth
