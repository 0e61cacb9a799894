#pragma once
// Building in the open world: the building system and panel logic on the world, structures
// made from the world content's "Building/..." pieces, kept per map, and the desktop keys
// (B opens and closes building, R turns, a click moves the preview, Enter places).
#include "platform/core/engine.h"

namespace hd {
class BuildingSystem;
class BuildingMenu;
class ProceduralOpenWorld;
}

namespace hd::app {

/// Adds building to the world level's object.
void AddWorldBuilding(GameObject& world);

/// The desktop building controls, and the restore of this map's structures once it is ready.
class BuildingControls : public Component {
public:
    BuildingSystem* system = nullptr;
    BuildingMenu* menu = nullptr;
    bool open = false;

    void Start() override { StartRoutine(RestoreWhenReady()); }
    void Update() override;
    /// Opens the building mode on the first build item, or closes it (dropping a preview).
    void Toggle();

private:
    Routine RestoreWhenReady();
};

}  // namespace hd::app
