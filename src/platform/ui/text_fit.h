#pragma once
// UTF-8 helpers and fitting a text into a box: wrapped at spaces, shrunk down to a smallest
// size, and cut with an ellipsis last.
#include "platform/core/math.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hd::ui {

/// Decodes the code point at `at` and moves past it; invalid bytes read as U+FFFD, one byte each.
uint32_t NextCodepoint(std::string_view text, size_t& at);
size_t CodepointCount(std::string_view text);
/// Drops the last code point (what Backspace does).
void PopCodepoint(std::string& text);
/// Typed text fit for a one-line field: control characters and invalid bytes removed.
std::string CleanTyped(std::string_view utf8);

/// Horizontal advance of one code point at font size 1.
using GlyphAdvance = std::function<float(uint32_t codepoint)>;
/// An approximation for runs without a font: every glyph is 0.55 em wide.
float ApproximateAdvance(uint32_t codepoint);

struct TextStyle {
    float size = 18;    ///< reference units
    bool wrap = false;  ///< break lines at spaces to fit the width
    bool shrink = false;
    float minSize = 10;  ///< smallest size shrinking goes to
    Vec2 align{0, 0.5f};  ///< 0 left/top, 0.5 centre, 1 right/bottom
    Color color{1, 1, 1, 1};
};

struct TextFit {
    float size = 0;  ///< pixels
    std::vector<std::string> lines;
    Vec2 extent{0};     ///< pixels taken by the lines
    bool cut = false;   ///< an ellipsis replaced what did not fit
};

inline constexpr float kLineHeight = 1.2f;  ///< line spacing in ems

float TextWidth(std::string_view line, float size, const GlyphAdvance& advance);
/// Fits `text` into `box` pixels starting at `size` pixels.
TextFit FitText(std::string_view text, Vec2 box, float size, const TextStyle& style, float minSize,
                const GlyphAdvance& advance);

}  // namespace hd::ui
