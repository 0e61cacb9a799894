#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hd::synth {
namespace {

constexpr int kRate = 22050;
constexpr float kEdgeSeconds = 0.005f;

// Fills `seconds` of samples from `wave(t)` with short fades at both ends.
template <typename Wave>
ClipRef Make(std::string name, float seconds, Wave wave) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = kRate;
    const size_t count = size_t(std::max(0.f, seconds) * kRate);
    clip->samples.resize(count);
    const float edge = kEdgeSeconds * kRate;
    for (size_t i = 0; i < count; ++i) {
        const float t = float(i) / kRate;
        const float fade = std::min({1.f, float(i) / edge, float(count - i) / edge});
        clip->samples[i] = std::clamp(wave(t) * fade, -1.f, 1.f);
    }
    return clip;
}

}  // namespace

ClipRef Tone(std::string name, float frequency, float seconds, float decay) {
    return Make(std::move(name), seconds, [=](float t) {
        return 0.5f * std::sin(2 * std::numbers::pi_v<float> * frequency * t) * std::exp(-decay * t);
    });
}

ClipRef Noise(std::string name, float seconds, uint32_t seed, float decay) {
    uint32_t state = seed ? seed : 1;
    return Make(std::move(name), seconds, [=](float t) mutable {
        state ^= state << 13;  // xorshift32
        state ^= state >> 17;
        state ^= state << 5;
        const float white = float(state) / float(UINT32_MAX) * 2 - 1;
        return 0.4f * white * std::exp(-decay * t);
    });
}

ClipRef Sweep(std::string name, float fromFrequency, float toFrequency, float seconds) {
    // Phase of a linear chirp: 2π (f0 t + (f1 - f0) t² / (2 T)).
    return Make(std::move(name), seconds, [=](float t) {
        const float phase = fromFrequency * t + (toFrequency - fromFrequency) * t * t / (2 * seconds);
        return 0.5f * std::sin(2 * std::numbers::pi_v<float> * phase);
    });
}

ClipRef Notes(std::string name, const std::vector<float>& frequencies, float noteSeconds) {
    const float total = noteSeconds * float(frequencies.size());
    return Make(std::move(name), total, [=](float t) {
        const size_t note = std::min(frequencies.size() - 1, size_t(t / noteSeconds));
        const float f = frequencies[note];
        const float local = t - float(note) * noteSeconds;
        const float envelope = std::exp(-3 * local / noteSeconds);
        return f <= 0 ? 0.f : 0.35f * envelope * std::sin(2 * std::numbers::pi_v<float> * f * t);
    });
}

}  // namespace hd::synth
