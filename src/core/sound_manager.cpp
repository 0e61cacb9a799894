/*
 * Plays music, effects and an ambient bed through three audio sources on one object that is kept
 * across level changes. Create wires the sources and fills the manager's mixes from a library
 * built on first use; starting a track or an effect then draws a random clip from a mix. Music
 * advances by polling, as Update starts another track once the last has ended. Effects and the
 * ambient bed share one volume, while music has its own.
 */
#include "core/sound_manager.h"

#include "core/object_names.h"

#include "platform/core/random.h"

#include <string>

namespace hd {

ClipRef AudioMix::GetClip(Random& random) const {
    // An empty mix gives null before a number is drawn, so the engine's random sequence does not
    // advance.
    if (shotAudio.empty()) return nullptr;
    return shotAudio[size_t(random.Range(0, Length()))];
}

const SoundLibrary& SoundLibrary::Get() {
    static const SoundLibrary library = [] {
        SoundLibrary l;
        const SoundBank& bank = SoundBank::Get();
        // The fixed seed makes the same three tracks on each run; only the order they play in is
        // random.
        l.music = GenerateMusic(0x3u, 3);
        l.rolling = bank.roll;
        l.open.shotAudio = {synth::Sweep("Open", 300, 600, 0.2f), synth::Sweep("Open2", 280, 520, 0.22f)};
        l.close.shotAudio = {synth::Sweep("Close", 600, 300, 0.2f)};
        l.tap = bank.uiClick;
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
    auto& ambient = object.AddComponent<AudioSource>();
    music.priority = SoundPriority::music;
    sound.priority = SoundPriority::interface;
    ambient.priority = SoundPriority::ambient;
    // Only the bed loops here: a looping music source would keep playing, and Update would not get
    // to pick the next track.
    ambient.loop = true;
    auto& manager = object.AddComponent<SoundManager>();
    manager.audioMusic = &music;
    manager.audioSound = &sound;
    manager.audioAmbient = &ambient;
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
    ambient.SetVolume(manager._sound);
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
    if (audioAmbient) audioAmbient->SetVolume(volume);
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
    // The source belongs to the caller, so the sound volume goes along with the clip instead of
    // being set on the source.
    if (ClipRef clip = mix.GetClip(engine().random())) source.PlayOneShot(clip, _sound);
}

void SoundManager::SetAudio(AudioSource& source, const AudioMix* mix, bool newsound) {
    if (!mix) {
        source.Stop();
        return;
    }
    // Lets a caller repeat the request every frame without restarting the sound.
    if (source.isPlaying() && !newsound) return;
    source.clip = mix->GetClip(engine().random());
    source.SetVolume(_sound);
    source.Play();
}

}  // namespace hd

namespace hd {

void SoundManager::PlayAt(const AudioMix& mix, Vec3 position, SoundPriority priority, float volumeScale) {
    AudioSystem* audio = engine().FindSystem<AudioSystem>();
    const float volume = _sound * volumeScale;
    // A silent effect returns before drawing a clip; the negated test also turns away a NaN
    // volume.
    if (!audio || !(volume > 0)) return;
    if (ClipRef clip = mix.GetClip(engine().random())) audio->StartAt(std::move(clip), volume, position, priority);
}

void SoundManager::SetAmbient(AmbientKind kind) {
    // Without an ambient source the kind is not recorded either, so ground() keeps answering for
    // the earlier kind. Restarting the same kind would make the bed again and jump back to its
    // beginning.
    if (kind == ambient_ || !audioAmbient) return;
    ambient_ = kind;
    // Only the bed that plays is kept; a level change makes the next one (a few milliseconds).
    const ClipRef bed = AmbientBed(kind, 0xa3b1u);
    audioAmbient->clip = bed;
    if (bed) audioAmbient->Play();
    else audioAmbient->Stop();
}

Surface SoundManager::ground() const {
    // Before the first SetAmbient the kind is none, which walks as concrete like the shelter.
    switch (ambient_) {
    case AmbientKind::worldDay:
    case AmbientKind::worldNight: return Surface::grass;
    case AmbientKind::shelter:
    case AmbientKind::none: break;
    }
    return Surface::concrete;
}

}  // namespace hd
