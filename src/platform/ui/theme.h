/*
 * Compile-time constants with no state; Ui::Build multiplies the sizes it takes from here by the
 * context's scale to get pixels.
 */
#pragma once
// The toolkit's colours and sizes (reference units).
#include "platform/core/math.h"

namespace hd::ui::theme {

// The fourth component is opacity, so a panel lets a little of what lies behind it show through.
inline constexpr Color kPanel{0.08f, 0.09f, 0.11f, 0.92f};
inline constexpr Color kPanelBorder{0.35f, 0.38f, 0.42f, 1};
inline constexpr Color kButton{0.2f, 0.23f, 0.27f, 1};
inline constexpr Color kButtonPressed{0.12f, 0.4f, 0.65f, 1};
inline constexpr Color kButtonDisabled{0.15f, 0.15f, 0.15f, 0.8f};
inline constexpr Color kText{0.93f, 0.94f, 0.95f, 1};
inline constexpr Color kTextDim{0.6f, 0.62f, 0.65f, 1};
inline constexpr Color kFocus{1.0f, 0.8f, 0.2f, 1};
inline constexpr Color kTooltip{0.02f, 0.02f, 0.03f, 0.95f};
inline constexpr Color kTrack{0.05f, 0.05f, 0.06f, 0.9f};
inline constexpr Color kFill{0.25f, 0.65f, 0.95f, 1};
inline constexpr Color kShade{0, 0, 0, 0.55f};

inline constexpr float kTextSize = 18;
// At a scale of 2 tooltip text comes out 28 pixels high.
inline constexpr float kSmallSize = 14;
inline constexpr float kTitleSize = 26;
inline constexpr float kRounding = 6;

}  // namespace hd::ui::theme
