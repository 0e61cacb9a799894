/*
 * Translates between control enums and the lower-case names used in bindings files. Letters and
 * digits are computed from their position in the Key enum, and other keys are found by scanning a
 * table. Pad and mouse axes use arrays indexed by the enum value. Name lookups lower-case their
 * input first and return nullopt when nothing matches, while the reverse functions return views of
 * string literals, which stay valid for the whole run.
 */
#include "platform/input/keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace hd {
namespace {

// One table serves both directions, so a key added here can be read and written. Its name must be
// lower case, because KeyFromName compares it with lowered text.
struct KeyNameEntry {
    Key key;
    std::string_view name;
};

// Letters and digits are named by their character; the rest are listed here.
constexpr KeyNameEntry kNamedKeys[] = {
    {Key::Space, "space"}, {Key::Return, "return"}, {Key::Escape, "escape"}, {Key::Tab, "tab"},
    {Key::Backspace, "backspace"}, {Key::Delete, "delete"}, {Key::Insert, "insert"}, {Key::Home, "home"},
    {Key::End, "end"}, {Key::PageUp, "page up"}, {Key::PageDown, "page down"},
    {Key::LeftShift, "left shift"}, {Key::RightShift, "right shift"}, {Key::LeftControl, "left ctrl"},
    {Key::RightControl, "right ctrl"}, {Key::LeftAlt, "left alt"}, {Key::RightAlt, "right alt"},
    {Key::UpArrow, "up"}, {Key::DownArrow, "down"}, {Key::LeftArrow, "left"}, {Key::RightArrow, "right"},
    {Key::F1, "f1"}, {Key::F2, "f2"}, {Key::F3, "f3"}, {Key::F4, "f4"}, {Key::F5, "f5"}, {Key::F6, "f6"},
    {Key::F7, "f7"}, {Key::F8, "f8"}, {Key::F9, "f9"}, {Key::F10, "f10"}, {Key::F11, "f11"}, {Key::F12, "f12"},
    {Key::Minus, "-"}, {Key::Equals, "="}, {Key::Comma, ","}, {Key::Period, "."}, {Key::Slash, "/"},
    {Key::Semicolon, ";"}, {Key::Quote, "'"}, {Key::LeftBracket, "["}, {Key::RightBracket, "]"},
    {Key::Backslash, "\\"}, {Key::BackQuote, "`"},
    {Key::Mouse0, "mouse 0"}, {Key::Mouse1, "mouse 1"}, {Key::Mouse2, "mouse 2"}, {Key::Mouse3, "mouse 3"},
    {Key::Mouse4, "mouse 4"},
    {Key::PadA, "pad a"}, {Key::PadB, "pad b"}, {Key::PadX, "pad x"}, {Key::PadY, "pad y"},
    {Key::PadBack, "pad back"}, {Key::PadStart, "pad start"}, {Key::PadGuide, "pad guide"},
    {Key::PadLeftStick, "pad left stick"}, {Key::PadRightStick, "pad right stick"},
    {Key::PadLeftShoulder, "pad left shoulder"}, {Key::PadRightShoulder, "pad right shoulder"},
    {Key::PadDpadUp, "pad dpad up"}, {Key::PadDpadDown, "pad dpad down"}, {Key::PadDpadLeft, "pad dpad left"},
    {Key::PadDpadRight, "pad dpad right"}, {Key::PadLeftTrigger, "pad left trigger"},
    {Key::PadRightTrigger, "pad right trigger"},
};

// Indexed by distance from Key::A, so the order must follow the enum.
constexpr std::string_view kLetterNames[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                             "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
constexpr std::string_view kDigitNames[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// The order must match PadAxis, since the index is the enum value. Count has no name here.
constexpr std::string_view kPadAxisNames[] = {"left x", "left y", "right x", "right y", "left trigger",
                                              "right trigger"};
// Same rule as above, for MouseAxis: X, Y, Scroll.
constexpr std::string_view kMouseAxisNames[] = {"x", "y", "scroll"};

std::string Lower(std::string_view text) {
    std::string out(text);
    // Taking the character as unsigned char matters: std::tolower is undefined for negative
    // values, which bytes above 127 would give where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// The caller names Enum and the compiler deduces N from the array, so the loop bound follows the
// table. "Right X" is lowered to "right x", found at index 2 and returned as PadAxis::RightX.
template <typename Enum, size_t N>
std::optional<Enum> IndexOfName(const std::string_view (&names)[N], std::string_view name) {
    const std::string lower = Lower(name);
    for (size_t i = 0; i < N; ++i)
        if (names[i] == lower) return Enum(i);
    return std::nullopt;
}

}  // namespace

std::string_view KeyName(Key key) {
    const int k = int(key);
    // Relies on A to Z being consecutive in Key: Key::C is 2 past Key::A and gives "c".
    if (k >= int(Key::A) && k <= int(Key::Z)) return kLetterNames[k - int(Key::A)];
    if (k >= int(Key::Alpha0) && k <= int(Key::Alpha9)) return kDigitNames[k - int(Key::Alpha0)];
    for (const auto& entry : kNamedKeys)
        if (entry.key == key) return entry.name;
    // Reached by Key::None, Key::Count and any key without a table entry.
    return "";
}

std::optional<Key> KeyFromName(std::string_view name) {
    const std::string lower = Lower(name);
    // The length test keeps longer names such as "space" out of this branch, and one-character
    // names such as "-" fall through to the table.
    if (lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z') return Key(int(Key::A) + (lower[0] - 'a'));
    // "7" becomes Alpha0 + 7, which is Alpha7, because the digits are consecutive in the enum as
    // well.
    if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '9')
        return Key(int(Key::Alpha0) + (lower[0] - '0'));
    // Apart from case the match is exact: "page up" needs its single space, and "pageup" is
    // unknown.
    for (const auto& entry : kNamedKeys)
        if (entry.name == lower) return entry.key;
    return std::nullopt;
}

std::optional<PadAxis> PadAxisFromName(std::string_view name) {
    return IndexOfName<PadAxis>(kPadAxisNames, name);
}

std::optional<MouseAxis> MouseAxisFromName(std::string_view name) {
    return IndexOfName<MouseAxis>(kMouseAxisNames, name);
}

// The index is not checked, so the axis must be a real one, below PadAxis::Count.
std::string_view PadAxisName(PadAxis axis) { return kPadAxisNames[size_t(axis)]; }

std::string_view MouseAxisName(MouseAxis axis) { return kMouseAxisNames[size_t(axis)]; }

}  // namespace hd
