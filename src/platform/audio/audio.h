#pragma once
// Sound: clips (synthesized here), audio sources on objects, and the system that plays them.
//
// The AudioSystem keeps every playing voice and ends a non-looping one once its clip's length
// has passed in real time, whatever the output. The output is SDL2 audio in a window run and
// a null device headless (or when no sound device opens), so `isPlaying` and the "next track
// when one ends" rules behave the same in tests as in play.
#include "platform/core/engine.h"
#include "platform/core/result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hd {

/// Mono samples in -1..1 at `sampleRate`.
struct AudioClip {
    std::string name;
    int sampleRate = 22050;
    std::vector<float> samples;
    /// Seconds.
    float length() const { return samples.empty() ? 0.f : float(samples.size()) / float(sampleRate); }
};
using ClipRef = std::shared_ptr<const AudioClip>;

/// Procedural clips. Every clip fades in and out over a few milliseconds so it does not click.
namespace synth {
/// A sine tone; `decay` > 0 fades it exponentially (per second).
ClipRef Tone(std::string name, float frequency, float seconds, float decay = 0);
/// White noise from `seed`, fading with `decay` per second.
ClipRef Noise(std::string name, float seconds, uint32_t seed, float decay = 0);
/// A tone sliding from one frequency to another.
ClipRef Sweep(std::string name, float fromFrequency, float toFrequency, float seconds);
/// Soft notes one after another, each `noteSeconds` long (frequencies in Hz; 0 is a rest).
ClipRef Notes(std::string name, const std::vector<float>& frequencies, float noteSeconds);
}  // namespace synth

/// A WAV file's sound as a clip (mixed down to mono at 22050 Hz). Errors name the source.
Result<std::shared_ptr<AudioClip>> DecodeWav(const std::vector<uint8_t>& bytes, const std::string& name);
/// Lets `resources::Load<AudioClip>("Sounds/Door")` read WAV files under the content folders.
void RegisterClipLoader();

/// Where sound goes. Called on the main thread.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void Play(int voice, ClipRef clip, float volume, bool loop) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual void Stop(int voice) = 0;
};
/// Plays nothing; the system still times every voice.
std::unique_ptr<AudioOutput> MakeNullAudioOutput();
/// The default SDL2 sound device, or null (with a logged reason) when none opens.
std::unique_ptr<AudioOutput> MakeSdlAudioOutput();

class AudioSource;

class AudioSystem final : public EngineSystem {
public:
    AudioSystem(Engine& engine, std::unique_ptr<AudioOutput> output);

    struct Voice {
        int id = 0;
        ClipRef clip;
        float volume = 1;
        bool loop = false;
        double elapsed = 0;  ///< real seconds played
        const AudioSource* source = nullptr;
        bool oneShot = false;
    };
    /// Starts a voice; returns its id (never 0).
    int Start(ClipRef clip, float volume, bool loop, const AudioSource* source, bool oneShot);
    void Stop(int voice);
    void SetVolume(int voice, float volume);
    bool IsPlaying(int voice) const;
    const std::vector<Voice>& voices() const { return voices_; }

    /// Advances the voices by the frame's real time and ends finished ones, before the
    /// frame's updates, so a component that restarts a source sees no silent frame.
    void BeginFrame() override;

private:
    Engine& engine_;
    std::unique_ptr<AudioOutput> output_;
    std::vector<Voice> voices_;
    int nextId_ = 1;
};

/// Adds the audio system unless the engine has one: SDL output in a window run, the null
/// device headless or when SDL audio cannot open. Also registers the clip loader if none is.
/// Returns the engine's audio system.
AudioSystem& InstallAudio(Engine& engine);

/// Plays clips from an object: one main clip (`Play`, loops when `loop`) and any number of
/// one-shots on top. Volume 0..1; `mute` silences without stopping.
class AudioSource : public Component {
public:
    ClipRef clip;
    bool loop = false;

    void Play();
    void PlayOneShot(ClipRef oneShot, float volumeScale = 1);
    void Stop();
    /// The main clip is playing (one-shots do not count).
    bool isPlaying() const;

    float volume() const { return volume_; }
    void SetVolume(float volume);
    bool mute() const { return mute_; }
    void SetMute(bool mute);

    void OnDisable() override;

private:
    AudioSystem* system() const;
    float Effective(float scale = 1) const { return mute_ ? 0.f : volume_ * scale; }

    float volume_ = 1;
    bool mute_ = false;
    int voice_ = 0;
    std::vector<int> oneShots_;
};

}  // namespace hd
