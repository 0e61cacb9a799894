/*
 * Keeps the list of playing voices and tells an AudioOutput what to start, adjust and stop.
 * Sources and direct callers start clips through Add, which holds the list to maxVoices and hands
 * out ids. BeginFrame then ages each voice, stops those whose clip has run out and sends new gains
 * for positioned ones. The output never reports back, so whether a voice is playing is decided by
 * this bookkeeping alone. Sources know their voices only by id, with 0 standing for none.
 */
#include "platform/audio/audio.h"

#include "platform/resources/resources.h"

#include <algorithm>
#include <cmath>

namespace hd {
namespace {

// Discards every call. Voices are timed in AudioSystem, so sounds still end on schedule with it.
class NullAudioOutput final : public AudioOutput {
public:
    void Play(int, ClipRef, StereoGains, bool) override {}
    void SetGains(int, StereoGains) override {}
    void Stop(int) override {}
};

}  // namespace

std::unique_ptr<AudioOutput> MakeNullAudioOutput() { return std::make_unique<NullAudioOutput>(); }

// Full volume up to minDistance, silence from maxDistance, and in between inverse distance times a
// linear fade that reaches 0 at the far edge. With a range of 1 to 11, a source 6 away gets 1/6 *
// 5/10, about 0.083.
StereoGains SpatialGains(Vec3 listener, Vec3 listenerRight, Vec3 source, const SoundRange& range, float volume) {
    const Vec3 offset = source - listener;
    const float distance = glm::length(offset);
    // The small floors keep an empty or reversed range from causing a division by zero below.
    const float near = std::max(range.minDistance, 1e-3f);
    const float far = std::max(range.maxDistance, near + 1e-3f);
    float falloff = 1;
    if (distance >= far) falloff = 0;
    else if (distance > near) falloff = near / distance * (far - distance) / (far - near);
    // -1 fully left .. 1 fully right; a sound at the listener's place is centred.
    const float pan = distance > 1e-4f ? std::clamp(glm::dot(offset, listenerRight) / distance, -1.f, 1.f) : 0.f;
    const float gain = volume * falloff;
    // Each side is capped at 1, so panning only quietens the far ear: pan 0 gives 1 and 1, pan 0.5
    // gives about 0.71 left and 1 right, pan 1 gives 0 and 1.
    return {gain * std::min(1.f, std::sqrt(1 - pan)), gain * std::min(1.f, std::sqrt(1 + pan))};
}

// A null output becomes the silent one, so output_ can be called without a check.
AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioOutput> output)
    : engine_(engine), output_(output ? std::move(output) : MakeNullAudioOutput()) {}

int AudioSystem::Start(ClipRef clip, float volume, bool loop, const AudioSource* source, bool oneShot) {
    // Priority and range are taken from the source now; later changes to them do not reach this
    // voice. The position can stay zero because GainsOf reads the source's transform instead.
    return Add({.clip = std::move(clip), .volume = std::clamp(volume, 0.f, 1.f), .loop = loop, .source = source,
                .oneShot = oneShot, .priority = source ? source->priority : SoundPriority::effect,
                .positioned = source && source->spatial, .position = Vec3(0),
                .range = source ? source->range : SoundRange{}, .gains = {}});
}

int AudioSystem::StartAt(ClipRef clip, float volume, Vec3 position, SoundPriority priority, SoundRange range) {
    return Add({.clip = std::move(clip), .volume = std::clamp(volume, 0.f, 1.f), .oneShot = true, .priority = priority,
                .positioned = true, .position = position, .range = range, .gains = {}});
}

StereoGains AudioSystem::GainsOf(const Voice& v) const {
    const AudioListener* ears = listener();
    // With no listener even a positioned voice plays at its plain volume on both sides.
    if (!v.positioned || !ears) return {v.volume, v.volume};
    // The transform is read anew on each call, which is how a moving source carries its sound
    // along.
    const Vec3 at = v.source ? v.source->transform().position() : v.position;
    return SpatialGains(ears->transform().position(), ears->right(), at, v.range, v.volume);
}

// Returns the new id, or 0 with nothing played when the limit refuses the voice. Gains come before
// the limit check because loudness decides between voices of equal priority.
int AudioSystem::Add(Voice v) {
    v.gains = GainsOf(v);
    if (maxVoices <= 0) return 0;
    if (int(voices_.size()) >= maxVoices) {
        // The least important of the playing voices and the new one makes room.
        auto less = [](const Voice& a, const Voice& b) {
            if (a.priority != b.priority) return a.priority < b.priority;
            return a.gains.loudness() < b.gains.loudness();
        };
        auto weakest = std::min_element(voices_.begin(), voices_.end(), less);
        // A tie keeps the voice that is already playing.
        if (!less(*weakest, v)) return 0;
        // Stop erases from voices_, so weakest is invalid after this call.
        Stop(weakest->id);
    }
    v.id = nextId_++;
    voices_.push_back(v);
    output_->Play(v.id, v.clip, v.gains, v.loop);
    return v.id;
}
void AudioSystem::Stop(int voice) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
    // An id no longer in the list is ignored, so sources may stop ids they kept past the end of a
    // sound.
    if (it == voices_.end()) return;
    voices_.erase(it);
    output_->Stop(voice);
}

void AudioSystem::SetVolume(int voice, float volume) {
    for (Voice& v : voices_)
        if (v.id == voice) {
            v.volume = std::clamp(volume, 0.f, 1.f);
            v.gains = GainsOf(v);
            output_->SetGains(voice, v.gains);
        }
}

bool AudioSystem::IsPlaying(int voice) const {
    // 0 is what Add returns for a refused voice, so it never counts as playing.
    return voice != 0 && std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
}

void AudioSystem::BeginFrame() {
    // Unscaled time keeps sounds running at normal speed while timeScale slows or stops the game.
    const double dt = engine_.time().unscaledDeltaTime;
    std::vector<int> finished;
    for (Voice& v : voices_) {
        v.elapsed += dt;
        // A missing clip counts as length 0 and its voice ends at once, even when looped.
        const double length = v.clip ? v.clip->length() : 0.0;
        // Taking off whole lengths keeps the place in the loop: 2.5 s into a 1 s clip becomes 0.5
        // s.
        if (v.loop && length > 0) {
            while (v.elapsed >= length) v.elapsed -= length;
        } else if (v.elapsed >= length) {
            finished.push_back(v.id);
        }
    }
    // Ids were collected first because Stop erases from voices_, which would break the loop above.
    for (int id : finished) Stop(id);
    for (Voice& v : voices_) {
        if (!v.positioned) continue;
        const StereoGains gains = GainsOf(v);
        // Unchanged gains are not sent, so a still source and listener cost the output no calls.
        if (gains.left == v.gains.left && gains.right == v.gains.right) continue;
        v.gains = gains;
        output_->SetGains(v.id, gains);
    }
}

// --- AudioListener -----------------------------------------------------------------------

void AudioSystem::AddListener(const AudioListener& listener) {
    // Removing first keeps a listener that is added twice from being listed twice.
    RemoveListener(listener);
    listeners_.push_back(&listener);
}

void AudioSystem::RemoveListener(const AudioListener& listener) { std::erase(listeners_, &listener); }

void AudioListener::OnEnable() {
    if (auto* audio = engine().FindSystem<AudioSystem>()) audio->AddListener(*this);
}

void AudioListener::OnDisable() {
    if (auto* audio = engine().FindSystem<AudioSystem>()) audio->RemoveListener(*this);
}

AudioSystem& InstallAudio(Engine& engine) {
    if (!resources::HasLoader<AudioClip>()) RegisterClipLoader();
    // A second call returns the system already installed and opens no other device.
    if (auto* existing = engine.FindSystem<AudioSystem>()) return *existing;
    std::unique_ptr<AudioOutput> output = engine.headless() ? nullptr : MakeSdlAudioOutput();
    if (!output) {
        // No sound device opened: nothing will be heard, so the clips made from now on keep
        // their names and lengths (voices are timed the same) but make no samples (about 9 MB).
        if (!engine.headless()) synth::SetSamplesMade(false);
        output = MakeNullAudioOutput();
    }
    return engine.AddSystem<AudioSystem>(engine, std::move(output));
}

// --- AudioSource -------------------------------------------------------------------------

AudioSystem* AudioSource::system() const { return engine().FindSystem<AudioSystem>(); }

void AudioSource::Play() {
    AudioSystem* audio = system();
    if (!audio) return;
    // Stopping first means a source has at most one main voice, and calling Play again restarts
    // the clip.
    audio->Stop(voice_);
    voice_ = clip ? audio->Start(clip, Effective(), loop, this, false) : 0;
}

void AudioSource::PlayOneShot(ClipRef oneShot, float volumeScale) {
    AudioSystem* audio = system();
    if (!audio || !oneShot) return;
    // Ids of ended one-shots are dropped here, before the next one is added, so the list does not
    // grow with every sound played.
    std::erase_if(oneShots_, [&](int id) { return !audio->IsPlaying(id); });
    if (int id = audio->Start(std::move(oneShot), Effective(volumeScale), false, this, true)) oneShots_.push_back(id);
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
    // Only the main voice is adjusted; one-shots keep the volume worked out when they started.
    if (AudioSystem* audio = system()) audio->SetVolume(voice_, Effective());
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    // The voice keeps running through the change, so it does not lose its place in the clip.
    if (AudioSystem* audio = system()) audio->SetVolume(voice_, Effective());
}

// Voices hold a pointer to their source and read its transform every frame, so the main voice and
// all one-shots must be stopped before the source can go away.
void AudioSource::OnDisable() {
    if (AudioSystem* audio = system()) {
        audio->Stop(voice_);
        for (int id : oneShots_) audio->Stop(id);
    }
    voice_ = 0;
    oneShots_.clear();
}

}  // namespace hd
