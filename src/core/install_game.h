#pragma once
// The game's entry point for the program.
#include "core/game_options.h"

namespace hd {
class Engine;
}

namespace hd::core {

/// Starts a run on `engine`: clears the game's static state, registers the core's template
/// components in the default registry, registers "LoadingScene" and a placeholder for each
/// level not registered yet ("Store", "OpenWorld", "UIGamePC", "UIGameMobile"),
/// then loads "LoadingScene", which creates the game manager at once (it adds the audio
/// system, a null device when headless). The saved game loads in the first frame and the
/// game then moves to its level. The preference store (`SetPrefs`) must be set before.
void InstallGame(Engine& engine, const GameOptions& options = {});

}  // namespace hd::core
