/*
 * Tests whether a point lies over a room's tiles, and turns a followed path into a stick
 * direction, moving on to the next corner as the given point nears the current one.
 */
#include "app/game/bot_steering.h"

#include "shelter/shelter.h"

namespace hd::app {
namespace {

constexpr float kCornerReached = 0.6f;

}  // namespace

bool InsideRoom(const shelter::ProceduralRoom& room, float tile, Vec3 p) {
    const shelter::Point at = room.leaf->position();
    const float half = tile / 2;
    return p.x >= at.x * tile - half && p.x <= (at.x + room.leaf->width() - 1) * tile + half &&
           p.z >= at.y * tile - half && p.z <= (at.y + room.leaf->height() - 1) * tile + half;
}

Vec2 PathSteering::Steer(const Player& player, Vec3 p) {
    if (path_.corners.empty()) return Vec2(0);
    while (corner_ + 1 < path_.corners.size() && Flat(p, path_.corners[corner_]) < kCornerReached) ++corner_;
    return StickFor(player, path_.corners[corner_] - p);
}

bool PathSteering::finished(Vec3 p, float near) const {
    return path_.corners.empty() || Flat(p, path_.corners.back()) < near;
}

}  // namespace hd::app
