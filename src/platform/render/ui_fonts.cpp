// The UI font: DejaVu Sans with Latin, Cyrillic, general punctuation and the signs the game
// shows ("∞"), loaded into the UI context of either backend before its atlas is built.
#include "platform/core/log.h"
#include "platform/render/detail/backend.h"

#include <imgui.h>

#include <filesystem>

namespace hd::detail {

void LoadUiFonts() {
    static const ImWchar kRanges[] = {
        0x0020, 0x00FF,  // Basic Latin, Latin-1
        0x0100, 0x017F,  // Latin Extended-A
        0x0400, 0x052F,  // Cyrillic
        0x2000, 0x206F,  // General Punctuation (…, dashes, quotes)
        0x20AC, 0x20AC,  // €
        0x2190, 0x2193,  // arrows
        0x221E, 0x221E,  // ∞
        0xFFFD, 0xFFFD,  // replacement character
        0,
    };
    const char* kFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"};
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    for (const char* file : kFiles) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        ImFontConfig config;
        config.OversampleH = 2;
        config.OversampleV = 1;
        // Drawn at many sizes from one bake: a large bake keeps big titles sharp.
        if (atlas->AddFontFromFileTTF(file, 32.0f, &config, kRanges)) {
            ImGui::GetIO().FontGlobalScale = 0.5f;  // plain ImGui windows keep a 16-pixel text
            atlas->Build();
            return;
        }
    }
    log::Error("UI font DejaVu Sans not found (install fonts-dejavu-core); using the built-in font without Cyrillic");
    atlas->AddFontDefault();
    atlas->Build();
}

}  // namespace hd::detail
