#pragma once
// Runs the game: profile folder and log, the engine, the first level, the main loop.
#include "app/game/options.h"

namespace hd::app {

/// Returns the process exit code.
int RunGame(const GameOptions& options);

}  // namespace hd::app
