// SDL2 sound device: mixes every voice in the device callback.
#include "platform/audio/audio.h"

#include "platform/core/log.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace hd {
namespace {

class SdlAudioOutput final : public AudioOutput {
public:
    bool Open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log::Error("audio: SDL audio unavailable ({}); using the null device", SDL_GetError());
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = &SdlAudioOutput::Callback;
        want.userdata = this;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have_, 0);
        if (device_ == 0) {
            log::Error("audio: no sound device ({}); using the null device", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    ~SdlAudioOutput() override {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void Play(int voice, ClipRef clip, float volume, bool loop) override {
        std::lock_guard lock(mutex_);
        voices_[voice] = {std::move(clip), volume, loop, 0};
    }
    void SetVolume(int voice, float volume) override {
        std::lock_guard lock(mutex_);
        if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
    }
    void Stop(int voice) override {
        std::lock_guard lock(mutex_);
        voices_.erase(voice);
    }

private:
    struct Playing {
        ClipRef clip;
        float volume;
        bool loop;
        double position;  // in clip samples
    };

    static void Callback(void* user, Uint8* stream, int bytes) {
        auto& self = *static_cast<SdlAudioOutput*>(user);
        auto* out = reinterpret_cast<float*>(stream);
        const int frames = bytes / int(sizeof(float));
        std::fill(out, out + frames, 0.f);
        std::lock_guard lock(self.mutex_);
        for (auto& [id, v] : self.voices_) {
            const auto& samples = v.clip->samples;
            if (samples.empty()) continue;
            const double step = double(v.clip->sampleRate) / self.have_.freq;
            for (int i = 0; i < frames; ++i) {
                if (v.position >= double(samples.size())) {
                    if (!v.loop) break;
                    v.position -= double(samples.size());
                }
                out[i] += samples[size_t(v.position)] * v.volume;
                v.position += step;
            }
        }
        for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
    }

    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec have_{};
    std::mutex mutex_;
    std::map<int, Playing> voices_;
};

}  // namespace

std::unique_ptr<AudioOutput> MakeSdlAudioOutput() {
    auto output = std::make_unique<SdlAudioOutput>();
    if (!output->Open()) return nullptr;
    return output;
}

}  // namespace hd
