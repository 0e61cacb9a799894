#pragma once
// Building in the open world: the building system and panel logic on the world, structures
// made from the world content's "Building/..." pieces, kept per map, and the desktop keys
// (B opens and closes building, R turns, a click moves the preview, Enter places).
#include "platform/core/engine.h"

#include <memory>

namespace hd {
class BuildingSystem;
class BuildingMenu;
class BuildingPanel;
class ProceduralOpenWorld;
}

namespace hd::app {

/// Adds building to the world level's object.
void AddWorldBuilding(GameObject& world);

/// The desktop building controls, the panel, the grid around the player and the camera's
/// building view, and the restore of this map's structures once it is ready.
class BuildingControls : public Component {
public:
    BuildingSystem* system = nullptr;
    BuildingMenu* menu = nullptr;
    bool open = false;

    BuildingControls();
    ~BuildingControls() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    /// Opens the building mode on the first build item, or closes it (dropping a preview).
    void Toggle();
    BuildingPanel* panel() const { return panel_.get(); }

private:
    Routine RestoreWhenReady();
    void ShowView(bool building);
    std::unique_ptr<BuildingPanel> panel_;
};

}  // namespace hd::app
