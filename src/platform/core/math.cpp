/*
 * Converts between rotations and degrees and makes bounded steps toward a target. The stepping
 * functions return the target itself once it is within reach, so repeated calls end exactly on it.
 * RotateTowards relies on AngleDegrees for its step.
 */
#include "platform/core/math.h"

#include <cmath>

namespace hd::math {

Vec3 ToEulerDegrees(Quat q) {
    // Inverse of yaw(Y) * pitch(X) * roll(Z).
    q = glm::normalize(q);
    const float sinPitch = 2.0f * (q.w * q.x - q.y * q.z);
    float pitch;
    float yaw;
    float roll;
    // Near straight up or down, yaw and roll turn about the same axis, so only their combination
    // is known: roll is set to 0 and yaw takes all of it.
    if (std::abs(sinPitch) >= 0.99999f) {
        pitch = std::copysign(glm::half_pi<float>(), sinPitch);
        yaw = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        roll = 0.0f;
    } else {
        pitch = std::asin(sinPitch);
        yaw = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        roll = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    Vec3 d = glm::degrees(Vec3(pitch, yaw, roll));
    for (int i = 0; i < 3; ++i) {
        d[i] = std::fmod(d[i], 360.0f);
        if (d[i] < 0) d[i] += 360.0f;
        // A tiny negative angle plus 360 can round to 360 itself; this keeps the result below 360
        // and reads near-full turns as 0.
        if (d[i] >= 359.9995f) d[i] = 0.0f;
    }
    return d;
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    if (glm::length(forward) < 1e-6f) return Quat(1, 0, 0, 0);
    forward = glm::normalize(forward);
    Vec3 right = glm::cross(up, forward);
    // When `up` is parallel to `forward` the cross product vanishes, so Z stands in for it, and X
    // becomes the right axis if `forward` lies along Z too.
    if (glm::length(right) < 1e-6f) right = glm::cross(Vec3(0, 0, 1), forward);
    if (glm::length(right) < 1e-6f) right = Vec3(1, 0, 0);
    right = glm::normalize(right);
    Vec3 newUp = glm::cross(forward, right);
    glm::mat3 basis(right, newUp, forward);
    return glm::normalize(glm::quat_cast(basis));
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 delta = target - current;
    float distance = glm::length(delta);
    if (distance <= maxDelta || distance < 1e-9f) return target;
    return current + delta / distance * maxDelta;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + std::copysign(maxDelta, target - current);
}

float AngleDegrees(Quat a, Quat b) {
    // q and -q are the same rotation, hence the abs; the min stops rounding above 1 from making
    // acos return NaN.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
    float angle = AngleDegrees(from, to);
    if (angle <= maxDegrees || angle < 1e-4f) return to;
    return glm::slerp(from, to, maxDegrees / angle);
}

float DeltaAngle(float current, float target) {
    // From 350 to 10 the difference is -340, which the last correction turns into 20.
    float d = std::fmod(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

}  // namespace hd::math
