#include "core/sound_manager.h"

#include "core/object_names.h"

#include "platform/core/random.h"

#include <string>

namespace hd {

ClipRef AudioMix::GetClip(Random& random) const {
    if (shotAudio.empty()) return nullptr;
    return shotAudio[size_t(random.Range(0, Length()))];
}

const SoundLibrary& SoundLibrary::Get() {
    static const SoundLibrary library = [] {
        SoundLibrary l;
        // Three slow tracks on minor-ish arpeggios (A3 = 220 Hz).
        const std::vector<std::vector<float>> tracks = {
            {220, 261.6f, 329.6f, 261.6f, 196, 246.9f, 293.7f, 0},
            {174.6f, 220, 261.6f, 220, 164.8f, 196, 246.9f, 0},
            {146.8f, 174.6f, 220, 293.7f, 220, 174.6f, 130.8f, 0},
        };
        for (size_t i = 0; i < tracks.size(); ++i)
            l.music.shotAudio.push_back(synth::Notes("Music" + std::to_string(i + 1), tracks[i], 0.75f));
        l.rolling.shotAudio = {synth::Noise("Roll", 0.35f, 11, 6)};
        l.open.shotAudio = {synth::Sweep("Open", 300, 600, 0.2f), synth::Sweep("Open2", 280, 520, 0.22f)};
        l.close.shotAudio = {synth::Sweep("Close", 600, 300, 0.2f)};
        l.tap.shotAudio = {synth::Tone("Tap", 1200, 0.05f, 40)};
        l.alarm.shotAudio = {synth::Notes("Alarm", {880, 660, 880, 660}, 0.25f)};
        l.breakItem.shotAudio = {synth::Noise("Break", 0.4f, 29, 8)};
        return l;
    }();
    return library;
}

SoundManager& SoundManager::Create(Engine& engine) {
    GameObject& object = engine.CreateObject("SoundManager");
    engine.DontDestroyOnLoad(object);
    auto& music = object.AddComponent<AudioSource>();
    auto& sound = object.AddComponent<AudioSource>();
    auto& manager = object.AddComponent<SoundManager>();
    manager.audioMusic = &music;
    manager.audioSound = &sound;
    const SoundLibrary& library = SoundLibrary::Get();
    manager.misucMix = library.music;
    manager.audioRolling = library.rolling;
    manager.open = library.open;
    manager.tap = library.tap;
    manager.close = library.close;
    manager.alarm = library.alarm;
    manager.breakItem = library.breakItem;
    music.SetVolume(manager._music);
    sound.SetVolume(manager._sound);
    return manager;
}

void SoundManager::Awake() { RemoveCloneSuffix(gameObject()); }

void SoundManager::Start() { SetMusic(); }

void SoundManager::Update() {
    if (audioMusic && !audioMusic->isPlaying()) SetMusic();
}

void SoundManager::SetSoundVolume(float volume) {
    _sound = volume;
    if (audioSound) audioSound->SetVolume(volume);
}

void SoundManager::SetMusicVolume(float volume) {
    _music = volume;
    if (audioMusic) audioMusic->SetVolume(volume);
}

void SoundManager::SetMusic() { SetMusic(misucMix); }

void SoundManager::SetMusic(const AudioMix& mix) {
    if (!audioMusic) return;
    audioMusic->clip = mix.GetClip(engine().random());
    audioMusic->Play();
}

void SoundManager::PlayOneShot(const AudioMix& mix) {
    if (!audioSound) return;
    // The effects source already plays at the sound volume.
    if (ClipRef clip = mix.GetClip(engine().random())) audioSound->PlayOneShot(clip);
}

void SoundManager::SetOneShotPlay(AudioSource& source, const AudioMix& mix) {
    if (ClipRef clip = mix.GetClip(engine().random())) source.PlayOneShot(clip, _sound);
}

void SoundManager::SetAudio(AudioSource& source, const AudioMix* mix, bool newsound) {
    if (!mix) {
        source.Stop();
        return;
    }
    if (source.isPlaying() && !newsound) return;
    source.clip = mix->GetClip(engine().random());
    source.SetVolume(_sound);
    source.Play();
}

}  // namespace hd
