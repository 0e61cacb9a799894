// WAV files through SDL's reader and converter.
#include "platform/audio/audio.h"

#include "platform/resources/resources.h"

#include <SDL.h>

#include <cstring>
#include <memory>

namespace hd {

// Turns a WAV file in memory into mono float samples at one fixed rate, whatever its own format,
// converting in a single work buffer before copying into the clip.
Result<std::shared_ptr<AudioClip>> DecodeWav(const std::vector<uint8_t>& bytes, const std::string& name) {
    constexpr int kRate = 22050;
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!stream) return Error{"audio: " + name + ": " + SDL_GetError()};
    SDL_AudioSpec source{};
    Uint8* raw = nullptr;
    Uint32 length = 0;
    // The 1 has SDL close the stream whether or not loading succeeds, so the error path has
    // nothing to release.
    if (!SDL_LoadWAV_RW(stream, 1, &source, &raw, &length))
        return Error{"audio: " + name + " is not a readable WAV file: " + SDL_GetError()};
    // Frees SDL's buffer on every return from here on.
    std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(raw, SDL_FreeWAV);

    SDL_AudioCVT convert;
    if (SDL_BuildAudioCVT(&convert, source.format, source.channels, source.freq, AUDIO_F32SYS, 1, kRate) < 0)
        return Error{"audio: " + name + ": cannot convert its sound (" + SDL_GetError() + ")"};
    // SDL converts in place and the data may grow by up to len_mult on the way, so the buffer is
    // sized for that from the start.
    std::vector<Uint8> work(size_t(length) * size_t(std::max(1, convert.len_mult)));
    std::memcpy(work.data(), raw, length);
    convert.buf = work.data();
    convert.len = int(length);
    if (convert.needed && SDL_ConvertAudio(&convert) < 0)
        return Error{"audio: " + name + ": cannot convert its sound (" + SDL_GetError() + ")"};
    // len_cvt holds the result's size only after a conversion ran; otherwise the loaded bytes are
    // already the result.
    const size_t converted = convert.needed ? size_t(convert.len_cvt) : size_t(length);

    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = kRate;
    clip->samples.resize(converted / sizeof(float));
    std::memcpy(clip->samples.data(), work.data(), clip->samples.size() * sizeof(float));
    return clip;
}

void RegisterClipLoader() {
    resources::RegisterLoader<AudioClip>([](std::string_view path) -> Result<std::shared_ptr<AudioClip>> {
        auto file = resources::Locate(path);
        if (!file) return Error{file.error()};
        auto bytes = resources::LoadBytes(path);
        if (!bytes) return Error{bytes.error()};
        // Errors name the located file, while the finished clip is named after the path that was
        // asked for.
        auto clip = DecodeWav(*bytes, file->string());
        if (clip) (*clip)->name = std::string(path);
        return clip;
    });
}

}  // namespace hd
