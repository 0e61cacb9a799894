#pragma once
// Base building: a build item chosen in the building panel becomes a preview of its structure
// that follows the taps on the ground and turns in quarter turns; placing it uses up one unit of
// the item and leaves the structure, closing the panel drops an unplaced preview. The parts
// talk through the building events of the event hub. Placed structures are kept per map under
// a preference of their own.
#include "core/fast_item.h"
#include "platform/core/engine.h"
#include "platform/core/result.h"

#include <functional>
#include <string>
#include <vector>

namespace hd {

class PrefStore;

/// One placed structure as saved: the build item's kind, whole units and whole degrees.
struct PlacedStructure {
    int index = 0;
    int x = 0, y = 0, z = 0;
    int yaw = 0;
    bool operator==(const PlacedStructure&) const = default;
};

/// The preference key of a map's structures ("Structures.Valley").
std::string StructuresKey(const std::string& map);
std::string StructuresToJson(const std::vector<PlacedStructure>& list);
/// Structures from their saved text; entries that do not read are left out, logged once.
std::vector<PlacedStructure> StructuresFromJson(const std::string& text);

class BuildingSystem : public Component {
public:
    FastItem currentItem = FastItem::none;
    Ref<GameObject> currentObject;
    Vec3 currentPosition{0};
    Vec3 currentRotatoin{0};
    /// Makes the structure of a build item (its `pieceBuild`) at a pose; null when it cannot.
    std::function<GameObject*(const FastItem& item, Vec3 position, Quat rotation)> createStructure;
    /// Where placed structures are kept and under which key; no store keeps nothing.
    PrefStore* prefs = nullptr;
    std::string structuresKey;
    std::vector<PlacedStructure> placed;

    void Awake() override;
    void OnDestroy() override;

    void OnSpawnBuild(const FastItem& item);
    void SetPosition(Vec3 position);
    void RotateObject();
    void OnBreakBuilding();
    void OnCompleteBuild();
    /// Re-creates the structures saved for this map (once, when the level is ready).
    void RestoreStructures();

private:
    int startId_ = 0, positionId_ = 0, breakId_ = 0;
    void SaveStructures();
};

/// The desktop and touch building panel's logic: the build items of the inventory, taps on the
/// ground turned into the snapped building position, and the unit a placement uses up.
class BuildingMenu : public Component {
public:
    /// The build items to list, in inventory order (kind `build`).
    std::function<std::vector<FastItem>()> buildItems;
    /// Takes one unit of `item` out of the inventory; false when it is not there.
    std::function<bool(const FastItem& item)> takeOne;
    std::vector<FastItem> slots;
    int currentSlot = -1;

    void Awake() override;
    void OnDestroy() override;

    void UpdateEquipItem();
    /// A slot click: nothing for an empty slot or the current one; otherwise the slot's item
    /// starts a preview.
    void Click(int slot);
    /// A tap whose ray hit the world at `hit` (none: nothing happens).
    void ClickZone(const Vec3* hit);
    static int ConvertPosition(int value);
    void OnCompliteBuilding(const FastItem& item);

private:
    int completeId_ = 0;
};

}  // namespace hd
