#include "core/soundscape.h"

#include "platform/audio/synth_tools.h"

#include <array>
#include <cmath>
#include <string>

namespace hd {
namespace {

using synth::kSampleRate;
using synth::kTwoPi;
using synth::Rng;

// A sine table: the tracks need millions of oscillator steps at start.
class SineTable {
public:
    SineTable() {
        for (size_t i = 0; i < kSize; ++i) table_[i] = std::sin(kTwoPi * float(i) / float(kSize));
    }
    /// sin(2π phase), phase in turns (any value).
    float operator()(float phase) const { return table_[size_t(int64_t(phase * float(kSize)) & int64_t(kSize - 1))]; }

private:
    static constexpr size_t kSize = 4096;
    std::array<float, kSize> table_;
};

const SineTable& Sine() {
    static const SineTable table;
    return table;
}

float Midi(float note) { return 440.f * std::exp2((note - 69) / 12); }

struct Note {
    float start, length, frequency, level;
    int timbre;  // 0 pad, 1 bass, 2 bell
};

// Music is kept at half the effects' rate: its notes stay well below 5 kHz, and a track
// takes half the memory.
constexpr int kMusicRate = kSampleRate / 2;

// Writes one note into `out` (mono, kMusicRate).
void Render(std::vector<float>& out, const Note& n) {
    const SineTable& sine = Sine();
    const size_t first = size_t(n.start * kMusicRate);
    const size_t count = size_t(n.length * kMusicRate);
    const float step = n.frequency / kMusicRate;
    float phase = 0;
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const float t = float(i) / kMusicRate;
        float s = 0, envelope = 0;
        switch (n.timbre) {
        case 0:  // slow swell, two detuned voices and an octave
            envelope = std::min(1.f, t / 1.2f) * std::min(1.f, (n.length - t) / 1.0f);
            s = sine(phase) + 0.5f * sine(phase * 1.003f + 0.25f) + 0.2f * sine(phase * 2);
            break;
        case 1:  // round plucked bass
            envelope = std::min(1.f, t / 0.01f) * std::exp(-2.5f * t) * std::min(1.f, (n.length - t) / 0.05f);
            s = sine(phase) + 0.25f * sine(phase * 2);
            break;
        default:  // soft bell
            envelope = std::min(1.f, t / 0.005f) * std::exp(-3.f * t) * std::min(1.f, (n.length - t) / 0.05f);
            s = sine(phase) + 0.3f * sine(phase * 3.01f) * std::exp(-6.f * t);
            break;
        }
        out[first + i] += n.level * envelope * s;
        phase += step;
        if (phase > 64) phase -= 64;
    }
}

ClipRef MakeTrack(std::string name, Rng& rng) {
    // Chords as steps of the natural minor scale (i, VI, III, VII, iv, v).
    static constexpr int kScale[] = {0, 2, 3, 5, 7, 8, 10};
    static constexpr int kProgressions[][4] = {{0, 5, 2, 6}, {0, 3, 5, 4}, {0, 6, 5, 6}, {0, 5, 3, 4}};
    const int root = 45 + int(rng.Next() % 7);  // A2..D#3
    const float beat = 60.f / rng.Range(66, 84);
    const auto& progression = kProgressions[rng.Next() % 4];
    constexpr int kBars = 12;
    const float bar = 4 * beat;
    const float seconds = kBars * bar + 2;
    // Without samples the notes below write nothing (the random draws stay the same).
    const size_t length = size_t(seconds * kMusicRate);
    std::vector<float> mix(synth::SamplesMade() ? length : 0, 0.f);
    auto degree = [&](int d) { return root + kScale[d % 7] + 12 * (d / 7); };
    for (int b = 0; b < kBars; ++b) {
        const int chord = progression[b % 4];
        const float at = float(b) * bar;
        for (int voice : {0, 2, 4}) Render(mix, {at, bar + 0.8f, Midi(float(degree(chord + voice) + 12)), 0.07f, 0});
        for (int q : {0, 2})
            if (b > 0 || q > 0) Render(mix, {at + float(q) * beat, 2 * beat, Midi(float(degree(chord))), 0.22f, 1});
        // The melody waits for the first phrase, then walks the chord's tones and neighbours.
        if (b < 4) continue;
        for (int e = 0; e < 8; ++e) {
            if (rng.Unit() > 0.38f) continue;
            const int d = chord + int(rng.Next() % 5) + 7;
            Render(mix, {at + float(e) * beat / 2, beat * 1.5f, Midi(float(degree(d) + 12)), 0.09f, 2});
        }
    }
    // Fade in over 5 ms and out over the last 1.5 s, so the track neither clicks nor stops dead.
    const float fadeIn = 0.005f * kMusicRate, fadeOut = 1.5f * kMusicRate;
    for (size_t i = 0; i < mix.size(); ++i)
        mix[i] = std::clamp(mix[i] * std::min({1.f, float(i) / fadeIn, float(mix.size() - 1 - i) / fadeOut}), -1.f, 1.f);
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = kMusicRate;
    clip->samples = std::move(mix);
    if (clip->samples.empty()) clip->unmadeLength = length;
    return clip;
}

// Sparse events (drips, chirps) over a loop: `each(rng, at)` renders one at `at` seconds.
template <typename Event>
void Scatter(Rng& rng, float seconds, float perSecond, Event each) {
    for (float at = rng.Range(0, 1 / perSecond); at < seconds - 0.6f; at += rng.Range(0.3f, 1.7f) / perSecond)
        each(at);
}

}  // namespace

AudioMix GenerateMusic(uint32_t seed, int count) {
    Rng rng(seed);
    AudioMix music;
    for (int i = 0; i < count; ++i) music.shotAudio.push_back(MakeTrack("Music" + std::to_string(i + 1), rng));
    return music;
}

ClipRef AmbientBed(AmbientKind kind, uint32_t seed) {
    if (kind == AmbientKind::none) return nullptr;
    constexpr float kSeconds = 12;
    Rng rng(seed + uint32_t(kind) * 7919u);
    std::vector<float> events(synth::SamplesMade() ? size_t(kSeconds * kSampleRate) : 0, 0.f);
    const SineTable& sine = Sine();
    auto tone = [&](float at, float length, float from, float to, float level, float decay) {
        const size_t first = size_t(at * kSampleRate);
        float phase = 0;
        for (size_t i = 0; i < size_t(length * kSampleRate) && first + i < events.size(); ++i) {
            const float t = float(i) / kSampleRate;
            phase += (from + (to - from) * t / length) / kSampleRate;
            const float envelope = std::min(1.f, t / 0.004f) * std::exp(-decay * t) * std::min(1.f, (length - t) / 0.01f);
            events[first + i] += level * envelope * sine(phase);
        }
    };
    switch (kind) {
    case AmbientKind::shelter:
        Scatter(rng, kSeconds, 0.8f, [&](float at) { tone(at, 0.12f, rng.Range(900, 1500), rng.Range(1800, 2600), 0.12f, 30); });
        break;
    case AmbientKind::worldDay:
        Scatter(rng, kSeconds, 0.5f, [&](float at) {
            const float base = rng.Range(2600, 4200);
            const int chirps = 2 + int(rng.Next() % 4);
            for (int c = 0; c < chirps; ++c) tone(at + float(c) * 0.11f, 0.08f, base, base * 1.25f, 0.06f, 12);
        });
        break;
    case AmbientKind::worldNight:
        Scatter(rng, kSeconds, 1.2f, [&](float at) {
            for (int c = 0; c < 3; ++c) tone(at + float(c) * 0.045f, 0.03f, 4700, 4700, 0.035f, 40);
        });
        break;
    case AmbientKind::none: break;
    }
    Rng noise(rng.Next());
    synth::LowPass wind(400), rumble(90);
    const bool shelter = kind == AmbientKind::shelter;
    const ClipRef bed = synth::Generate(shelter ? "Ambient.Shelter" : kind == AmbientKind::worldDay ? "Ambient.Day" : "Ambient.Night",
                                        kSeconds, [&](float t) {
        const size_t i = std::min(events.size() - 1, size_t(t * kSampleRate));
        // Whole cycles over the loop, so its end meets its start.
        const float slow = 0.5f + 0.5f * sine(t / kSeconds * 3);
        float s = events[i];
        if (shelter) {
            s += 0.05f * sine(t * 50) + 0.025f * sine(t * 100) + 0.012f * sine(t * 150);
            s += 0.05f * rumble(noise.White());
        } else {
            wind.SetCutoff(250 + 500 * slow);
            s += (0.12f + 0.12f * slow) * wind(noise.White());
        }
        return s;
    });
    return bed;
}

}  // namespace hd
