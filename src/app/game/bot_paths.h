#pragma once
// What the bots share: which rooms the layout joins to the start room, a walkable tile of a
// room that a path reaches, and steering the local player along a path with the controls.
#include "platform/core/math.h"
#include "platform/navigation/navigation.h"

#include <optional>
#include <vector>

namespace hd {
class Player;
namespace shelter {
class ProceduralGenerate;
class ProceduralRoom;
}  // namespace shelter
}  // namespace hd

namespace hd::app {

/// The local player's character, or null.
Player* LocalCharacter();

/// True once the current shelter floor is built and the local player stands on it.
bool ShelterFloorWithPlayer();

/// Rooms whose tiles the floor's room and corridor tiles join to the start room's, start first.
std::vector<shelter::ProceduralRoom*> JoinedRooms(const shelter::ProceduralGenerate& floor);

/// True when `p` lies over a tile of `room`.
bool InsideRoom(const shelter::ProceduralRoom& room, float tile, Vec3 p);

/// A complete path from `from` to a free tile of `room` (its centre first, then the tiles
/// nearest to it), ending inside the room; nothing when no tile is reached.
std::optional<NavPath> PathIntoRoom(const NavigationSystem& navigation, const shelter::ProceduralRoom& room,
                                    float tile, Vec3 from);

/// Follows a path corner by corner with the "Move" control.
class PathSteering {
public:
    static constexpr float kCornerReached = 0.6f;

    void Follow(NavPath path);
    /// Steers toward the next corner; false once the last corner is reached.
    bool Step(const Player& player);
    /// Lets go of the control.
    static void Release();

private:
    NavPath path_;
    size_t corner_ = 0;
};

}  // namespace hd::app
