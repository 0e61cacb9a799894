#include "platform/audio/audio.h"

#include "platform/resources/resources.h"

#include <algorithm>

namespace hd {
namespace {

class NullAudioOutput final : public AudioOutput {
public:
    void Play(int, ClipRef, float, bool) override {}
    void SetVolume(int, float) override {}
    void Stop(int) override {}
};

}  // namespace

std::unique_ptr<AudioOutput> MakeNullAudioOutput() { return std::make_unique<NullAudioOutput>(); }

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioOutput> output)
    : engine_(engine), output_(output ? std::move(output) : MakeNullAudioOutput()) {}

int AudioSystem::Start(ClipRef clip, float volume, bool loop, const AudioSource* source, bool oneShot) {
    const int id = nextId_++;
    voices_.push_back({id, clip, std::clamp(volume, 0.f, 1.f), loop, 0, source, oneShot});
    output_->Play(id, std::move(clip), voices_.back().volume, loop);
    return id;
}

void AudioSystem::Stop(int voice) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
    if (it == voices_.end()) return;
    voices_.erase(it);
    output_->Stop(voice);
}

void AudioSystem::SetVolume(int voice, float volume) {
    for (Voice& v : voices_)
        if (v.id == voice) {
            v.volume = std::clamp(volume, 0.f, 1.f);
            output_->SetVolume(voice, v.volume);
        }
}

bool AudioSystem::IsPlaying(int voice) const {
    return voice != 0 && std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
}

void AudioSystem::BeginFrame() {
    const double dt = engine_.time().unscaledDeltaTime;
    std::vector<int> finished;
    for (Voice& v : voices_) {
        v.elapsed += dt;
        const double length = v.clip ? v.clip->length() : 0.0;
        if (v.loop && length > 0) {
            while (v.elapsed >= length) v.elapsed -= length;
        } else if (v.elapsed >= length) {
            finished.push_back(v.id);
        }
    }
    for (int id : finished) Stop(id);
}

AudioSystem& InstallAudio(Engine& engine) {
    if (!resources::HasLoader<AudioClip>()) RegisterClipLoader();
    if (auto* existing = engine.FindSystem<AudioSystem>()) return *existing;
    std::unique_ptr<AudioOutput> output = engine.headless() ? nullptr : MakeSdlAudioOutput();
    if (!output) output = MakeNullAudioOutput();
    return engine.AddSystem<AudioSystem>(engine, std::move(output));
}

// --- AudioSource -------------------------------------------------------------------------

AudioSystem* AudioSource::system() const { return engine().FindSystem<AudioSystem>(); }

void AudioSource::Play() {
    AudioSystem* audio = system();
    if (!audio) return;
    audio->Stop(voice_);
    voice_ = clip ? audio->Start(clip, Effective(), loop, this, false) : 0;
}

void AudioSource::PlayOneShot(ClipRef oneShot, float volumeScale) {
    AudioSystem* audio = system();
    if (!audio || !oneShot) return;
    std::erase_if(oneShots_, [&](int id) { return !audio->IsPlaying(id); });
    oneShots_.push_back(audio->Start(std::move(oneShot), Effective(volumeScale), false, this, true));
}

void AudioSource::Stop() {
    if (AudioSystem* audio = system()) audio->Stop(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    AudioSystem* audio = system();
    return audio && audio->IsPlaying(voice_);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.f, 1.f);
    if (AudioSystem* audio = system()) audio->SetVolume(voice_, Effective());
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    if (AudioSystem* audio = system()) audio->SetVolume(voice_, Effective());
}

void AudioSource::OnDisable() {
    if (AudioSystem* audio = system()) {
        audio->Stop(voice_);
        for (int id : oneShots_) audio->Stop(id);
    }
    voice_ = 0;
    oneShots_.clear();
}

}  // namespace hd
