#pragma once
// What the scripted players share: which room a point is in, and the stick direction that
// walks the player along a navigation path.
#include "platform/core/math.h"
#include "platform/navigation/navigation.h"

namespace hd {
class Player;
namespace shelter {
class ProceduralRoom;
}
}  // namespace hd

namespace hd::app {

/// True if `p` lies on one of the room's tiles (`tile` world units each).
bool InsideRoom(const shelter::ProceduralRoom& room, float tile, Vec3 p);

/// The stick direction that moves the player along `world` in the camera's frame.
Vec2 StickFor(const Player& player, Vec3 world);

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
