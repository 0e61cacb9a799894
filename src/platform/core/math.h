#pragma once
// Vector, quaternion and matrix types for the whole game (GLM underneath).
// Angles are degrees wherever the game speaks of them; helpers convert.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/quaternion.hpp>

namespace hd {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using IVec2 = glm::ivec2;
using IVec3 = glm::ivec3;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

namespace math {

inline constexpr Vec3 Up{0, 1, 0};
inline constexpr Vec3 Forward{0, 0, 1};
inline constexpr Vec3 Right{1, 0, 0};

/// Rotation from Euler angles in degrees, applied Z, then X, then Y (yaw last), the usual game order.
inline Quat EulerDegrees(Vec3 degrees) {
    Vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, Up) * glm::angleAxis(r.x, Right) * glm::angleAxis(r.z, Forward);
}

/// Euler angles in degrees (each in [0, 360)) of a rotation built by EulerDegrees.
Vec3 ToEulerDegrees(Quat q);

/// Rotation that looks along `forward` with `up` as the up direction.
Quat LookRotation(Vec3 forward, Vec3 up = Up);

/// Moves `current` toward `target` by at most `maxDelta`.
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
float MoveTowards(float current, float target, float maxDelta);

/// Turns `from` toward `to` by at most `maxDegrees`.
Quat RotateTowards(Quat from, Quat to, float maxDegrees);

/// Angle between two rotations, in degrees.
float AngleDegrees(Quat a, Quat b);

/// Smallest difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);

inline float Clamp01(float v) { return glm::clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

}  // namespace math
}  // namespace hd
