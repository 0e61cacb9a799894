/*
 * Checks the sound manager on an audio system without a device, and the generated clips it plays.
 * The manager tests trigger music, effects and ambience, then look at the sources and at the list
 * of voices to see which clip sounds and how loud. The bank, music and ambience tests call the
 * generators with fixed seeds and examine names, lengths and samples. The lengths matter as much
 * as the samples, because voices are timed by them.
 */
#include "core/sound_manager.h"

#include "support/tone_energy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace hd {
namespace {

// Sets up an engine with audio and a sound manager on it. No frame has run when a test begins, so
// a test that needs the manager's Start must step the engine first.
class SoundManagerTest : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration: the engine first, then audio on
    // it, then the manager. Moving the declarations would change that order.
    SoundManagerTest() : audio(InstallAudio(engine)), sound(SoundManager::Create(engine)) {}

    // Lists clip names in the order of the voices, so back() is the latest one. The flag separates
    // single effects from lasting sources such as music.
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
    // Runs for twelve lengths of the first track at 60 frames per second; a 30-second track would
    // give 21600 frames.
    const float trackSeconds = sound.misucMix.shotAudio.front()->length();
    for (int frame = 0; frame < int(trackSeconds * 60 * 12); ++frame) {
        engine.Frame();
        // Checked after each frame, so even a one-frame gap between two tracks fails, and ASSERT
        // ends the long loop at once.
        ASSERT_TRUE(sound.audioMusic->isPlaying()) << "silence at frame " << frame;
        heard.insert(sound.audioMusic->clip->name);
    }
    EXPECT_GT(heard.size(), 1u) << "the same track forever";
}

TEST_F(SoundManagerTest, VolumesReachTheirSources) {
    // Two different values, so that a volume sent to the wrong source is noticed.
    sound.SetMusicVolume(0.2f);
    sound.SetSoundVolume(0.7f);
    EXPECT_FLOAT_EQ(sound.audioMusic->volume(), 0.2f);
    EXPECT_FLOAT_EQ(sound.audioSound->volume(), 0.7f);
    sound.AudioTap();
    ASSERT_EQ(Playing(true), std::vector<std::string>{"Tap"});
    // The effect's voice takes its volume from the sound setting of 0.7, not from the music's 0.2.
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
        // Earlier effects may still be sounding, so the latest voice is compared and not the whole
        // list.
        EXPECT_EQ(Playing(true).back(), name);
    }
    sound.AudioOpen();
    // The opening sound is drawn from a mix with more than one clip, so either name is right.
    EXPECT_TRUE(Playing(true).back() == "Open" || Playing(true).back() == "Open2");
}

TEST_F(SoundManagerTest, SetAudioRules) {
    auto& source = sound.gameObject().AddComponent<AudioSource>();
    AudioMix mix;
    mix.shotAudio = {synth::Tone("Engine", 100, 3)};
    AudioMix other;
    other.shotAudio = {synth::Tone("Horn", 300, 3)};

    // The source is idle, so the clip starts although the last argument is false.
    sound.SetAudio(source, &mix, false);
    EXPECT_EQ(source.clip->name, "Engine");
    sound.SetAudio(source, &other, false);  // playing and not new: left alone
    EXPECT_EQ(source.clip->name, "Engine");
    // With true the playing clip is replaced at once.
    sound.SetAudio(source, &other, true);
    EXPECT_EQ(source.clip->name, "Horn");
    EXPECT_FLOAT_EQ(source.volume(), sound.soundVolume());
    // A null mix means silence: it stops the source, even without the flag.
    sound.SetAudio(source, nullptr, false);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(SoundManagerTest, EmptyMixPlaysNothing) {
    AudioMix empty;
    // An empty mix yields a null clip, which both ways of playing below must accept without adding
    // a voice.
    EXPECT_EQ(empty.GetClip(engine.random()), nullptr);
    const size_t before = audio.voices().size();
    sound.PlayOneShot(empty);
    sound.SetOneShotPlay(*sound.audioSound, empty);
    EXPECT_EQ(audio.voices().size(), before);
}

// Every mix of the bank with its content name.
std::vector<std::pair<std::string, const AudioMix*>> NamedMixes(const SoundBank& b) {
    // The pointers lead into the bank that was passed in, so it must outlive the returned list.
    // The fixed order lets tests compare two banks entry by entry.
    std::vector<std::pair<std::string, const AudioMix*>> all = {
        {"Step.Concrete", &b.step(Surface::concrete)}, {"Step.Tiles", &b.step(Surface::tiles)},
        {"Step.Metal", &b.step(Surface::metal)},       {"Step.Wood", &b.step(Surface::wood)},
        {"Step.Soil", &b.step(Surface::soil)},         {"Step.Grass", &b.step(Surface::grass)},
        {"Hit.Flesh", &b.hit(HitMaterial::flesh)},     {"Hit.Metal", &b.hit(HitMaterial::metal)},
        {"Hit.Concrete", &b.hit(HitMaterial::concrete)}, {"Hit.Wood", &b.hit(HitMaterial::wood)},
        {"Shot.Pistol", &b.shot(ShotKind::pistol)},    {"Shot.Rifle", &b.shot(ShotKind::rifle)},
        {"Shot.Smg", &b.shot(ShotKind::smg)},          {"Shot.Shotgun", &b.shot(ShotKind::shotgun)},
        {"Shot.Launcher", &b.shot(ShotKind::launcher)}, {"Shot.Melee", &b.shot(ShotKind::melee)},
        {"Roll", &b.roll},           {"Door.Open", &b.doorOpen},         {"Door.Close", &b.doorClose},
        {"Reload", &b.reload},       {"Explosion", &b.explosion},        {"PickUp", &b.pickUp},
        {"Ui.Click", &b.uiClick},    {"Ui.Back", &b.uiBack},             {"Zombie.Groan", &b.zombieGroan},
        {"Mutant.Scream", &b.mutantScream}, {"Raider.Shout", &b.raiderShout}, {"Player.Hurt", &b.playerHurt},
    };
    return all;
}

TEST(SoundBank, EveryEffectIsAudibleInRangeAndFoundByItsName) {
    const SoundBank& bank = SoundBank::Get();
    for (const auto& [name, mix] : NamedMixes(bank)) {
        SCOPED_TRACE(name);
        // Compares addresses: Find must return the bank's own mix and not an equal one.
        EXPECT_EQ(bank.Find(name), mix);
        ASSERT_GT(mix->Length(), 0);
        for (const ClipRef& clip : mix->shotAudio) {
            // The largest sample by size, whatever its sign. Above 0.05 the clip counts as
            // audible; above 1 it would leave the sample range.
            float peak = 0;
            for (float s : clip->samples) peak = std::max(peak, std::fabs(s));
            EXPECT_GT(peak, 0.05f) << clip->name << " is silent";
            EXPECT_LE(peak, 1.f);
            EXPECT_GT(clip->length(), 0.02f);
            EXPECT_LT(clip->length(), 3.f);
        }
    }
    // A name must match in full and in case: a bare group, an unknown kind, an extra character and
    // a lower-case "roll" all find nothing.
    for (const char* unknown : {"", "Shot.", "Shot.Laser", "Step", "Hit.Flesh2", "roll"}) EXPECT_EQ(bank.Find(unknown), nullptr) << unknown;
}

TEST(SoundBank, TheSameSeedGivesTheSameSamples) {
    // Two banks from one seed must agree sample by sample, while the third shows that the seed has
    // an effect.
    const SoundBank a = SoundBank::Make(7), b = SoundBank::Make(7), c = SoundBank::Make(8);
    const auto ma = NamedMixes(a), mb = NamedMixes(b), mc = NamedMixes(c);
    size_t differing = 0;
    for (size_t i = 0; i < ma.size(); ++i) {
        SCOPED_TRACE(ma[i].first);
        // ASSERT, because the loop below indexes both mixes up to this length.
        ASSERT_EQ(ma[i].second->Length(), mb[i].second->Length());
        for (int k = 0; k < ma[i].second->Length(); ++k)
            EXPECT_EQ(ma[i].second->shotAudio[size_t(k)]->samples, mb[i].second->shotAudio[size_t(k)]->samples);
        // Adds 1 for each mix whose first clip differs between the seeds, so the final count must
        // reach the number of mixes.
        differing += ma[i].second->shotAudio[0]->samples != mc[i].second->shotAudio[0]->samples;
    }
    EXPECT_EQ(differing, ma.size()) << "another seed gives other sounds";
}

TEST(SoundBank, WithoutSamplesEveryClipKeepsItsNameAndLength) {
    // A run with no sound output makes its clips without samples; voices are timed by the
    // lengths, so those must be the ones the samples would have had.
    struct Made {
        // Holds one set of the generated sounds: effects, music and ambience, so that both runs
        // can be compared piece by piece.
        SoundBank bank;
        AudioMix music;
        std::vector<ClipRef> beds;
    };
    auto make = [](bool samples) {
        // This switch is shared by the whole program. It is set back to true before returning, or
        // later tests would get clips without samples.
        synth::SetSamplesMade(samples);
        Made m{SoundBank::Make(5), GenerateMusic(5, 2), {}};
        for (AmbientKind kind : {AmbientKind::shelter, AmbientKind::worldDay, AmbientKind::worldNight})
            m.beds.push_back(AmbientBed(kind, 5));
        synth::SetSamplesMade(true);
        return m;
    };
    // Both sets use the same seeds and differ in the switch alone.
    const Made full = make(true), bare = make(false);
    // Flattens the three kinds of sound into pairs of matching clips, so one loop can check them.
    std::vector<std::pair<ClipRef, ClipRef>> pairs;
    const auto mixes = NamedMixes(full.bank), bareMixes = NamedMixes(bare.bank);
    for (size_t i = 0; i < mixes.size(); ++i)
        for (int k = 0; k < mixes[i].second->Length(); ++k)
            pairs.emplace_back(mixes[i].second->shotAudio[size_t(k)], bareMixes[i].second->shotAudio[size_t(k)]);
    for (int k = 0; k < full.music.Length(); ++k)
        pairs.emplace_back(full.music.shotAudio[size_t(k)], bare.music.shotAudio[size_t(k)]);
    for (size_t k = 0; k < full.beds.size(); ++k) pairs.emplace_back(full.beds[k], bare.beds[k]);
    for (const auto& [made, unmade] : pairs) {
        SCOPED_TRACE(made->name);
        EXPECT_EQ(unmade->name, made->name);
        EXPECT_GT(made->length(), 0.f);
        // Exact equality is meant here: a voice must end at the same moment whether or not there
        // are samples. The length therefore cannot be taken from the sample list, which is empty
        // in one of the two.
        EXPECT_EQ(unmade->length(), made->length());
        EXPECT_TRUE(unmade->samples.empty());
    }
}

TEST(GeneratedMusic, FiniteDistinctTracksFromTheSeed) {
    const AudioMix music = GenerateMusic(11, 3);
    ASSERT_EQ(music.Length(), 3);
    for (const ClipRef& track : music.shotAudio) {
        EXPECT_GT(track->length(), 25.f);
        EXPECT_LT(track->length(), 90.f);
        EXPECT_NEAR(track->samples.back(), 0.f, 1e-3f) << "a track fades out at its end";
    }
    EXPECT_NE(music.shotAudio[0]->samples, music.shotAudio[1]->samples);
    // Asking for one track or for three gives the same first track, so the count does not disturb
    // what the seed produces.
    EXPECT_EQ(GenerateMusic(11, 1).shotAudio[0]->samples, music.shotAudio[0]->samples);
    EXPECT_NE(GenerateMusic(12, 1).shotAudio[0]->samples, music.shotAudio[0]->samples);
}

TEST_F(SoundManagerTest, AmbientBedLoopsPerLevelKindAtTheSoundVolume) {
    const std::pair<AmbientKind, const char*> kinds[] = {
        {AmbientKind::shelter, "Ambient.Shelter"}, {AmbientKind::worldDay, "Ambient.Day"}, {AmbientKind::worldNight, "Ambient.Night"}};
    sound.SetSoundVolume(0.6f);
    for (const auto& [kind, name] : kinds) {
        sound.SetAmbient(kind);
        // ASSERT guards the next line, which reads the clip.
        ASSERT_TRUE(sound.audioAmbient->isPlaying()) << name;
        EXPECT_EQ(sound.audioAmbient->clip->name, name);
        EXPECT_TRUE(sound.audioAmbient->loop);
        EXPECT_FLOAT_EQ(sound.audioAmbient->volume(), 0.6f);
    }
    // The last kind set in the loop was worldNight, so the ground is grass; SetAmbient also
    // chooses the surface and not just the sound.
    EXPECT_EQ(sound.ground(), Surface::grass);
    sound.SetAmbient(AmbientKind::shelter);
    EXPECT_EQ(sound.ground(), Surface::concrete);
    // The new volume must reach a loop that is already playing, not just the next one started.
    sound.SetSoundVolume(0.1f);
    EXPECT_FLOAT_EQ(sound.audioAmbient->volume(), 0.1f);
    sound.SetAmbient(AmbientKind::none);
    EXPECT_FALSE(sound.audioAmbient->isPlaying());
}

TEST(AmbientBeds, EachKindCarriesItsOwnSounds) {
    // Shelter: mains hum and drips; world: wind, with birds by day and crickets at night.
    struct Bed {
        // Energy measured in one clip at the frequencies where each sound is expected. "above" is
        // a quiet comparison band for the drips.
        AmbientKind kind;
        double hum, drips, above, birds, crickets;
    };
    std::vector<Bed> beds;
    for (AmbientKind kind : {AmbientKind::shelter, AmbientKind::worldDay, AmbientKind::worldNight}) {
        const ClipRef clip = AmbientBed(kind, 5);
        const std::vector<float>& s = clip->samples;
        const double rate = clip->sampleRate;
        // The hum is measured at the single tone of 50 Hz, the crickets in a narrow band around
        // 4700 Hz and the rest in wide bands. The braces fill Bed in the order of its fields.
        beds.push_back({kind, test::ToneEnergy(s, rate, 50), test::BandEnergy(s, rate, 1000, 2400, 10),
                         test::BandEnergy(s, rate, 5600, 7000, 10), test::BandEnergy(s, rate, 2700, 3700, 10),
                         test::BandEnergy(s, rate, 4680, 4720, 2)});
    }
    // The references follow the order of the loop above; changing the kinds there would silently
    // swap them.
    const Bed &shelter = beds[0], &day = beds[1], &night = beds[2];
    EXPECT_GT(shelter.hum, 20 * std::max(day.hum, night.hum)) << "only the shelter hums";
    // Compares two bands of the same clip, so the overall loudness of the bed does not matter.
    EXPECT_GT(shelter.drips, 10 * shelter.above) << "drips ring where hum and rumble are quiet";
    // The night's band holds the same wind without the birds.
    EXPECT_GT(day.birds, 1.5 * night.birds) << "birds sing by day";
    // The larger of the other two is used, so the night must stand out against both.
    EXPECT_GT(night.crickets, 5 * std::max(day.crickets, shelter.crickets)) << "crickets chirp at night";
}

TEST_F(SoundManagerTest, EffectsAtAPlaceArePannedAndFollowTheSoundVolume) {
    engine.CreateObject("Ears").AddComponent<AudioListener>();
    sound.SetSoundVolume(0.8f);
    // Eight units to the negative x side of the listener, which must make the left gain larger
    // than the right.
    sound.PlayAt(SoundBank::Get().explosion, {-8, 0, 0});
    ASSERT_FALSE(audio.voices().empty());
    const auto& voice = audio.voices().back();
    EXPECT_TRUE(voice.positioned);
    EXPECT_FLOAT_EQ(voice.volume, 0.8f);
    EXPECT_GT(voice.gains.left, voice.gains.right);

    // At volume 0 the effect must not start at all; a silent voice would still fill a place in the
    // list until its clip ended.
    sound.SetSoundVolume(0);
    const size_t before = audio.voices().size();
    sound.PlayAt(SoundBank::Get().explosion, {-8, 0, 0});
    EXPECT_EQ(audio.voices().size(), before) << "muted effects take no voice";
}

}  // namespace
}  // namespace hd
