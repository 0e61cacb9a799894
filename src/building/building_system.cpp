/*
 * Carries a build item from a slot click to a saved structure. The menu raises a start event, the
 * system answers by creating a preview, and tap positions reach that preview through a second
 * event. Completing the build records the structure, raises the completion event that makes the
 * menu take one unit and reload its slots, and saves the list. Both components subscribe in Awake
 * and unsubscribe in OnDestroy, since the handlers capture `this`.
 */
#include "building/building_system.h"

#include "core/core.h"
#include "core/event_manager.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace hd {

namespace {
constexpr int kBuildType = 9;  // TypeItem value of build items
}

std::string StructuresKey(const std::string& map) { return "Structures." + map; }

std::string StructuresToJson(const std::vector<PlacedStructure>& list) {
    nlohmann::json out = nlohmann::json::array();
    for (const PlacedStructure& s : list) out.push_back({{"index", s.index}, {"x", s.x}, {"y", s.y}, {"z", s.z}, {"yaw", s.yaw}});
    return out.dump();
}

std::vector<PlacedStructure> StructuresFromJson(const std::string& text) {
    std::vector<PlacedStructure> list;
    if (text.empty()) return list;
    // With exceptions off, broken text parses to a discarded value, which is not an array and so
    // ends in the error branch below.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_array()) {
        log::Error("The saved structures are not a list; none are restored");
        return list;
    }
    int skipped = 0;
    for (const auto& e : json) {
        // `at` throws on a missing key and `get` on a wrong type, so the try sits inside the loop:
        // one bad entry costs only itself.
        try {
            list.push_back({e.at("index").get<int>(), e.at("x").get<int>(), e.at("y").get<int>(), e.at("z").get<int>(),
                            e.at("yaw").get<int>()});
        } catch (const std::exception&) {
            ++skipped;
        }
    }
    if (skipped) log::Error("{} saved structures could not be read and are left out", skipped);
    return list;
}

void BuildingSystem::Awake() {
    Core::buildingSystem = this;
    startId_ = EventManager::_OnStartBuilding.Add([this](FastItem item) { OnSpawnBuild(item); });
    positionId_ = EventManager::_OnPositionBuild.Add([this](Vec3 p) { SetPosition(p); });
    breakId_ = EventManager::_OnBreakBuilding.Add([this] { OnBreakBuilding(); });
}

void BuildingSystem::OnDestroy() {
    EventManager::_OnStartBuilding.Remove(startId_);
    EventManager::_OnPositionBuild.Remove(positionId_);
    EventManager::_OnBreakBuilding.Remove(breakId_);
}

void BuildingSystem::OnSpawnBuild(const FastItem& item) {
    // Another slot while previewing replaces the preview instead of leaving it behind.
    if (GameObject* old = currentObject.get()) engine().Destroy(*old);
    currentObject = nullptr;
    currentItem = FastItem::none;
    // The old preview is already gone here, so an empty or non-build item simply ends the preview.
    if (item.IsNone() || item.type != kBuildType) return;
    GameObject* made = createStructure ? createStructure(item, currentPosition, math::EulerDegrees(currentRotatoin)) : nullptr;
    if (!made) {
        log::Error("Building: item {} has no structure", item.index);
        return;
    }
    // Set only once the structure exists; after a failed creation both fields stay empty and
    // OnCompleteBuild does nothing.
    currentItem = item;
    currentObject = made;
}

void BuildingSystem::SetPosition(Vec3 position) {
    // Kept even without a preview, because the next one is created at this position and with the
    // last rotation.
    currentPosition = position;
    if (GameObject* o = currentObject.get()) o->transform().SetPosition(position);
}

void BuildingSystem::RotateObject() {
    currentRotatoin.y += 90;
    // Keeps the yaw at 0, 90, 180 or 270: a turn from 270 gives 360, which becomes 0.
    if (currentRotatoin.y >= 360) currentRotatoin.y = 0;
    if (GameObject* o = currentObject.get()) o->transform().SetRotation(math::EulerDegrees(currentRotatoin));
}

void BuildingSystem::OnBreakBuilding() {
    currentItem = FastItem::none;
    if (GameObject* o = currentObject.get()) engine().Destroy(*o);
    currentObject = nullptr;
}

void BuildingSystem::OnCompleteBuild() {
    // Without a preview (or placed already) there is nothing to place and nothing is taken.
    if (currentItem.IsNone() || !currentObject) return;
    // Copied because the member is cleared before the completion event needs the item.
    const FastItem item = currentItem;
    // The placed structure is let go first: closing the panel later destroys only a preview.
    placed.push_back({item.index, int(currentPosition.x), int(currentPosition.y), int(currentPosition.z),
                      int(currentRotatoin.y)});
    currentObject = nullptr;
    currentItem = FastItem::none;
    EventManager::OnCompliteBuilding(item);
    SaveStructures();
}

void BuildingSystem::SaveStructures() {
    if (!prefs || structuresKey.empty()) return;
    // Writes the whole list each time, replacing the text stored under this map's key.
    prefs->SetString(structuresKey, StructuresToJson(placed));
}

void BuildingSystem::RestoreStructures() {
    if (!prefs || structuresKey.empty() || !createStructure) return;
    // Replaces the list in memory, so restoring twice would not double the saved entries but would
    // create every structure again.
    placed = StructuresFromJson(prefs->GetString(structuresKey));
    // The results are not stored as the current object, so closing the panel cannot destroy them
    // as it does a preview.
    for (const PlacedStructure& s : placed)
        createStructure(FastItem(s.index, kBuildType), Vec3(s.x, s.y, s.z), math::EulerDegrees({0, float(s.yaw), 0}));
}

void BuildingMenu::Awake() {
    completeId_ = EventManager::_OnCompliteBuilding.Add([this](FastItem item) { OnCompliteBuilding(item); });
}

void BuildingMenu::OnDestroy() { EventManager::_OnCompliteBuilding.Remove(completeId_); }

void BuildingMenu::UpdateEquipItem() {
    slots = buildItems ? buildItems() : std::vector<FastItem>{};
    // No slot is current after a reload, so the same slot can be clicked again to place another
    // unit.
    currentSlot = -1;
}

void BuildingMenu::Click(int slot) {
    // The range is checked before the slot is read, as the list may be shorter than the panel's
    // row.
    if (slot < 0 || size_t(slot) >= slots.size() || slots[size_t(slot)].IsNone() || slot == currentSlot) return;
    EventManager::OnStartBuilding(slots[size_t(slot)]);
    currentSlot = slot;
}

void BuildingMenu::ClickZone(const Vec3* hit) {
    // Clamping does not remove NaN, and converting NaN to int is undefined, so such hits are
    // dropped first.
    if (!hit || !std::isfinite(hit->x) || !std::isfinite(hit->z)) return;
    const auto whole = [](float v) { return int(std::clamp(v, -1e6f, 1e6f)); };
    EventManager::OnPositionBuild(Vec3(ConvertPosition(whole(hit->x)), 0, ConvertPosition(whole(hit->z))));
}

int BuildingMenu::ConvertPosition(int value) {
    log::Info("{}", value);
    return value + (value - 2) % 4;
}

void BuildingMenu::OnCompliteBuilding(const FastItem& item) {
    if (takeOne && !takeOne(item)) log::Error("Building: item {} was placed but is not in the inventory", item.index);
    // Runs after the unit is taken, so the reloaded slots can show the reduced stack.
    UpdateEquipItem();
}

}  // namespace hd
