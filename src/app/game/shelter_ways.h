#pragma once
// The ways in and out of a shelter floor: spawn points and the ladder back up in the start
// room, and the way down in the exit room, which asks before it leads to the next floor.
#include "platform/core/engine.h"

namespace hd::app {

/// Spawn points around `center` (one per player of a full room) and the ladder back up.
void AddStartRoomWays(GameObject& room, Vec3 center);
/// A trigger volume on `wayDown` whose `Teleport` leads to the next floor.
void AddWayDown(GameObject& wayDown);

}  // namespace hd::app
