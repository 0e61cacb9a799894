#pragma once
// Builds the player character from primitive shapes: body, head, arms and legs animated by
// the humanoid controller, a capsule body, and the camera rig that follows it.
#include "platform/core/engine.h"
#include "platform/core/result.h"

namespace hd {

class Player;

/// Creates the local player's character at `position` (its feet) with its camera rig.
Result<Player*> CreatePlayerCharacter(Engine& engine, Vec3 position);

/// Colours every jacket model of the character, sleeves included (a team-mate's own colour).
void TintJackets(Player& player, Color color);

}  // namespace hd
