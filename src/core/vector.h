#pragma once
// Small vector helpers shared by weapons of players and enemies.
#include "platform/core/math.h"

#include <cmath>

namespace hd::Vector {

/// `point` turned about the vertical axis by `angle` radians, height dropped.
inline Vec3 Rotate(Vec3 point, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {c * point.x - s * point.z, 0, s * point.x + c * point.z};
}

}  // namespace hd::Vector
