#pragma once
// Physical keys, mouse buttons and game-pad buttons the game can bind, and their names
// as written in bindings files ("w", "left shift", "mouse 0", "pad a").
#include <cstdint>
#include <optional>
#include <string_view>

namespace hd {

enum class Key : uint16_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Minus, Equals, Comma, Period, Slash, Semicolon, Quote, LeftBracket, RightBracket, Backslash, BackQuote,
    Mouse0, Mouse1, Mouse2, Mouse3, Mouse4,
    PadA, PadB, PadX, PadY, PadBack, PadStart, PadGuide, PadLeftStick, PadRightStick,
    PadLeftShoulder, PadRightShoulder, PadDpadUp, PadDpadDown, PadDpadLeft, PadDpadRight,
    PadLeftTrigger, PadRightTrigger,  ///< held while the trigger is pressed past half way
    Count
};

inline constexpr int kKeyCount = int(Key::Count);

/// Analogue controls of a game pad; sticks read -1..1 with up and right positive, triggers 0..1.
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
inline constexpr int kPadAxisCount = int(PadAxis::Count);

/// Mouse movement axes: pixels moved this frame (y up), and wheel steps.
enum class MouseAxis : uint8_t { X, Y, Scroll };

/// Key for a bindings-file name (case-insensitive), or nullopt if unknown.
std::optional<Key> KeyFromName(std::string_view name);
/// The bindings-file name of a key ("" for None).
std::string_view KeyName(Key key);
std::optional<PadAxis> PadAxisFromName(std::string_view name);
std::optional<MouseAxis> MouseAxisFromName(std::string_view name);
std::string_view PadAxisName(PadAxis axis);
std::string_view MouseAxisName(MouseAxis axis);

}  // namespace hd
