#pragma once
// The software mixer behind the sound device: mono clips into interleaved stereo, each voice
// with its own left and right gain, resampled to the device rate by linear interpolation.
#include "platform/audio/audio.h"

#include <vector>

namespace hd {

class Mixer {
public:
    explicit Mixer(int outputRate) : outputRate_(outputRate) {}

    void Play(int voice, ClipRef clip, StereoGains gains, bool loop);
    void SetGains(int voice, StereoGains gains);
    void Stop(int voice);
    size_t voiceCount() const { return voices_.size(); }

    /// Writes `frames` stereo frames (left, right, left, ...) clamped to -1..1; voices that
    /// reach the end of a non-looping clip are dropped.
    void Mix(float* out, int frames);

private:
    struct Playing {
        int id;
        ClipRef clip;
        StereoGains gains;
        bool loop;
        double position;  // in clip samples
    };
    Playing* Find(int voice);

    int outputRate_;
    std::vector<Playing> voices_;
};

/// An output that plays straight into a mixer on the calling thread: what the sound device
/// hears, for tests and benchmarks that read the mixed signal themselves.
class MixerOutput final : public AudioOutput {
public:
    explicit MixerOutput(Mixer& mixer) : mixer_(mixer) {}
    void Play(int voice, ClipRef clip, StereoGains gains, bool loop) override { mixer_.Play(voice, std::move(clip), gains, loop); }
    void SetGains(int voice, StereoGains gains) override { mixer_.SetGains(voice, gains); }
    void Stop(int voice) override { mixer_.Stop(voice); }

private:
    Mixer& mixer_;
};

}  // namespace hd
