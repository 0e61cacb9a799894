/*
 * Connects the building system to the open world, the player's inventory, the screen and the keys.
 * `AddWorldBuilding` puts the system, the menu and the controls on the world object and gives them
 * callbacks that list build items, use them up and create the structures. From then on
 * `BuildingControls` drives everything: `Toggle` switches the mode, `ShowView` makes the screen,
 * camera and grid match it, and `Update` turns input into calls on the system and the menu. Saved
 * structures come back separately, once the world is ready.
 */
#include "app/game/world_building.h"

#include "building/building_panel.h"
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
#include "platform/render/mesh.h"
#include "player/camera_controll.h"
#include "player/player.h"
#include "platform/ui/ui_system.h"
#include "ui/hud/game_ui.h"

namespace hd::app {
namespace {

// Null before the player's information exists, or when its inventory is not a `PlayerInventory`;
// callers treat both as having no items.
PlayerInventory* Inventory() {
    PlayerInformationStatic* pis = Core::pis.get();
    return pis ? dynamic_cast<PlayerInventory*>(pis->inventory) : nullptr;
}

// Goes from the item to its catalogue kind, from the kind's `pieceBuild` to a piece of the world
// content, and instantiates that piece under the world. Returns null if a link is absent, for
// example when the item is not a `BuildItem` or the content has no piece of that name.
GameObject* CreateStructure(GameObject& worldObject, const FastItem& item, Vec3 position, Quat rotation) {
    ProceduralOpenWorld* world = worldObject.GetComponent<ProceduralOpenWorld>();
    const InventoryScript* catalogue = &Catalogue();
    const auto* kind = dynamic_cast<const BuildItem*>(catalogue->GetItem(item));
    if (!world || !world->content || !kind) return nullptr;
    auto piece = world->content->pieces.find(kind->pieceBuild);
    if (piece == world->content->pieces.end()) return nullptr;
    return &InstantiatePiece(worldObject.engine(), piece->second, position, rotation, &worldObject.transform(), true);
}

constexpr int kGridHalf = 20;    // the grid shows 40 × 40 units around the player
constexpr float kGridStep = 2;   // building positions fall on even units
constexpr float kGridLine = 0.06f;

/// The building grid: thin flat lines every two units, hidden until building starts.
GameObject& CreateBuildingGrid(GameObject& world) {
    // Built on first use and then shared by the grids of later worlds, as is the material below.
    static const auto mesh = [] {
        auto m = std::make_shared<Mesh>();
        m->name = "BuildingGrid";
        std::vector<uint32_t> triangles;
        const auto quad = [&](Vec2 a, Vec2 b) {
            const auto first = uint32_t(m->vertices.size());
            for (Vec2 c : {a, Vec2(b.x, a.y), b, Vec2(a.x, b.y)}) m->vertices.push_back({c.x, 0.04f, c.y});
            // Both triangles are wound the same way, so that the quad's two halves face the same
            // side, upwards.
            triangles.insert(triangles.end(), {first, first + 2, first + 1, first, first + 3, first + 2});
        };
        const float h = float(kGridHalf);
        // `v` runs from -20 to 20 in steps of 2, which gives 21 lines in each direction. Each line
        // is 0.12 wide, `kGridLine` to either side of `v`.
        for (float v = -h; v <= h; v += kGridStep) {
            quad({v - kGridLine, -h}, {v + kGridLine, h});
            quad({-h, v - kGridLine}, {h, v + kGridLine});
        }
        m->subMeshes = {std::move(triangles)};
        m->RecalculateNormals();
        return m;
    }();
    static const auto material = [] {
        auto m = std::make_shared<Material>();
        m->name = "BuildingGrid";
        m->color = {0.95f, 0.95f, 0.8f, 0.6f};
        m->unlit = true;
        m->transparent = true;
        return m;
    }();
    GameObject& grid = world.engine().CreateObject("GridGO");
    grid.transform().SetParent(&world.transform(), false);
    grid.AddComponent<MeshFilter>().mesh = mesh;
    auto& renderer = grid.AddComponent<MeshRenderer>();
    renderer.materials = {material};
    renderer.castShadows = false;
    grid.SetActive(false);
    return grid;
}

CameraControll* PlayerCamera() {
    auto* player = dynamic_cast<Player*>(Core::player.get());
    return player ? player->cameraControll.get() : nullptr;
}

}  // namespace

void AddWorldBuilding(GameObject& world) {
    auto& system = world.AddComponent<BuildingSystem>();
    system.prefs = &Prefs();
    // The callback refers to the world object itself, which is fine as the system that holds it is
    // a component of that object.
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
    // Looks the count up again at the moment of use, since the list from `buildItems` is a copy
    // and may be out of date. False means that nothing was taken.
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
    // The grid is made only if the world component is already on the object, so that one has to be
    // added before this function runs.
    if (auto* procedural = world.GetComponent<ProceduralOpenWorld>()) procedural->GridGO = &CreateBuildingGrid(world);
}

// Defined here and not in the header because `unique_ptr` needs the complete `BuildingPanel` to
// destroy it, and the header only declares that class.
BuildingControls::BuildingControls() = default;
BuildingControls::~BuildingControls() = default;

void BuildingControls::Start() {
    if (system && menu) {
        panel_ = std::make_unique<BuildingPanel>(
            ui::UiSystem::Of(engine()).ui().root(), *menu, *system,
            [](const FastItem& item) {
                const Item* kind = Catalogue().GetItem(item);
                return kind ? kind->Sprite : std::string();
            },
            [this] {
                // The panel can only close the mode this way; the check keeps a late call from
                // opening it again.
                if (open) Toggle();
            });
    }
    // Runs without a panel too, since the restore needs only the system and the map.
    StartRoutine(RestoreWhenReady());
}

void BuildingControls::OnDestroy() {
    if (panel_)
        if (ui::UiSystem* ui = ui::UiSystem::Find(engine())) ui->ui().root().Remove(panel_->root());
    panel_.reset();
}

// Brings everything outside the building system in line with the mode. The panel, HUD, camera and
// grid are each optional, and a missing one is skipped without stopping the others.
void BuildingControls::ShowView(bool building) {
    if (panel_) panel_->Show(building);
    // The building screen covers the HUD: its main panel hides and the player's own controls
    // pause until the screen closes.
    GameUI::pause = building;
    if (ui::UiSystem* ui = ui::UiSystem::Find(engine()))
        if (ui::Widget* hud = ui->ui().root().Find("GameUI/HUD")) hud->visible = !building;
    if (CameraControll* camera = PlayerCamera()) {
        if (building) camera->BuildingCameraState();
        else camera->PlayerCameraState();
    }
    auto* world = gameObject().GetComponent<ProceduralOpenWorld>();
    if (GameObject* grid = world ? world->GridGO.get() : nullptr) grid->SetActive(building);
}

Routine BuildingControls::RestoreWhenReady() {
    // Structures are restored only after the world reports that it is ready. Without a world
    // component the wait ends at once.
    co_await Wait::Until([this] {
        auto* world = gameObject().GetComponent<ProceduralOpenWorld>();
        return !world || world->ready();
    });
    const MapSerializable* map = ProceduralOpenWorld::HeldMap();
    if (!map || !system) co_return;
    // The key selects this map's own saved structures, so it has to be set before the restore
    // reads them.
    system->structuresKey = StructuresKey(map->name);
    system->RestoreStructures();
    if (!system->placed.empty()) log::Info("Restored {} structures", system->placed.size());
}

void BuildingControls::Toggle() {
    // `Update` uses both pointers unchecked while `open` is set, and this return keeps `open`
    // false without them.
    if (!system || !menu) return;
    open = !open;
    if (open) {
        // The item list is refreshed first, so that the click on index 0 picks from what the
        // player holds now.
        menu->UpdateEquipItem();
        menu->Click(0);
    } else {
        EventManager::OnBreakBuilding();
    }
    ShowView(open);
}

void BuildingControls::Update() {
    if (open) {
        if (panel_) panel_->Refresh();
        // The grid follows the player in whole steps, so its lines stay on the building positions.
        auto* world = gameObject().GetComponent<ProceduralOpenWorld>();
        GameObject* grid = world ? world->GridGO.get() : nullptr;
        if (grid && Core::player) {
            const Vec3 p = Core::player->transform().position();
            // Rounds to the nearest multiple of 2: a player at x = 7.3 gives round(3.65) = 4, so
            // the grid sits at 8; at x = 6.9 it sits at 6.
            grid->transform().SetPosition(
                {std::round(p.x / kGridStep) * kGridStep, 0, std::round(p.z / kGridStep) * kGridStep});
        }
    }
    const Input* input = engine().FindSystem<Input>();
    if (!input || !Core::player) return;
    // Another screen (inventory, map, settings) keeps building shut until it closes.
    const GameHud* hud = Core::hud.get();
    // While building is open B closes it whatever the HUD shows; only opening depends on no other
    // screen being up.
    if (input->GetKeyDown(Key::B) && (open || !hud || !hud->IsScreenOpen())) Toggle();
    if (!open) return;
    if (input->GetKeyDown(Key::R)) system->RotateObject();
    if (input->GetKeyDown(Key::Return)) {
        // Completing a build can change the item counts, so the menu reads them again before the
        // first item is selected.
        system->OnCompleteBuild();
        menu->UpdateEquipItem();
        menu->Click(0);  // ready for the next one while items are left
    }
    // A click on the interface belongs to the widget under the mouse and must not also move the
    // preview.
    if (input->GetKeyDown(Key::Mouse0) && !ui::UiSystem::Of(engine()).Covers(input->mousePosition())) {
        const Camera* camera = Camera::main(engine());
        PhysicsWorld* physics = engine().FindSystem<PhysicsWorld>();
        if (!camera || !physics) return;
        const Ray ray = camera->ScreenPointToRay(input->mousePosition());
        std::optional<RaycastHit> hit = physics->Raycast(ray.origin, ray.direction);
        // The preview itself is not a place to build on.
        if (hit && hit->collider && system->currentObject && hit->collider->transform().IsChildOf(system->currentObject->transform()))
            hit.reset();
        // Null tells the menu that the click met no place to build on, either because the ray hit
        // nothing or because it hit the preview.
        menu->ClickZone(hit ? &hit->point : nullptr);
    }
}

}  // namespace hd::app
