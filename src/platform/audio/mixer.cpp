/*
 * Sums the playing voices into one interleaved stereo buffer at the output rate. Play, SetGains
 * and Stop edit the voice list by id, while Mix advances each voice and drops the ended ones.
 * Nothing here locks, so callers on different threads must take turns.
 */
#include "platform/audio/mixer.h"

#include <algorithm>

namespace hd {

Mixer::Playing* Mixer::Find(int voice) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Playing& p) { return p.id == voice; });
    // Points into voices_, so it holds only until a voice is added or removed.
    return it == voices_.end() ? nullptr : &*it;
}

void Mixer::Play(int voice, ClipRef clip, StereoGains gains, bool loop) {
    if (!clip) return;
    // An id already in use starts over from sample 0 with the new clip.
    if (Playing* p = Find(voice)) {
        *p = {voice, std::move(clip), gains, loop, 0};
        return;
    }
    voices_.push_back({voice, std::move(clip), gains, loop, 0});
}

void Mixer::SetGains(int voice, StereoGains gains) {
    if (Playing* p = Find(voice)) p->gains = gains;
}

void Mixer::Stop(int voice) {
    std::erase_if(voices_, [&](const Playing& p) { return p.id == voice; });
}

void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + 2 * frames, 0.f);
    for (Playing& v : voices_) {
        const std::vector<float>& samples = v.clip->samples;
        const double count = double(samples.size());
        if (samples.empty()) continue;  // nothing to play: dropped below
        // Clip samples per output frame: a 22050 Hz clip at 44100 Hz moves 0.5, so every second
        // frame falls between two samples.
        const double step = double(v.clip->sampleRate) / outputRate_;
        const float left = v.gains.left, right = v.gains.right;
        double position = v.position;
        for (int i = 0; i < frames; ++i) {
            if (position >= count) {
                if (!v.loop) break;
                position -= count;
            }
            const size_t at = size_t(position);
            // After the last sample a loop blends into its first one and other clips into silence.
            const float next = at + 1 < samples.size() ? samples[at + 1] : (v.loop ? samples[0] : 0.f);
            const float t = float(position - double(at));
            const float s = samples[at] + (next - samples[at]) * t;
            out[2 * i] += s * left;
            out[2 * i + 1] += s * right;
            position += step;
        }
        v.position = position;
    }
    std::erase_if(voices_, [](const Playing& p) {
        return p.clip->samples.empty() || (!p.loop && p.position >= double(p.clip->samples.size()));
    });
    // Clamping waits until all voices are summed, so a loud voice can still be offset by another.
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

}  // namespace hd
