#pragma once
// Steering shared by the bots: the stick direction that moves the player towards a point.
#include "platform/core/math.h"
#include "player/camera_controll.h"
#include "player/player.h"

namespace hd::app {

/// The stick direction that moves the player along `world` in the camera's frame.
inline Vec2 StickFor(const Player& player, Vec3 world) {
    world.y = 0;
    if (glm::length(world) < 1e-4f) return Vec2(0);
    const Quat frame = player.cameraControll ? player.cameraControll->ScreenSpace() : Quat(1, 0, 0, 0);
    const Vec3 local = glm::inverse(frame) * glm::normalize(world);
    return {local.x, local.z};
}

/// Distance between two points on the ground plane.
inline float Flat(Vec3 a, Vec3 b) { return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }

}  // namespace hd::app
