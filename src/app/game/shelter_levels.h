#pragma once
// Shelter floors as levels of the game: one level per floor of the shelter content, whose
// generator is given colliders, navigation and the player spawn of the running game.
#include "platform/core/engine.h"
#include "platform/core/result.h"
#include "platform/render/lighting.h"

namespace hd::shelter {
class ProceduralGenerate;
class ShelterNetwork;
}

namespace hd::app {

/// The generator of the shelter floor being played, or null.
shelter::ProceduralGenerate* CurrentShelterFloor();

/// Whether shelter rooms create their enemies (the walk bot's floors have none).
void SetShelterEnemies(bool create);

/// The room the floors are shared with (null: offline).
void SetShelterNetwork(shelter::ShelterNetwork* network);

/// The room object "Loot/<name>" of the floor being built: the piece of that name.
GameObject* MakeShelterPiece(Engine& engine, std::string_view name, Vec3 position, Quat rotation);

/// Registers a level for every shelter floor ("Shelter1", ...). Errors name the content file.
Result<void> RegisterShelterLevels(Engine& engine);

/// The ambient light of a shelter floor: underground, little beyond the lamps and the torch.
RenderSettings ShelterAmbient();

}  // namespace hd::app
