#include "app/game/world_building.h"

#include "building/building_system.h"
#include "core/core.h"
#include "core/event_manager.h"
#include "core/player_information_static.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "items/item.h"
#include "openworld/procedural_open_world.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/prefs.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_system.h"

namespace hd::app {
namespace {

PlayerInventory* Inventory() {
    PlayerInformationStatic* pis = Core::pis.get();
    return pis ? dynamic_cast<PlayerInventory*>(pis->inventory) : nullptr;
}

GameObject* CreateStructure(GameObject& worldObject, const FastItem& item, Vec3 position, Quat rotation) {
    ProceduralOpenWorld* world = worldObject.GetComponent<ProceduralOpenWorld>();
    const InventoryScript* catalogue = &Catalogue();
    const auto* kind = dynamic_cast<const BuildItem*>(catalogue->GetItem(item));
    if (!world || !world->content || !kind) return nullptr;
    auto piece = world->content->pieces.find(kind->pieceBuild);
    if (piece == world->content->pieces.end()) return nullptr;
    return &InstantiatePiece(worldObject.engine(), piece->second, position, rotation, &worldObject.transform(), true);
}

}  // namespace

void AddWorldBuilding(GameObject& world) {
    auto& system = world.AddComponent<BuildingSystem>();
    system.prefs = &Prefs();
    system.createStructure = [&world](const FastItem& item, Vec3 position, Quat rotation) {
        return CreateStructure(world, item, position, rotation);
    };
    auto& menu = world.AddComponent<BuildingMenu>();
    menu.buildItems = [] {
        std::vector<FastItem> list;
        if (PlayerInventory* inventory = Inventory())
            for (const FastItem& item : inventory->Items())
                if (item.type == int(TypeItem::build)) list.push_back(item);
        return list;
    };
    menu.takeOne = [](const FastItem& item) {
        PlayerInventory* inventory = Inventory();
        const InventoryScript* catalogue = &Catalogue();
        const Item* kind = catalogue->GetItem(item);
        if (!inventory || !kind || inventory->GetCountItem(*kind) < 1) return false;
        inventory->DeleteItem(ItemForRecipe{1, kind});
        return true;
    };
    auto& controls = world.AddComponent<BuildingControls>();
    controls.system = &system;
    controls.menu = &menu;
}

Routine BuildingControls::RestoreWhenReady() {
    co_await Wait::Until([this] {
        auto* world = gameObject().GetComponent<ProceduralOpenWorld>();
        return !world || world->ready();
    });
    const MapSerializable* map = ProceduralOpenWorld::HeldMap();
    if (!map || !system) co_return;
    system->structuresKey = StructuresKey(map->name);
    system->RestoreStructures();
    if (!system->placed.empty()) log::Info("Restored {} structures", system->placed.size());
}

void BuildingControls::Toggle() {
    if (!system || !menu) return;
    open = !open;
    if (open) {
        menu->UpdateEquipItem();
        menu->Click(0);
    } else {
        EventManager::OnBreakBuilding();
    }
}

void BuildingControls::Update() {
    const Input* input = engine().FindSystem<Input>();
    if (!input || !Core::player) return;
    if (input->GetKeyDown(Key::B)) Toggle();
    if (!open) return;
    if (input->GetKeyDown(Key::R)) system->RotateObject();
    if (input->GetKeyDown(Key::Return)) {
        system->OnCompleteBuild();
        menu->UpdateEquipItem();
        menu->Click(0);  // ready for the next one while items are left
    }
    if (input->GetKeyDown(Key::Mouse0) && !ui::UiSystem::Of(engine()).Covers(input->mousePosition())) {
        const Camera* camera = Camera::main(engine());
        PhysicsWorld* physics = engine().FindSystem<PhysicsWorld>();
        if (!camera || !physics) return;
        const Ray ray = camera->ScreenPointToRay(input->mousePosition());
        std::optional<RaycastHit> hit = physics->Raycast(ray.origin, ray.direction);
        // The preview itself is not a place to build on.
        if (hit && hit->collider && system->currentObject && hit->collider->transform().IsChildOf(system->currentObject->transform()))
            hit.reset();
        menu->ClickZone(hit ? &hit->point : nullptr);
    }
}

}  // namespace hd::app
