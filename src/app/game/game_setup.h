#pragma once
// Puts the game together on an engine: physics, rendering and input, the levels of every
// subsystem, and the game core's start-up flow.
#include "app/game/options.h"
#include "platform/core/engine.h"
#include "platform/core/result.h"

namespace hd {
class Renderer;
}

namespace hd::app {

/// Adds the engine systems and registers the levels, then starts "LoadingScene".
/// Returns the renderer (a null backend when headless).
Result<Renderer*> SetUpGame(Engine& engine, const GameOptions& options);

}  // namespace hd::app
