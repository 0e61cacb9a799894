#pragma once
// The sound service (`Core::sound`): music that keeps playing random tracks, and one-shot
// effects at the sound volume.
#include "core/audio_mix.h"

namespace hd {

class SoundManager : public Component {
public:
    AudioSource* audioMusic = nullptr;
    AudioSource* audioSound = nullptr;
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

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    float _sound = 1;
    float _music = 0.5f;
};

/// The clips the sound service plays, made procedurally: music tracks and short effects.
struct SoundLibrary {
    AudioMix music, rolling, open, tap, close, alarm, breakItem;
    static const SoundLibrary& Get();
};

}  // namespace hd
