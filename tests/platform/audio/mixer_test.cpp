/*
 * Renders the mixer into interleaved stereo buffers and judges the sound by its energy per side or
 * per frequency. The first tests drive a bare Mixer by voice id; the later ones put it behind an
 * engine's audio system, with a listener and moving sources. Each render moves the voices on, so
 * successive calls hear successive stretches. After a source moves, a frame has to run before the
 * next render hears it from the new place.
 */
#include "platform/audio/mixer.h"

#include "support/tone_energy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hd {
namespace {

struct Energy {
    double left = 0, right = 0;
};

// Sums the squared samples of the next frames for each side: left sits at index 2i, right at 2i +
// 1.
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
    // Compared exactly, since a gain of 0 must leave no trace on the right.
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
    // 4000 frames stop short of the clip's 4410; the next 1000 pass its end.
    Measure(mixer, 4000);
    EXPECT_EQ(mixer.voiceCount(), 2u);
    Measure(mixer, 1000);
    EXPECT_EQ(mixer.voiceCount(), 1u) << "the one-shot ended, the loop goes on";
    // 8820 frames span the looping clip twice.
    EXPECT_GT(Measure(mixer, 8820).left, 10);

    // Many loud voices stay within the speakers' range.
    for (int v = 10; v < 40; ++v) mixer.Play(v, synth::Noise("n", 0.5f, uint32_t(v)), {1, 1}, false);
    std::vector<float> out(2000);
    mixer.Mix(out.data(), 1000);
    for (float s : out) ASSERT_LE(std::fabs(s), 1.f);
}

}  // namespace
}  // namespace hd

namespace hd {
namespace {

class MixedSound : public ::testing::Test {
protected:
    static constexpr int kRate = 44100;
    MixedSound() : audio(engine.AddSystem<AudioSystem>(engine, std::make_unique<MixerOutput>(mixer))) {
        engine.CreateObject("Ears").AddComponent<AudioListener>();  // at the origin, its right along +x
    }
    /// A tenth of a second of the speakers.
    std::vector<float> Listen() {
        // 44100 / 10 = 4410 frames of two samples each, so 8820 floats.
        std::vector<float> out(2 * kRate / 10);
        mixer.Mix(out.data(), kRate / 10);
        return out;
    }
    double Left(const std::vector<float>& out, double f) const { return test::ToneEnergy(out, kRate, f, 2, 0); }
    double Right(const std::vector<float>& out, double f) const { return test::ToneEnergy(out, kRate, f, 2, 1); }

    // Declared before the engine, so it exists when the constructor hands it to the output and is
    // destroyed after the engine.
    Mixer mixer{kRate};
    Engine engine;
    AudioSystem& audio;
};

TEST_F(MixedSound, APositionedSourceIsHeardFromItsSideAndFadesOutOfRange) {
    auto& source = engine.CreateObject("Speaker").AddComponent<AudioSource>();
    source.spatial = true;
    source.loop = true;
    source.clip = synth::Tone("hum", 300, 1);
    source.transform().SetPosition({-4, 0, 4});  // ahead on the left
    source.Play();
    // No frame has run since Play, so starting the source must already apply its position.
    std::vector<float> out = Listen();
    EXPECT_GT(Left(out, 300), 2 * Right(out, 300));
    EXPECT_GT(Right(out, 300), 0.001) << "half-left is still heard a little on the right";

    source.transform().SetPosition({4, 0, 4});
    engine.Frame();
    out = Listen();
    EXPECT_GT(Right(out, 300), 2 * Left(out, 300)) << "the sound follows its source across";

    const double near = Right(out, 300);
    // Same bearing at three times the distance, so the change in level comes from distance alone.
    source.transform().SetPosition({12, 0, 12});
    engine.Frame();
    EXPECT_LT(Right(Listen(), 300), near / 4) << "farther is quieter";
    source.transform().SetPosition({40, 0, 40});
    engine.Frame();
    out = Listen();
    EXPECT_EQ(Left(out, 300) + Right(out, 300), 0) << "beyond its range";
}

TEST_F(MixedSound, AtTheVoiceLimitTheQuietestFallsSilent) {
    audio.maxVoices = 3;
    struct Voice {
        float frequency, volume;
    };
    // Separate frequencies let each voice be measured within one mix. The quietest is neither
    // first nor last, so dropping by age would fail.
    const Voice voices[] = {{500, 0.9f}, {700, 0.2f}, {900, 0.6f}, {1100, 0.5f}};
    for (const Voice& v : voices) audio.Start(synth::Tone("t", v.frequency, 2), v.volume, false, nullptr, true);
    const std::vector<float> out = Listen();
    EXPECT_LT(Left(out, 700), 1e-6) << "the quietest voice made room";
    for (float heard : {500.f, 900.f, 1100.f}) EXPECT_GT(Left(out, heard), 0.01) << heard;
}

}  // namespace
}  // namespace hd
