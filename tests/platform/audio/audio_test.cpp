#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <cmath>

namespace hd {
namespace {

// Headless engine: virtual clock at 60 frames per second, null audio device.
class AudioTest : public ::testing::Test {
protected:
    AudioTest() : audio(InstallAudio(engine)), source(engine.CreateObject("Speaker").AddComponent<AudioSource>()) {}

    void RunSeconds(double seconds) {
        for (int frames = int(std::ceil(seconds * 60)); frames > 0; --frames) engine.Frame();
    }

    Engine engine;
    AudioSystem& audio;
    AudioSource& source;
};

TEST(Synth, ClipsHaveTheAskedLengthAndStayInRange) {
    const ClipRef clips[] = {synth::Tone("tone", 440, 0.5f, 2), synth::Noise("noise", 0.25f, 7, 4),
                             synth::Sweep("sweep", 200, 800, 0.3f), synth::Notes("notes", {220, 0, 330}, 0.2f)};
    const float lengths[] = {0.5f, 0.25f, 0.3f, 0.6f};
    for (size_t i = 0; i < std::size(clips); ++i) {
        SCOPED_TRACE(clips[i]->name);
        EXPECT_NEAR(clips[i]->length(), lengths[i], 1.0 / clips[i]->sampleRate);
        const auto [low, high] = std::minmax_element(clips[i]->samples.begin(), clips[i]->samples.end());
        EXPECT_GE(*low, -1.f);
        EXPECT_LE(*high, 1.f);
        EXPECT_GT(*high, 0.05f) << "clip is silent";
        EXPECT_NEAR(clips[i]->samples.front(), 0.f, 1e-6f) << "clip starts with a click";
    }
}

TEST(Synth, NoiseIsTheSameForTheSameSeed) {
    EXPECT_EQ(synth::Noise("a", 0.1f, 3)->samples, synth::Noise("b", 0.1f, 3)->samples);
    EXPECT_NE(synth::Noise("a", 0.1f, 3)->samples, synth::Noise("b", 0.1f, 4)->samples);
}

TEST_F(AudioTest, ClipEndsAfterItsLengthUnlessLooping) {
    source.clip = synth::Tone("beep", 440, 0.5f);
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    RunSeconds(0.4);
    EXPECT_TRUE(source.isPlaying());
    RunSeconds(0.2);
    EXPECT_FALSE(source.isPlaying());

    source.loop = true;
    source.Play();
    RunSeconds(2);
    EXPECT_TRUE(source.isPlaying());
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(audio.voices().empty());
}

TEST_F(AudioTest, VolumeAndMuteReachTheVoiceAndOneShotsAreSeparate) {
    source.clip = synth::Tone("music", 220, 5);
    source.SetVolume(0.5f);
    source.Play();
    source.PlayOneShot(synth::Tone("tap", 880, 0.1f), 0.5f);
    ASSERT_EQ(audio.voices().size(), 2u);
    EXPECT_FLOAT_EQ(audio.voices()[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(audio.voices()[1].volume, 0.25f);
    EXPECT_TRUE(audio.voices()[1].oneShot);

    source.SetMute(true);
    EXPECT_FLOAT_EQ(audio.voices()[0].volume, 0.f);
    EXPECT_TRUE(source.isPlaying());
    source.SetMute(false);
    source.SetVolume(2);  // clamped
    EXPECT_FLOAT_EQ(audio.voices()[0].volume, 1.f);

    RunSeconds(0.2);  // the one-shot has ended, the music has not
    ASSERT_EQ(audio.voices().size(), 1u);
    EXPECT_EQ(audio.voices()[0].clip->name, "music");
}

TEST_F(AudioTest, DisablingOrDestroyingTheSourceStopsEverything) {
    source.clip = synth::Tone("music", 220, 5);
    source.Play();
    source.PlayOneShot(synth::Tone("tap", 880, 1));
    source.SetEnabled(false);
    EXPECT_TRUE(audio.voices().empty());

    source.SetEnabled(true);
    source.Play();
    engine.Destroy(source.gameObject());
    engine.Frame();
    EXPECT_TRUE(audio.voices().empty());
}

TEST(SdlAudioOutput, MixesVoicesOnTheDummyDevice) {
    // SDL's dummy driver runs the mixing callback on its own thread without sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto output = MakeSdlAudioOutput();
    ASSERT_NE(output, nullptr);
    output->Play(1, synth::Tone("a", 440, 0.05f), 0.5f, false);
    output->Play(2, synth::Noise("b", 0.2f, 3), 1, true);
    output->Play(3, std::make_shared<AudioClip>(), 1, true);  // an empty clip is skipped
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    output->SetVolume(2, 0.1f);
    output->Stop(2);
    output->Stop(99);  // unknown voice
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    output.reset();
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioTest, PlayWithoutClipAndNullOneShotPlayNothing) {
    source.Play();
    source.PlayOneShot(nullptr);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(audio.voices().empty());
}

}  // namespace
}  // namespace hd
