#include "app/game/bot_steering.h"

#include "player/camera_controll.h"
#include "player/player.h"
#include "shelter/shelter.h"

namespace hd::app {
namespace {

constexpr float kCornerReached = 0.6f;

float FlatDistance(Vec3 a, Vec3 b) { return glm::distance(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z)); }

}  // namespace

bool InsideRoom(const shelter::ProceduralRoom& room, float tile, Vec3 p) {
    const shelter::Point at = room.leaf->position();
    const float half = tile / 2;
    return p.x >= at.x * tile - half && p.x <= (at.x + room.leaf->width() - 1) * tile + half &&
           p.z >= at.y * tile - half && p.z <= (at.y + room.leaf->height() - 1) * tile + half;
}

Vec2 StickFor(const Player& player, Vec3 world) {
    world.y = 0;
    if (glm::length(world) < 1e-4f) return Vec2(0);
    const Quat frame = player.cameraControll ? player.cameraControll->ScreenSpace() : Quat(1, 0, 0, 0);
    const Vec3 local = glm::inverse(frame) * glm::normalize(world);
    return {local.x, local.z};
}

Vec2 PathSteering::Steer(const Player& player, Vec3 p) {
    if (path_.corners.empty()) return Vec2(0);
    while (corner_ + 1 < path_.corners.size() && FlatDistance(p, path_.corners[corner_]) < kCornerReached) ++corner_;
    return StickFor(player, path_.corners[corner_] - p);
}

bool PathSteering::finished(Vec3 p, float near) const {
    return path_.corners.empty() || FlatDistance(p, path_.corners.back()) < near;
}

}  // namespace hd::app
