/*
 * Fits UTF-8 text into a box by wrapping, shrinking and finally cutting it. FitText splits the
 * text into lines, checks them with Fits, and splits again at each smaller size, since the breaks
 * move with the size. What still does not fit loses its surplus lines and ends in an ellipsis. All
 * widths come from TextWidth, which decodes with NextCodepoint and asks the given advance
 * function, so measuring and cutting agree on what a character is.
 */
#include "platform/ui/text_fit.h"

#include <algorithm>

namespace hd::ui {

// `at` must be inside the text. Every call moves it forward by at least one byte, so loops over
// broken text still end.
uint32_t NextCodepoint(std::string_view text, size_t& at) {
    const uint8_t b0 = uint8_t(text[at]);
    // The lead byte gives the number of bytes that follow; a stray continuation byte gives -1. For
    // E2 80 A6 that is two, and the bits add up to 0x2026.
    const int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
    // A bad lead byte or a sequence cut off by the end yields 0xFFFD and skips one byte only, so
    // decoding picks up again at the next byte.
    if (extra < 0 || at + size_t(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
        ++at;
        return extra == 0 ? b0 : 0xFFFD;
    }
    uint32_t cp = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1Fu) : extra == 2 ? (b0 & 0x0Fu) : (b0 & 0x07u);
    for (int i = 1; i <= extra; ++i) {
        const uint8_t b = uint8_t(text[at + size_t(i)]);
        if ((b & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    at += size_t(extra) + 1;
    return cp;
}

size_t CodepointCount(std::string_view text) {
    size_t n = 0;
    for (size_t at = 0; at < text.size(); ++n) NextCodepoint(text, at);
    return n;
}

void PopCodepoint(std::string& text) {
    if (text.empty()) return;
    // Steps back over continuation bytes to the lead byte, so a character is removed whole.
    size_t end = text.size() - 1;
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80) --end;
    text.erase(end);
}

std::string CleanTyped(std::string_view utf8) {
    std::string out;
    for (size_t at = 0; at < utf8.size();) {
        const size_t start = at;
        const uint32_t cp = NextCodepoint(utf8, at);
        // Drops control characters, including tab and line break, and malformed bytes. A
        // replacement character that was really typed goes too, as it looks the same here.
        if (cp == 0xFFFD || cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) continue;
        out.append(utf8.substr(start, at - start));
    }
    return out;
}

float ApproximateAdvance(uint32_t) { return 0.55f; }

float TextWidth(std::string_view line, float size, const GlyphAdvance& advance) {
    float w = 0;
    for (size_t at = 0; at < line.size();) w += advance(NextCodepoint(line, at));
    // Advances are per unit of size: ten characters at 0.55 and size 20 measure 110.
    return w * size;
}

namespace {

std::vector<std::string> SplitLines(std::string_view text, float width, float size, bool wrap,
                                    const GlyphAdvance& advance) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        const std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!wrap) {
            lines.emplace_back(para);
        } else {
            std::string line;
            size_t at = 0;
            // The `<=` gives an empty paragraph one pass, so a blank line stays a line and the
            // result is never empty.
            while (at <= para.size()) {
                const size_t space = std::min(para.find(' ', at), para.size());
                const std::string_view word = para.substr(at, space - at);
                std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
                // A word wider than the box gets a line to itself and is not split; FitText
                // shortens it later.
                if (!line.empty() && TextWidth(candidate, size, advance) > width) {
                    lines.push_back(std::move(line));
                    line = std::string(word);
                } else {
                    line = std::move(candidate);
                }
                at = space + 1;
            }
            lines.push_back(std::move(line));
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

bool Fits(const std::vector<std::string>& lines, Vec2 box, float size, const GlyphAdvance& advance) {
    // The half unit of slack keeps rounding from rejecting text that just fits.
    if (float(lines.size()) * size * kLineHeight > box.y + 0.5f) return false;
    return std::all_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return TextWidth(l, size, advance) <= box.x + 0.5f; });
}

/// Cuts `line` so that it and an ellipsis fit `width`.
std::string WithEllipsis(std::string line, float width, float size, const GlyphAdvance& advance) {
    static const std::string kEllipsis = "\xE2\x80\xA6";
    while (!line.empty() && TextWidth(line + kEllipsis, size, advance) > width + 0.5f) PopCodepoint(line);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // If even the ellipsis is too wide, the loop above has emptied the line and it is returned
    // empty.
    return TextWidth(kEllipsis, size, advance) <= width + 0.5f ? line + kEllipsis : line;
}

}  // namespace

TextFit FitText(std::string_view text, Vec2 box, float size, const TextStyle& style, float minSize,
                const GlyphAdvance& advance) {
    TextFit fit;
    fit.size = size;
    fit.lines = SplitLines(text, box.x, size, style.wrap, advance);
    // Shrinks by a tenth at a time, never below `minSize`: from 20 with a minimum of 16 it goes to
    // 18 and 16.2, and stops because 14.58 is too small.
    if (style.shrink)
        while (!Fits(fit.lines, box, fit.size, advance) && fit.size * 0.9f >= minSize) {
            fit.size *= 0.9f;
            fit.lines = SplitLines(text, box.x, fit.size, style.wrap, advance);
        }
    if (!Fits(fit.lines, box, fit.size, advance)) {
        // Counts the whole lines that fit, with the same slack as Fits, and keeps at least one.
        const size_t room = size_t(std::max(1.0f, std::floor((box.y + 0.5f) / (fit.size * kLineHeight))));
        if (fit.lines.size() > room) {
            fit.lines.resize(room);
            // The last line kept gets an ellipsis even if it fits by itself, to show that text is
            // missing.
            fit.lines.back() = WithEllipsis(std::move(fit.lines.back()), box.x, fit.size, advance);
            fit.cut = true;
        }
        for (std::string& l : fit.lines)
            if (TextWidth(l, fit.size, advance) > box.x + 0.5f) {
                l = WithEllipsis(std::move(l), box.x, fit.size, advance);
                fit.cut = true;
            }
        // One line that is still taller than the box is kept: the box is smaller than a line.
    }
    for (const std::string& l : fit.lines) fit.extent.x = std::max(fit.extent.x, TextWidth(l, fit.size, advance));
    // The height is limited to the box but is never less than one line.
    fit.extent.y = std::min(float(fit.lines.size()) * fit.size * kLineHeight, std::max(box.y, fit.size * kLineHeight));
    return fit;
}

}  // namespace hd::ui
