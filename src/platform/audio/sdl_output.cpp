// SDL2 sound device: the mixer fills the stereo stream in the device callback.
#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"

#include "platform/core/log.h"

#include <SDL.h>

#include <mutex>

namespace hd {
namespace {

// Owns the SDL device and the mixer behind it. SDL runs Callback on its own audio thread while the
// other calls come from the engine's side, so both take mutex_ before touching the mixer.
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
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlAudioOutput::Callback;
        want.userdata = this;
        // With no changes allowed, SDL converts to the device's format itself, so Callback can
        // rely on stereo floats.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have_, 0);
        if (device_ == 0) {
            log::Error("audio: no sound device ({}); using the null device", SDL_GetError());
            // Balances the init above; device_ is still 0, so the destructor will not quit a
            // second time.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // A device opens paused. The mixer must exist before the next line unpauses it, or
        // Callback would use a null pointer.
        mixer_ = std::make_unique<Mixer>(have_.freq);
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    ~SdlAudioOutput() override {
        if (device_ == 0) return;
        // No callback runs once this returns, so the mutex and mixer can then be destroyed.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void Play(int voice, ClipRef clip, StereoGains gains, bool loop) override {
        std::lock_guard lock(mutex_);
        mixer_->Play(voice, std::move(clip), gains, loop);
    }
    void SetGains(int voice, StereoGains gains) override {
        std::lock_guard lock(mutex_);
        mixer_->SetGains(voice, gains);
    }
    void Stop(int voice) override {
        std::lock_guard lock(mutex_);
        mixer_->Stop(voice);
    }

private:
    static void Callback(void* user, Uint8* stream, int bytes) {
        auto& self = *static_cast<SdlAudioOutput*>(user);
        std::lock_guard lock(self.mutex_);
        // A stereo float frame is 8 bytes, so 8192 bytes make 1024 frames.
        self.mixer_->Mix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
    }

    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec have_{};
    std::mutex mutex_;
    std::unique_ptr<Mixer> mixer_;
};

}  // namespace

std::unique_ptr<AudioOutput> MakeSdlAudioOutput() {
    auto output = std::make_unique<SdlAudioOutput>();
    if (!output->Open()) return nullptr;
    return output;
}

}  // namespace hd
