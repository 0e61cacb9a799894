#pragma once
// Steering shared by the bots: the stick direction that moves the player towards a point,
// which room a point is in, and following a navigation path corner by corner.
#include "platform/core/math.h"
#include "platform/navigation/navigation.h"
#include "player/camera_controll.h"
#include "player/player.h"

namespace hd::shelter {
class ProceduralRoom;
}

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

/// True if `p` lies on one of the room's tiles (`tile` world units each).
bool InsideRoom(const shelter::ProceduralRoom& room, float tile, Vec3 p);

/// Follows a path corner by corner: each call steers toward the next corner not yet reached.
class PathSteering {
public:
    explicit PathSteering(NavPath path) : path_(std::move(path)) {}
    /// The stick for a player standing at `p`.
    Vec2 Steer(const Player& player, Vec3 p);
    bool finished(Vec3 p, float near) const;

private:
    NavPath path_;
    size_t corner_ = 0;
};

}  // namespace hd::app
