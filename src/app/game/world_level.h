#pragma once
// The open world as a level of the game: the world loader with the running game's loading
// display, player spawn, enemies and shelter entrance, the sun and moon light.
#include "platform/core/engine.h"
#include "platform/core/result.h"

namespace hd {
class ProceduralOpenWorld;
}

namespace hd::app {

/// The world being played, or null.
ProceduralOpenWorld* CurrentWorld();

/// Registers the level "OpenWorld". Errors name the content file.
Result<void> RegisterWorldLevel(Engine& engine);

}  // namespace hd::app
