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
    /// The length in samples of a clip made without them (see `synth::SetSamplesMade`).
    size_t unmadeLength = 0;
    /// Seconds.
    float length() const { return float(samples.empty() ? unmadeLength : samples.size()) / float(sampleRate); }
};
using ClipRef = std::shared_ptr<const AudioClip>;

/// Procedural clips. Every clip fades in and out over a few milliseconds so it does not click.
namespace synth {
/// Whether synthesized clips get their samples (on by default). A run that has no sound
/// output turns it off: clips then keep their names and lengths, so voices are timed the
/// same, but hold no samples. Set it before the first clip is made.
void SetSamplesMade(bool made);
bool SamplesMade();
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

/// What one voice puts on each loudspeaker (0..1 each).
struct StereoGains {
    float left = 1, right = 1;
    float loudness() const { return left > right ? left : right; }
};

/// How a positioned sound fades with distance: full up to `minDistance`, silent from
/// `maxDistance`.
struct SoundRange {
    float minDistance = 2;
    float maxDistance = 30;
};

/// The gains of a sound at `source` heard at `listener` whose right-hand side is
/// `listenerRight` (unit length): constant-power panning by the side the sound comes from,
/// inverse-distance falloff that reaches zero at the range's end.
StereoGains SpatialGains(Vec3 listener, Vec3 listenerRight, Vec3 source, const SoundRange& range, float volume);

/// Where sound goes. Called on the main thread.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void Play(int voice, ClipRef clip, StereoGains gains, bool loop) = 0;
    virtual void SetGains(int voice, StereoGains gains) = 0;
    virtual void Stop(int voice) = 0;
};
/// Plays nothing; the system still times every voice.
std::unique_ptr<AudioOutput> MakeNullAudioOutput();
/// The default SDL2 sound device, or null (with a logged reason) when none opens.
std::unique_ptr<AudioOutput> MakeSdlAudioOutput();

class AudioSource;
class AudioListener;

/// How much a voice matters when the voice limit is reached: a lower priority goes first,
/// and among equals the quietest.
enum class SoundPriority : int { footstep = 0, effect = 1, voice = 2, interface = 3, ambient = 4, music = 5 };

class AudioSystem final : public EngineSystem {
public:
    AudioSystem(Engine& engine, std::unique_ptr<AudioOutput> output);

    struct Voice {
        int id = 0;
        ClipRef clip;
        float volume = 1;  ///< before panning and distance
        bool loop = false;
        double elapsed = 0;  ///< real seconds played
        const AudioSource* source = nullptr;
        bool oneShot = false;
        SoundPriority priority = SoundPriority::effect;
        bool positioned = false;
        Vec3 position{0};  ///< of a positioned voice without a source
        SoundRange range;
        StereoGains gains;  ///< what the output plays
    };
    /// Voices heard at once; a new voice beyond this drops the least important one (which
    /// may be the new voice itself).
    int maxVoices = 32;

    /// Starts a voice of a source (positioned when the source is `spatial`); returns its id,
    /// or 0 when the voice limit leaves no room for it.
    int Start(ClipRef clip, float volume, bool loop, const AudioSource* source, bool oneShot);
    /// A one-shot heard from a fixed place.
    int StartAt(ClipRef clip, float volume, Vec3 position, SoundPriority priority, SoundRange range = {});
    void Stop(int voice);
    void SetVolume(int voice, float volume);
    bool IsPlaying(int voice) const;
    const std::vector<Voice>& voices() const { return voices_; }

    /// The listener positioned voices are heard from is the last enabled one still enabled;
    /// with none every voice is heard centred at its volume.
    void AddListener(const AudioListener& listener);
    void RemoveListener(const AudioListener& listener);
    const AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.back(); }

    /// Advances the voices by the frame's real time, ends finished ones and follows moving
    /// sources and the listener, before the frame's updates, so a component that restarts a
    /// source sees no silent frame.
    void BeginFrame() override;

private:
    int Add(Voice voice);
    StereoGains GainsOf(const Voice& voice) const;

    Engine& engine_;
    std::unique_ptr<AudioOutput> output_;
    std::vector<Voice> voices_;
    std::vector<const AudioListener*> listeners_;
    int nextId_ = 1;
};

/// The ears of the scene: heard from its object's place, with its right-hand side taken from
/// `facing` when set (a top-down game hears from the player, turned as the camera is).
class AudioListener : public Component {
public:
    const Transform* facing = nullptr;
    Vec3 right() const { return (facing ? *facing : transform()).right(); }

    void OnEnable() override;
    void OnDisable() override;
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
    /// Heard from the object's place (panned, fading with distance) rather than centred.
    bool spatial = false;
    SoundRange range;
    SoundPriority priority = SoundPriority::effect;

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
