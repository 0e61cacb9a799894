#pragma once
// Builds the player character from primitive shapes: body, head, arms and legs animated by
// the humanoid controller, a capsule body, and the camera rig that follows it.
#include "platform/core/engine.h"
#include "platform/core/result.h"

namespace hd {

class Player;

/// Creates the local player's character at `position` (its feet) with its camera rig.
Result<Player*> CreatePlayerCharacter(Engine& engine, Vec3 position);

/// Reads and parses what CreatePlayerCharacter takes from content (the humanoid controller,
/// the clothing templates) and keeps it for the run; any thread may call it, so a floor's load
/// has it done on a worker. Failures are left for CreatePlayerCharacter to report.
void PreloadPlayerCharacter();

/// Colours every jacket model of the character, sleeves included (a team-mate's own colour).
void TintJackets(Player& player, Color color);

}  // namespace hd
