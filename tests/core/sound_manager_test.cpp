#include "core/sound_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace hd {
namespace {

class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() : audio(InstallAudio(engine)), sound(SoundManager::Create(engine)) {}

    std::vector<std::string> Playing(bool oneShots) const {
        std::vector<std::string> names;
        for (const auto& voice : audio.voices())
            if (voice.oneShot == oneShots) names.push_back(voice.clip->name);
        return names;
    }

    Engine engine;
    AudioSystem& audio;
    SoundManager& sound;
};

TEST_F(SoundManagerTest, MusicMovesToAnotherTrackWhenOneEnds) {
    engine.Frame();  // Start plays the first track
    ASSERT_TRUE(sound.audioMusic->isPlaying());
    std::set<std::string> heard;
    const float trackSeconds = sound.misucMix.shotAudio.front()->length();
    for (int frame = 0; frame < int(trackSeconds * 60 * 12); ++frame) {
        engine.Frame();
        ASSERT_TRUE(sound.audioMusic->isPlaying()) << "silence at frame " << frame;
        heard.insert(sound.audioMusic->clip->name);
    }
    EXPECT_GT(heard.size(), 1u) << "the same track forever";
}

TEST_F(SoundManagerTest, VolumesReachTheirSources) {
    sound.SetMusicVolume(0.2f);
    sound.SetSoundVolume(0.7f);
    EXPECT_FLOAT_EQ(sound.audioMusic->volume(), 0.2f);
    EXPECT_FLOAT_EQ(sound.audioSound->volume(), 0.7f);
    sound.AudioTap();
    ASSERT_EQ(Playing(true), std::vector<std::string>{"Tap"});
    EXPECT_FLOAT_EQ(audio.voices().back().volume, 0.7f);
}

TEST_F(SoundManagerTest, EffectsPlayOnceFromTheirMixes) {
    const std::pair<std::function<void()>, const char*> effects[] = {
        {[&] { sound.AudioClose(); }, "Close"},
        {[&] { sound.AudioAlarm(); }, "Alarm"},
        {[&] { sound.AudioBreak(); }, "Break"},
        {[&] { sound.AudioTap(); }, "Tap"},
    };
    for (const auto& [play, name] : effects) {
        play();
        ASSERT_FALSE(Playing(true).empty()) << name;
        EXPECT_EQ(Playing(true).back(), name);
    }
    sound.AudioOpen();
    EXPECT_TRUE(Playing(true).back() == "Open" || Playing(true).back() == "Open2");
}

TEST_F(SoundManagerTest, SetAudioRules) {
    auto& source = sound.gameObject().AddComponent<AudioSource>();
    AudioMix mix;
    mix.shotAudio = {synth::Tone("Engine", 100, 3)};
    AudioMix other;
    other.shotAudio = {synth::Tone("Horn", 300, 3)};

    sound.SetAudio(source, &mix, false);
    EXPECT_EQ(source.clip->name, "Engine");
    sound.SetAudio(source, &other, false);  // playing and not new: left alone
    EXPECT_EQ(source.clip->name, "Engine");
    sound.SetAudio(source, &other, true);
    EXPECT_EQ(source.clip->name, "Horn");
    EXPECT_FLOAT_EQ(source.volume(), sound.soundVolume());
    sound.SetAudio(source, nullptr, false);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(SoundManagerTest, EmptyMixPlaysNothing) {
    AudioMix empty;
    EXPECT_EQ(empty.GetClip(engine.random()), nullptr);
    const size_t before = audio.voices().size();
    sound.PlayOneShot(empty);
    sound.SetOneShotPlay(*sound.audioSound, empty);
    EXPECT_EQ(audio.voices().size(), before);
}

}  // namespace
}  // namespace hd
