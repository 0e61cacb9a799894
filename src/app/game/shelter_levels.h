#pragma once
// Shelter floors as levels of the game: one level per floor of the shelter content, whose
// generator is given colliders, navigation and the player spawn of the running game.
#include "platform/core/engine.h"
#include "platform/core/result.h"

namespace hd::shelter {
class ProceduralGenerate;
}

namespace hd::app {

/// The generator of the shelter floor being played, or null.
shelter::ProceduralGenerate* CurrentShelterFloor();

/// Whether shelter rooms create their enemies (the walk bot's floors have none).
void SetShelterEnemies(bool create);

/// Registers a level for every shelter floor ("Shelter1", ...). Errors name the content file.
Result<void> RegisterShelterLevels(Engine& engine);

}  // namespace hd::app
