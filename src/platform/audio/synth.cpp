/*
 * Builds clips from formulas: each function hands Generate a wave as a function of time and gets a
 * finished clip back. The samplesMade switch is shared by the whole process and read as each clip
 * is made, so changing it leaves existing clips alone.
 */
#include "platform/audio/synth_tools.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace hd::synth {
namespace {
std::atomic<bool> samplesMade{true};
}  // namespace

void SetSamplesMade(bool made) { samplesMade = made; }
bool SamplesMade() { return samplesMade; }

ClipRef Tone(std::string name, float frequency, float seconds, float decay) {
    return Generate(std::move(name), seconds, [=](float t) {
        return 0.5f * std::sin(2 * std::numbers::pi_v<float> * frequency * t) * std::exp(-decay * t);
    });
}

ClipRef Noise(std::string name, float seconds, uint32_t seed, float decay) {
    Rng rng(seed ? seed : 1);
    // The lambda owns its generator and is called once per sample in order, so equal seeds give
    // equal clips.
    return Generate(std::move(name), seconds, [=](float t) mutable { return 0.4f * rng.White() * std::exp(-decay * t); });
}

ClipRef Sweep(std::string name, float fromFrequency, float toFrequency, float seconds) {
    // Phase of a linear chirp: 2π (f0 t + (f1 - f0) t² / (2 T)).
    return Generate(std::move(name), seconds, [=](float t) {
        // Counted in cycles: from 100 to 300 Hz over 2 s, the end is at 200 + 200 = 400.
        const float phase = fromFrequency * t + (toFrequency - fromFrequency) * t * t / (2 * seconds);
        return 0.5f * std::sin(2 * std::numbers::pi_v<float> * phase);
    });
}

ClipRef Notes(std::string name, const std::vector<float>& frequencies, float noteSeconds) {
    const float total = noteSeconds * float(frequencies.size());
    return Generate(std::move(name), total, [=](float t) {
        // Rounding could push the last samples past the final note, so the index is held there. An
        // empty list gives a clip of no samples and never gets here.
        const size_t note = std::min(frequencies.size() - 1, size_t(t / noteSeconds));
        const float f = frequencies[note];
        const float local = t - float(note) * noteSeconds;
        const float envelope = std::exp(-3 * local / noteSeconds);
        // A frequency of 0 or less is a rest.
        return f <= 0 ? 0.f : 0.35f * envelope * std::sin(2 * std::numbers::pi_v<float> * f * t);
    });
}

}  // namespace hd::synth
