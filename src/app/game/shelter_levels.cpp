#include "app/game/shelter_levels.h"

#include "app/game/shelter_loot.h"
#include "app/game/shelter_ways.h"

#include "core/core.h"
#include "core/event_manager.h"
#include "core/game_manager.h"
#include "core/loading_overlay.h"
#include "core/sound_manager.h"
#include "enemies/asset_bundle_enemy.h"
#include "platform/animation/animation.h"
#include "platform/core/log.h"
#include "platform/resources/resources.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/color_grade.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "player/player_character.h"
#include "shelter/shelter.h"
#include "ui/hud/game_ui.h"
#include "ui/hud/shelter_panels.h"

#include <future>
#include <system_error>

namespace hd::app {
namespace {

using shelter::ProceduralDoor;

// The generator's name for the ground around and above the rooms.
constexpr const char* kGroundFill = "Grounds";
using shelter::ProceduralGenerate;

/// The navigation mesh settings of a shelter floor.
NavMeshBuildSettings ShelterNavigationSettings() {
    // Corridors are a whole 5-unit tile wide, so 0.3-unit cells keep every way through while
    // voxelising a third fewer cells than the default; 64-cell tiles cover about four floor tiles.
    NavMeshBuildSettings settings;
    settings.cellSize = 0.3f;
    settings.tileSize = 64;
    return settings;
}

/// What a shelter floor needs of the running game.
class GameShelterHost final : public shelter::ShelterHost {
public:
    shelter::ShelterNetwork* network() override { return network_; }
    void SetNetwork(shelter::ShelterNetwork* network) { network_ = network; }

    void ShowStatusLoading(std::string_view key) override {
        log::Info("Loading: {}", key);
        LoadingOnScene::ShowStatusLoading(key);
    }
    void SetLoading(bool loading) override { Core::loading = loading; }
    void SetGenerator(ProceduralGenerate* generator) override {
        if (!generator) FinishPlayerPreload();
        current = generator;
        Core::proceduralGenerate = generator;
    }
    /// The player's content is parsed on a worker while the floor is built, so the frame that
    /// spawns the player does not parse it.
    void StartPlayerPreload() {
        if (playerPreload_.valid()) return;
        try {
            playerPreload_ = std::async(std::launch::async, PreloadPlayerCharacter);
        } catch (const std::system_error&) {
            // No thread to spare: the spawn parses it itself.
        }
    }
    void FinishPlayerPreload() {
        if (playerPreload_.valid()) playerPreload_.get();
    }

    Ref<ProceduralGenerate> current;
    std::shared_ptr<const AnimatorController> doorController;
    bool makeEnemies = true;
    void FloorFailed(std::string_view message) override { log::Error("The shelter floor cannot be built: {}", message); }

    int SubscribeSpawnPlayer(std::function<void()> handler) override {
        return EventManager::_OnSpawnPlayer.Add(std::move(handler));
    }
    void UnsubscribeSpawnPlayer(int id) override { EventManager::_OnSpawnPlayer.Remove(id); }
    void RaiseSpawnPlayer() override {
        FinishPlayerPreload();
        EventManager::OnSpawnPlayer();
    }
    void SpawnPlayer(Vec3 position, Quat rotation) override {
        if (GameManager* gm = Core::gameManager.get()) gm->SpawnPlayer(position, rotation);
    }
    const Transform* LocalPlayer() override { return Core::player ? &Core::player->transform() : nullptr; }
    bool SetupStartRoom(GameObject& room, Vec3 center) override {
        AddStartRoomWays(room, center);
        return true;
    }
    void SetupWayDown(GameObject& object) override { AddWayDown(object); }

    void AddMeshCollider(GameObject& object, std::shared_ptr<Mesh> mesh) override {
        if (!mesh || mesh->triangleCount() == 0) return;  // a group that merged to nothing
        // The floor's merged geometry gets its collision trees on a worker over the loading
        // frames; the floor waits for them before the player is spawned.
        auto& collider = object.AddComponent<MeshCollider>();
        collider.buildOnWorker = true;
        collider.SetMesh(std::move(mesh));
        // The ground fill above the shelter is never walked on.
        if (object.name() == kGroundFill) {
            collider.navigationInput = false;
            if (auto* renderer = object.GetComponent<MeshRenderer>()) renderer->navigationInput = false;
        }
    }
    GameObject* AddRoomTrigger(GameObject& room, Vec3 size, Vec3 center) override {
        // The volume has a kinematic body of its own on a child object: on the room object the
        // body would take in the room's floor and walls too, and a moving body made of triangle
        // meshes stops whoever walks on it. Room volumes are on layer 2, which rays ignore.
        GameObject& volume = room.engine().CreateObject("RoomTrigger");
        volume.transform().SetParent(&room.transform(), false);
        volume.SetLayer(2);
        volume.AddComponent<Rigidbody>().SetIsKinematic(true);
        auto& box = volume.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetCenter(center);
        box.SetIsTrigger(true);
        return &volume;
    }
    void SetupDoor(ProceduralDoor& door, Vec3 size) override {
        auto& box = door.gameObject().AddComponent<BoxCollider>();
        box.navigationInput = false;  // the way through stays on the navigation mesh
        box.SetSize({size.x, 3, 0.3f});
        box.SetCenter({0, 1.5f, 0});
        Ref<BoxCollider> collider = &box;
        door.setColliderTrigger = [collider](bool isTrigger) {
            if (collider) collider->SetIsTrigger(isTrigger);
        };
        // The leaf rolls down into the floor when it opens and rises when it closes.
        if (!doorController) {
            auto json = resources::LoadJson("Animators/Door");
            auto parsed = json ? AnimatorController::FromJson(*json, "Animators/Door")
                               : Result<std::shared_ptr<const AnimatorController>>(Error{json.error()});
            if (!parsed) {
                log::Error("The door animation cannot be read: {}", parsed.error());
                return;
            }
            doorController = *parsed;
        }
        auto& animator = door.gameObject().AddComponent<Animator>();
        animator.SetController(doorController);
        Ref<Animator> anim = &animator;
        door.fireTrigger = [anim](std::string_view trigger) {
            if (anim) anim->SetTrigger(trigger);
        };
        door.setAnimationSpeed = [anim](float speed) {
            if (anim) anim->speed = speed;
        };
    }
    GameObject* CreateEnemy(const std::string& name, Vec3 position, Quat rotation, GameObject& parent) override {
        if (!makeEnemies) return nullptr;
        return enemies::CreateEnemy(parent.engine(), name, position, rotation, &parent);
    }
    bool MakesEnemies() const override { return makeEnemies; }
    bool AddRoomToMap(shelter::ProceduralRoom& room) override {
        auto* hud = dynamic_cast<GameUI*>(Core::hud.get());
        if (!hud || !hud->shelter()) return false;
        hud->shelter()->AddRoom(room);
        return true;
    }
    void ShowLoadingProgress(float fraction) override { LoadingOnScene::ShowProgress(fraction); }
    std::shared_ptr<NavMeshBuildOperation> StartNavigation(GameObject& generator) override {
        // The rooms are made: their containers get their contents before anyone opens them.
        FillShelterContainers(generator.engine());
        // The floor's rooms are objects of their own; all their geometry shapes the walkable
        // surface (the player does not exist yet).
        Engine& engine = generator.engine();
        // Colliders give the merged geometry; renderers add the pieces that have none. Door
        // leaves open and close, and the ground fill above the shelter is never walked on.
        for (MeshRenderer* renderer : engine.FindComponents<MeshRenderer>()) {
            GameObject& object = renderer->gameObject();
            renderer->navigationInput = !object.GetComponentInParent<ProceduralDoor>() &&
                                        !object.GetComponent<MeshCollider>() && object.name() != kGroundFill;
        }
        // Built on worker threads; the floor waits for it over the loading frames.
        NavigationSystem& navigation = NavigationSystem::Of(engine);
        return navigation.BuildAsync(navigation.CollectGeometry(), ShelterNavigationSettings(), generator.name());
    }

private:
    shelter::ShelterNetwork* network_ = nullptr;
    std::future<void> playerPreload_;
};

GameShelterHost& Host() {
    static GameShelterHost host;
    return host;
}

}  // namespace

ProceduralGenerate* CurrentShelterFloor() { return Host().current.get(); }

void SetShelterEnemies(bool create) { Host().makeEnemies = create; }

void SetShelterNetwork(shelter::ShelterNetwork* network) { Host().SetNetwork(network); }

GameObject* MakeShelterPiece(Engine& engine, std::string_view name, Vec3 position, Quat rotation) {
    // The floor's generator exists from the moment its level is built; a room object may
    // arrive before the generator has started.
    ProceduralGenerate* floor = engine.FindComponent<ProceduralGenerate>();
    if (!floor || !floor->content) return nullptr;
    for (const shelter::ObjectRoom& entry : floor->catalogue().objectsRoom)
        for (const shelter::Piece* piece : entry.verius)
            if (piece && piece->name == name)
                return &floor->InstantiatePiece(*piece, position, rotation, floor->gameObject());
    return nullptr;
}

RenderSettings ShelterAmbient() {
    return {{0.09f, 0.09f, 0.11f, 1}, {0.07f, 0.07f, 0.08f, 1}, {0.04f, 0.04f, 0.045f, 1}, ColorGradeFor("shelter")};
}

Result<void> RegisterShelterLevels(Engine& engine) {
    auto content = shelter::DefaultShelterContent();
    if (!content) return Error{content.error()};
    for (const auto& [name, floor] : (*content)->floors) {
        const shelter::FloorSettings* settings = &floor;
        std::shared_ptr<const shelter::ShelterContent> shared = *content;
        engine.scenes().Register(name, [shared, settings](Engine& e) {
            GameObject& object = e.CreateObject("ProceduralGenerate");
            auto& generator = object.AddComponent<ProceduralGenerate>();
            generator.content = shared;
            generator.settings = settings;
            generator.host = &Host();
            generator.seed = uint64_t(e.random().Range(1, 1 << 30));
            Host().StartPlayerPreload();
            if (Core::sound) Core::sound->SetAmbient(AmbientKind::shelter);
            if (Renderer* renderer = e.FindSystem<Renderer>()) renderer->settings = ShelterAmbient();
        });
    }
    return Ok();
}

}  // namespace hd::app
