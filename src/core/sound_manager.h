#pragma once
// The sound service (`Core::sound`): music that keeps playing random tracks, and one-shot
// effects at the sound volume.
#include "core/audio_mix.h"
#include "core/sound_bank.h"
#include "core/soundscape.h"

namespace hd {

class SoundManager : public Component {
public:
    AudioSource* audioMusic = nullptr;
    AudioSource* audioSound = nullptr;
    /// Loops the level's ambient bed at the sound volume.
    AudioSource* audioAmbient = nullptr;
    AudioMix misucMix;
    AudioMix audioRolling, open, tap, close, alarm, breakItem;

    /// Gives the service its two sources and the game's synthesized mixes.
    static SoundManager& Create(Engine& engine);

    float soundVolume() const { return _sound; }
    void SetSoundVolume(float volume);
    float musicVolume() const { return _music; }
    void SetMusicVolume(float volume);

    /// A random track of the music mix, now.
    void SetMusic();
    void SetMusic(const AudioMix& mix);
    void PlayOneShot(const AudioMix& mix);
    void SetOneShotPlay(AudioSource& source, const AudioMix& mix);
    /// No clip in `mix` stops `source`; a playing source is left alone unless `newsound`;
    /// otherwise a random clip of `mix` plays at the sound volume.
    void SetAudio(AudioSource& source, const AudioMix* mix, bool newsound);
    void AudioOpen() { PlayOneShot(open); }
    void AudioClose() { PlayOneShot(close); }
    void AudioAlarm() { PlayOneShot(alarm); }
    void AudioBreak() { PlayOneShot(breakItem); }
    void AudioTap() { PlayOneShot(tap); }

    /// A random clip of `mix` once, heard from `position` (panned, fading with distance), at the
    /// sound volume times `volumeScale`.
    void PlayAt(const AudioMix& mix, Vec3 position, SoundPriority priority = SoundPriority::effect, float volumeScale = 1);
    /// Switches the ambient bed (the same kind again leaves it playing).
    void SetAmbient(AmbientKind kind);
    AmbientKind ambient() const { return ambient_; }
    /// What the player walks on where this ambient plays.
    Surface ground() const;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    float _sound = 1;
    float _music = 0.5f;
    AmbientKind ambient_ = AmbientKind::none;
};

/// The clips the sound service plays, made procedurally: music tracks and interface effects
/// (the rest of the game's effects are in `SoundBank`).
struct SoundLibrary {
    AudioMix music, rolling, open, tap, close, alarm, breakItem;
    static const SoundLibrary& Get();
};

}  // namespace hd
