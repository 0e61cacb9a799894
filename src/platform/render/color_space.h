#pragma once
// Colours are authored as display (sRGB) values; lighting adds and scales linear light.
#include "platform/core/math.h"

#include <cmath>

namespace hd {

inline float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
inline float ToDisplay(float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f; }

/// The linear-light value of an authored colour, alpha unchanged.
inline Color LinearColor(Color c) { return {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b), c.a}; }

}  // namespace hd
