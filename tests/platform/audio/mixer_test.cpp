#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hd {
namespace {

struct Energy {
    double left = 0, right = 0;
};

Energy Measure(Mixer& mixer, int frames) {
    std::vector<float> out(size_t(2 * frames));
    mixer.Mix(out.data(), frames);
    Energy e;
    for (int i = 0; i < frames; ++i) {
        e.left += out[size_t(2 * i)] * out[size_t(2 * i)];
        e.right += out[size_t(2 * i + 1)] * out[size_t(2 * i + 1)];
    }
    return e;
}

TEST(Mixer, EachVoiceReachesTheSpeakersByItsGains) {
    Mixer mixer(44100);
    mixer.Play(1, synth::Tone("left", 300, 1), {1, 0}, false);
    Energy e = Measure(mixer, 4410);
    EXPECT_GT(e.left, 10);
    EXPECT_EQ(e.right, 0);

    mixer.SetGains(1, {0.5f, 0.5f});
    e = Measure(mixer, 4410);
    EXPECT_NEAR(e.left, e.right, 1e-9);
    EXPECT_GT(e.right, 1);

    mixer.Stop(1);
    e = Measure(mixer, 100);
    EXPECT_EQ(e.left + e.right, 0);
}

TEST(Mixer, ClipsPlayAtTheirOwnRateAndEndUnlessLooping) {
    Mixer mixer(44100);
    // A 22050 Hz clip of 0.1 s lasts 4410 frames at 44100 Hz.
    mixer.Play(1, synth::Tone("once", 300, 0.1f), {1, 1}, false);
    mixer.Play(2, synth::Tone("loop", 300, 0.1f), {1, 1}, true);
    mixer.Play(3, std::make_shared<AudioClip>(), {1, 1}, true);  // empty: dropped
    Measure(mixer, 4000);
    EXPECT_EQ(mixer.voiceCount(), 2u);
    Measure(mixer, 1000);
    EXPECT_EQ(mixer.voiceCount(), 1u) << "the one-shot ended, the loop goes on";
    EXPECT_GT(Measure(mixer, 8820).left, 10);

    // Many loud voices stay within the speakers' range.
    for (int v = 10; v < 40; ++v) mixer.Play(v, synth::Noise("n", 0.5f, uint32_t(v)), {1, 1}, false);
    std::vector<float> out(2000);
    mixer.Mix(out.data(), 1000);
    for (float s : out) ASSERT_LE(std::fabs(s), 1.f);
}

}  // namespace
}  // namespace hd
