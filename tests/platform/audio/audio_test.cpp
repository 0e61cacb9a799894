/*
 * Follows sound from the making of samples to the choice of what is heard. Clips come from the
 * synth functions or from WAV bytes, an AudioSource turns them into voices of the AudioSystem, and
 * most checks read that voice list instead of listening to a device. The AudioTest fixture moves
 * time by running engine frames, while the SDL test waits in real time because its mixer has its
 * own thread. The later tests cover panning, the choice of listener and the voice limit.
 */
#include "platform/audio/audio.h"

#include "platform/resources/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <cmath>

namespace hd {
namespace {

// Headless engine: virtual clock at 60 frames per second, null audio device.
class AudioTest : public ::testing::Test {
protected:
    AudioTest() : audio(InstallAudio(engine)), source(engine.CreateObject("Speaker").AddComponent<AudioSource>()) {}

    // Rounds up, so at least the asked time passes: 0.51 s is 30.6 frames and runs 31.
    void RunSeconds(double seconds) {
        for (int frames = int(std::ceil(seconds * 60)); frames > 0; --frames) engine.Frame();
    }

    // The order of these members matters. The constructor uses `engine` to make the other two, and
    // members are initialised in the order they are declared.
    Engine engine;
    AudioSystem& audio;
    AudioSource& source;
};

TEST(Synth, ClipsHaveTheAskedLengthAndStayInRange) {
    // The three notes of 0.2 s add up to the 0.6 s expected below, so the entry with frequency 0
    // takes up its time too.
    const ClipRef clips[] = {synth::Tone("tone", 440, 0.5f, 2), synth::Noise("noise", 0.25f, 7, 4),
                             synth::Sweep("sweep", 200, 800, 0.3f), synth::Notes("notes", {220, 0, 330}, 0.2f)};
    const float lengths[] = {0.5f, 0.25f, 0.3f, 0.6f};
    for (size_t i = 0; i < std::size(clips); ++i) {
        SCOPED_TRACE(clips[i]->name);
        // The tolerance is one sample, as a length in seconds need not fall on a whole number of
        // samples.
        EXPECT_NEAR(clips[i]->length(), lengths[i], 1.0 / clips[i]->sampleRate);
        const auto [low, high] = std::minmax_element(clips[i]->samples.begin(), clips[i]->samples.end());
        EXPECT_GE(*low, -1.f);
        EXPECT_LE(*high, 1.f);
        EXPECT_GT(*high, 0.05f) << "clip is silent";
        EXPECT_NEAR(clips[i]->samples.front(), 0.f, 1e-6f) << "clip starts with a click";
    }
}

TEST(Synth, NoiseIsTheSameForTheSameSeed) {
    // The names differ on purpose: the samples may depend on the seed but not on the name.
    EXPECT_EQ(synth::Noise("a", 0.1f, 3)->samples, synth::Noise("b", 0.1f, 3)->samples);
    EXPECT_NE(synth::Noise("a", 0.1f, 3)->samples, synth::Noise("b", 0.1f, 4)->samples);
}

TEST_F(AudioTest, ClipEndsAfterItsLengthUnlessLooping) {
    source.clip = synth::Tone("beep", 440, 0.5f);
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    // The two runs bracket the end of the 0.5 s clip: 24 frames leave it playing, 36 in all are
    // past its 30.
    RunSeconds(0.4);
    EXPECT_TRUE(source.isPlaying());
    RunSeconds(0.2);
    EXPECT_FALSE(source.isPlaying());

    source.loop = true;
    source.Play();
    // Four times the clip's length, so a voice that did not loop would be long gone.
    RunSeconds(2);
    EXPECT_TRUE(source.isPlaying());
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    // No frame runs after Stop, so the voice has to leave the list at once.
    EXPECT_TRUE(audio.voices().empty());
}

TEST_F(AudioTest, VolumeAndMuteReachTheVoiceAndOneShotsAreSeparate) {
    source.clip = synth::Tone("music", 220, 5);
    source.SetVolume(0.5f);
    source.Play();
    // The one-shot's own volume is multiplied by that of the source: 0.5 * 0.5 gives the 0.25
    // checked below. It gets a second voice, listed after the music.
    source.PlayOneShot(synth::Tone("tap", 880, 0.1f), 0.5f);
    ASSERT_EQ(audio.voices().size(), 2u);
    EXPECT_FLOAT_EQ(audio.voices()[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(audio.voices()[1].volume, 0.25f);
    EXPECT_TRUE(audio.voices()[1].oneShot);

    // Muting brings the running voice down to 0 without ending it, so the music carries on from
    // where it is when unmuted.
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
    // Both clips are far from over and no frame runs before the check, so the empty list can come
    // only from disabling the source.
    source.SetEnabled(false);
    EXPECT_TRUE(audio.voices().empty());

    source.SetEnabled(true);
    source.Play();
    engine.Destroy(source.gameObject());
    // The destroy gets a frame to take effect. `source` refers to a removed component afterwards
    // and must not be used again.
    engine.Frame();
    EXPECT_TRUE(audio.voices().empty());
}

// A 16-bit PCM WAV file of `frames` frames.
std::vector<uint8_t> Wav(int rate, int channels, int frames, int16_t value) {
    std::vector<uint8_t> out;
    // Appends the low `bytes` bytes of v, lowest first, as WAV stores its numbers: 22050 is 0x5622
    // and becomes 22 56 00 00 in four bytes.
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t data = uint32_t(frames * channels * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header, 36 in all, plus the samples.
    put(36 + data, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The size of the format chunk's body, which is the six fields up to the bits per sample.
    put(16, 4);
    put(1, 2);  // PCM
    put(uint32_t(channels), 2);
    put(uint32_t(rate), 4);
    // Bytes per second, then bytes per frame. For 44100 Hz stereo these are 176400 and 4.
    put(uint32_t(rate * channels * 2), 4);
    put(uint32_t(channels * 2), 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(data, 4);
    // The cast keeps the bit pattern of a negative value. All channels get the same sample, so
    // mixing them to mono should not change the level.
    for (int i = 0; i < frames * channels; ++i) put(uint16_t(value), 2);
    return out;
}

TEST(WavClips, DecodeToMonoAtTheClipRate) {
    struct Case {
        int rate, channels, frames;
        float seconds;
    };
    // Length is frames divided by rate, whatever the channel count: 22050 frames at 44100 Hz last
    // 0.5 s. The last case gives 0.49995 s, well within the tolerance.
    const Case cases[] = {{22050, 1, 22050, 1.0f}, {44100, 2, 22050, 0.5f}, {11025, 1, 5512, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        auto clip = DecodeWav(Wav(c.rate, c.channels, c.frames, 16384), "test.wav");
        ASSERT_TRUE(clip) << clip.error();
        EXPECT_EQ((*clip)->sampleRate, 22050);
        EXPECT_NEAR((*clip)->length(), c.seconds, 0.01);
        // 16384 of 32768 is 0.5. Adding the two stereo channels without halving would give 1. The
        // middle sample keeps clear of effects at the ends.
        EXPECT_NEAR((*clip)->samples[(*clip)->samples.size() / 2], 0.5f, 0.01f);
    }
}

TEST(WavClips, DamagedFilesAreErrorsNamingThem) {
    std::vector<uint8_t> cut = Wav(22050, 1, 100, 0);
    // The header takes 44 bytes, so a cut at 30 falls inside the format chunk.
    cut.resize(30);
    for (const auto& bytes : {cut, std::vector<uint8_t>{'n', 'o', 'p', 'e'}, std::vector<uint8_t>{}}) {
        auto clip = DecodeWav(bytes, "Sounds/Broken.wav");
        ASSERT_FALSE(clip);
        EXPECT_NE(clip.error().find("Sounds/Broken.wav"), std::string::npos) << clip.error();
    }
}

TEST(WavClips, ContentClipsLoadByResourcePath) {
    const auto root = std::filesystem::path(::testing::TempDir()) / "hd_wav_content";
    std::filesystem::create_directories(root / "Sounds");
    const auto wav = Wav(22050, 1, 2205, 1000);
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // it is loaded.
    std::ofstream(root / "Sounds" / "Door.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                                        std::streamsize(wav.size()));
    // The roots are shared by the whole process. They are saved here and put back before the first
    // ASSERT, because a failed one returns early and would leave later tests looking in the
    // temporary folder.
    const auto roots = resources::Roots();
    resources::SetRoots({root});
    RegisterClipLoader();
    // The path is relative to a root and has no ".wav" ending. The clip is named after this path,
    // not after the file.
    auto door = resources::Load<AudioClip>("Sounds/Door");
    auto missing = resources::Load<AudioClip>("Sounds/Window");
    resources::SetRoots(roots);
    resources::ClearCache();
    std::filesystem::remove_all(root);
    ASSERT_TRUE(door) << door.error();
    EXPECT_EQ((*door)->name, "Sounds/Door");
    EXPECT_NEAR((*door)->length(), 0.1f, 0.001f);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("Sounds/Window"), std::string::npos);
}

TEST(SdlAudioOutput, MixesVoicesOnTheDummyDevice) {
    // SDL's dummy driver runs the mixing callback on its own thread without sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The driver variable must already be set at this point, as SDL consults it when audio is
    // started.
    auto output = MakeSdlAudioOutput();
    ASSERT_NE(output, nullptr);
    // This clip lasts 50 ms and does not loop, so it runs out during the 150 ms sleep, while the
    // looping voice 2 is still there for the calls below.
    output->Play(1, synth::Tone("a", 440, 0.05f), {0.5f, 0.5f}, false);
    output->Play(2, synth::Noise("b", 0.2f, 3), {1, 0.2f}, true);
    output->Play(3, std::make_shared<AudioClip>(), {1, 1}, true);  // an empty clip is skipped
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    output->SetGains(2, {0.1f, 0.1f});
    output->Stop(2);
    output->Stop(99);  // unknown voice
    // Gives the mixing thread time to run after the voices were stopped. Nothing is measured here:
    // the test passes if the calls and the teardown complete.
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

namespace hd {
namespace {

// Listener at the origin, its right-hand side along +x.
TEST(SpatialSound, PansBySideAndFadesWithDistance) {
    // Full volume up to a distance of 2 and silence beyond 30, which the cases at 1.5 and 40
    // check.
    const SoundRange range{2, 30};
    struct Case {
        const char* what;
        Vec3 source;
        bool louderLeft, louderRight;
        float minLoudness, maxLoudness;
    };
    const Case cases[] = {
        {"on the left", {-5, 0, 0}, true, false, 0.2f, 1},
        {"on the right", {5, 0, 0}, false, true, 0.2f, 1},
        {"straight ahead", {0, 0, 5}, false, false, 0.2f, 1},
        {"at the listener", {0, 0, 0}, false, false, 1, 1},
        {"inside the full-volume range", {0, 0, 1.5f}, false, false, 1, 1},
        {"beyond the range", {-40, 0, 0}, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StereoGains g = SpatialGains({0, 0, 0}, {1, 0, 0}, c.source, range, 1);
        // The margin of 1e-4 absorbs rounding. Where both flags are false, the two sides have to
        // be equal within it.
        EXPECT_EQ(g.left > g.right + 1e-4f, c.louderLeft);
        EXPECT_EQ(g.right > g.left + 1e-4f, c.louderRight);
        // With the source at the listener there is no direction to pan by. A division by the zero
        // distance that gave NaN would fail this comparison.
        EXPECT_GE(g.loudness(), c.minLoudness);
        EXPECT_LE(g.loudness(), c.maxLoudness + 1e-6f);
    }
    const StereoGains near = SpatialGains({0, 0, 0}, {1, 0, 0}, {0, 0, 5}, range, 1);
    const StereoGains far = SpatialGains({0, 0, 0}, {1, 0, 0}, {0, 0, 15}, range, 1);
    EXPECT_GT(near.loudness(), far.loudness());
    const StereoGains half = SpatialGains({0, 0, 0}, {1, 0, 0}, {0, 0, 5}, range, 0.5f);
    // Volume scales the gains in proportion, with position and range unchanged.
    EXPECT_FLOAT_EQ(half.left, near.left * 0.5f);
}

TEST_F(AudioTest, PositionedSourcesAreHeardFromTheListener) {
    GameObject& ears = engine.CreateObject("Ears");
    ears.AddComponent<AudioListener>();
    source.spatial = true;
    source.transform().SetPosition({-6, 0, 0});
    source.clip = synth::Tone("hum", 100, 5);
    source.loop = true;
    source.Play();
    ASSERT_EQ(audio.voices().size(), 1u);
    const StereoGains left = audio.voices()[0].gains;
    // No frame has run since Play, so a voice has to start with the right gains instead of getting
    // them at the next update.
    EXPECT_GT(left.left, 2 * left.right) << "a source on the left is heard on the left";

    source.transform().SetPosition({6, 0, 0});  // the source moves across
    // The gains of a running voice follow its source when a frame runs, not at the moment of the
    // move.
    engine.Frame();
    EXPECT_GT(audio.voices()[0].gains.right, 2 * audio.voices()[0].gains.left);

    // Turning the listener half round puts the source on its left again.
    ears.transform().SetRotation(math::EulerDegrees({0, 180, 0}));
    engine.Frame();
    EXPECT_GT(audio.voices()[0].gains.left, 2 * audio.voices()[0].gains.right);

    // Without a listener a positioned voice is heard centred.
    engine.Destroy(ears);
    // Two frames leave time both for the listener to be removed and for the gains to be worked out
    // again without it.
    engine.Frame();
    engine.Frame();
    EXPECT_FLOAT_EQ(audio.voices()[0].gains.left, audio.voices()[0].gains.right);

    // With no listener there is no distance to judge by, so even a voice 100 units away is
    // accepted.
    const int at = audio.StartAt(synth::Tone("far", 300, 1), 1, {100, 0, 0}, SoundPriority::effect);
    EXPECT_TRUE(audio.IsPlaying(at));
}

TEST_F(AudioTest, TheLastListenerStillEnabledHears) {
    GameObject& mine = engine.CreateObject("Mine");
    mine.AddComponent<AudioListener>();
    GameObject& copy = engine.CreateObject("Copy");  // e.g. another player's camera, removed later
    copy.AddComponent<AudioListener>();
    // The listener enabled last wins. Once it is destroyed, the role falls back to the earlier
    // one, which was enabled all along.
    EXPECT_EQ(&audio.listener()->gameObject(), &copy);
    engine.Destroy(copy);
    engine.Frame();
    ASSERT_NE(audio.listener(), nullptr);
    EXPECT_EQ(&audio.listener()->gameObject(), &mine);
}

TEST_F(AudioTest, VoiceLimitDropsTheQuietestOfTheLeastImportant) {
    audio.maxVoices = 3;
    const ClipRef clip = synth::Tone("t", 200, 2);
    const int loud = audio.Start(clip, 0.9f, false, nullptr, true);
    const int quiet = audio.Start(clip, 0.2f, false, nullptr, true);
    const int middle = audio.Start(clip, 0.5f, false, nullptr, true);
    // The fourth voice exceeds the limit of three. At 0.8 it is louder than the quietest one, 0.2,
    // which has to go.
    const int louder = audio.Start(clip, 0.8f, false, nullptr, true);
    EXPECT_FALSE(audio.IsPlaying(quiet)) << "the quietest made room";
    for (int id : {loud, middle, louder}) EXPECT_TRUE(audio.IsPlaying(id));

    // A new voice quieter than everything playing is the one left out.
    EXPECT_EQ(audio.Start(clip, 0.1f, false, nullptr, true), 0);
    // An id of 0 means that no voice was started, and the refused call leaves the three others
    // alone.
    EXPECT_EQ(audio.voices().size(), 3u);

    // Priority comes before loudness: a quiet music voice pushes out a loud step, and a step
    // cannot push out music however loud it is.
    const int music = audio.StartAt(clip, 0.05f, {0, 0, 0}, SoundPriority::music);
    EXPECT_TRUE(audio.IsPlaying(music));
    // Of the effects at 0.9, 0.5 and 0.8, the one at 0.5 is the quietest, so it gives way to the
    // music at 0.05.
    EXPECT_FALSE(audio.IsPlaying(middle));
    // Stopping the last two effects and adding two music voices fills all three places with music,
    // so the footstep finds nothing of its own rank or lower to replace.
    audio.Stop(loud);
    audio.Stop(louder);
    audio.StartAt(clip, 0.3f, {0, 0, 0}, SoundPriority::music);
    audio.StartAt(clip, 0.3f, {0, 0, 0}, SoundPriority::music);
    EXPECT_EQ(audio.StartAt(clip, 1, {0, 0, 0}, SoundPriority::footstep), 0);
    EXPECT_TRUE(audio.IsPlaying(music));

    // A source whose voice was refused is not playing and can try again.
    audio.maxVoices = 0;
    source.clip = clip;
    source.Play();
    EXPECT_FALSE(source.isPlaying());
    // The new limit counts from the next Play on. Eight places leave room beside the three music
    // voices.
    audio.maxVoices = 8;
    source.Play();
    EXPECT_TRUE(source.isPlaying());
}

}  // namespace
}  // namespace hd
