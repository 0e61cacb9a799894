/*
 * Checks UTF-8 handling by code point and the fitting of text into a box. The fitting tests pass
 * Half as the glyph measure, so expected widths can be worked out by hand without loading a font.
 * One table drives wrapping, shrinking and cutting through the same assertions, and a separate
 * case makes sure that width follows characters and not bytes.
 */
#include "platform/ui/text_fit.h"

#include <gtest/gtest.h>

namespace hd::ui {
namespace {

// Every glyph 0.5 em: a 10-pixel font gives 5 pixels a character.
float Half(uint32_t) { return 0.5f; }

TEST(Utf8, DecodesCountsAndEditsByCodePoint) {
    const std::string text = "Ж∞a";  // 2 + 3 + 1 bytes
    EXPECT_EQ(CodepointCount(text), 3u);
    size_t at = 0;
    // The call moves the offset past what it read: at goes from 0 to 2 here and to 5 on the next
    // line.
    EXPECT_EQ(NextCodepoint(text, at), 0x416u);
    EXPECT_EQ(NextCodepoint(text, at), 0x221Eu);
    std::string edited = "aЖ";
    PopCodepoint(edited);
    EXPECT_EQ(edited, "a");
    // A lone continuation byte and a cut sequence each read as one replacement character.
    const std::string broken = "\x80" "a\xE2\x88";
    // The four are 0x80, the letter a, and then 0xE2 and 0x88 counted one by one. The literal is
    // split after \x80 because the a would otherwise be read as a hex digit.
    EXPECT_EQ(CodepointCount(broken), 4u);
    // The tab, the control byte, the newline and the stray lead byte 0xC3 are dropped; the whole
    // letter after them stays.
    EXPECT_EQ(CleanTyped("Ma\tx\x01\n\xC3Ж"), "MaxЖ");
}

TEST(FitText, WrapsShrinksAndCutsWithinTheBox) {
    struct Case {
        const char* name;
        std::string text;
        Vec2 box;
        bool wrap, shrink;
        size_t lines;
        bool cut;
        float size;
    };
    // At size 10, "aaaa bbbb" is 9 characters or 45 pixels, too wide for 40, so each word gets its
    // own line. The 22 letters of the shrinking case need 110 pixels at size 10 and 99 at size 9,
    // which fits 100.
    const Case cases[] = {
        {"fits as is", "Hello", {100, 20}, false, false, 1, false, 10},
        {"wraps at spaces", "aaaa bbbb cccc", {40, 40}, true, false, 3, false, 10},
        {"newline breaks", "ab\ncd", {100, 40}, false, false, 2, false, 10},
        {"shrinks before cutting", "aaaaaaaaaaaaaaaaaaaaaa", {100, 20}, false, true, 1, false, 9},
        {"ellipsis when too wide", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", {50, 20}, false, false, 1, true, 10},
        {"ellipsis on the last line that fits", "aa bb cc dd ee ff", {30, 24}, true, false, 2, true, 10},
        {"empty text", "", {50, 20}, true, true, 1, false, 10},
    };
    for (const Case& c : cases) {
        TextStyle style;
        style.wrap = c.wrap;
        style.shrink = c.shrink;
        const TextFit fit = FitText(c.text, c.box, 10, style, 8, Half);
        EXPECT_EQ(fit.lines.size(), c.lines) << c.name;
        EXPECT_EQ(fit.cut, c.cut) << c.name;
        EXPECT_NEAR(fit.size, c.size, 0.01f) << c.name;
        // Half a pixel of slack absorbs rounding in the measured extent.
        EXPECT_LE(fit.extent.x, c.box.x + 0.5f) << c.name;
        EXPECT_LE(fit.extent.y, c.box.y + 0.5f) << c.name;
        if (c.cut) {
            // These three bytes are the UTF-8 form of the ellipsis, U+2026.
            EXPECT_NE(fit.lines.back().find("\xE2\x80\xA6"), std::string::npos) << c.name;
        }
    }
}

TEST(FitText, CyrillicIsMeasuredByCharacterNotByte) {
    // Six two-byte letters, 30 pixels at 5 a glyph: fits exactly in 30.
    const TextFit fit = FitText("Привет", {30, 20}, 10, TextStyle{}, 10, Half);
    // Counted by bytes, the word would be 12 units or 60 pixels wide and would be cut.
    EXPECT_FALSE(fit.cut);
    EXPECT_FLOAT_EQ(fit.extent.x, 30);
}

}  // namespace
}  // namespace hd::ui
