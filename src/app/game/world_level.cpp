#include "app/game/world_level.h"

#include "app/game/world_building.h"

#include "core/core.h"
#include "core/game_manager.h"
#include "core/loading_overlay.h"
#include "openworld/day_manager.h"
#include "openworld/procedural_open_world.h"
#include "openworld/world_map.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/render/renderer.h"
#include "player/car_controller.h"

namespace hd::app {
namespace {

/// Stands in for an enemy until the enemy catalogue exists: a marker the world can place,
/// count and hide with its chunk.
GameObject& CreateEnemyStandIn(Engine& engine, const std::string& name, Vec3 position, Quat rotation,
                               GameObject& parent) {
    static const auto mesh = [] {
        auto m = std::make_shared<Mesh>();
        const float w = 0.35f, h = 1.8f;
        m->vertices = {{-w, 0, -w}, {w, 0, -w}, {w, 0, w}, {-w, 0, w}, {-w, h, -w}, {w, h, -w}, {w, h, w}, {-w, h, w}};
        m->subMeshes = {{4, 6, 5, 4, 7, 6, 0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7}};
        m->RecalculateNormals();
        return m;
    }();
    static const auto material = [] {
        auto m = std::make_shared<Material>();
        m->name = "EnemyStandIn";
        m->color = {0.6f, 0.12f, 0.1f, 1};
        return m;
    }();
    GameObject& enemy = engine.CreateObject(name);
    enemy.transform().SetParent(&parent.transform(), false);
    enemy.transform().SetPositionAndRotation(position, rotation);
    enemy.AddComponent<MeshFilter>().mesh = mesh;
    enemy.AddComponent<MeshRenderer>().materials = {material};
    return enemy;
}

class GameWorldHost final : public WorldHost {
public:
    void ShowStatusLoading(std::string_view key) override {
        log::Info("Loading: {}", key);
        LoadingOnScene::ShowStatusLoading(key);
    }
    void SpawnPlayer(Vec3 position, Quat rotation) override {
        if (GameManager* gm = Core::gameManager.get()) gm->SpawnPlayer(position, rotation);
    }
    const Transform* LocalPlayer() override { return Core::player ? &Core::player->transform() : nullptr; }
    GameObject* CreateEnemy(const std::string& name, Vec3 position, Quat rotation, GameObject& parent) override {
        return &CreateEnemyStandIn(parent.engine(), name, position, rotation, parent);
    }
    void CreateCar(Vec3 position, GameObject& parent) override {
        GameObject& car = hd::CreateCar(parent.engine(), position, Quat(1, 0, 0, 0));
        car.transform().SetParent(&parent.transform(), true);
    }
    void EnterShelter(const std::string& level) override {
        if (GameManager* gm = Core::gameManager.get()) gm->MoveToScene(level);
    }
};

GameWorldHost& Host() {
    static GameWorldHost host;
    return host;
}

}  // namespace

ProceduralOpenWorld* CurrentWorld() { return Core::openWorldMap.get(); }

Result<void> RegisterWorldLevel(Engine& engine) {
    auto content = DefaultWorldContent();
    if (!content) return Error{content.error()};
    std::shared_ptr<const WorldContent> shared = *content;
    engine.scenes().Register("OpenWorld", [shared](Engine& e) {
        GameObject& object = e.CreateObject("ProceduralOpenWorld");
        auto& world = object.AddComponent<ProceduralOpenWorld>();
        world.content = shared;
        world.host = &Host();
        world.seed = uint64_t(e.random().Range(1, 1 << 30));
        GameObject& sun = e.CreateObject("Sun");
        sun.transform().SetParent(&object.transform(), false);
        auto& light = sun.AddComponent<DirectionalLight>();
        light.shadowDistance = 70;
        auto& day = object.AddComponent<DayManager>();
        day.Light = &light;
        day.LigthCurve.keys = shared->lightCurve;
        day.prefs = &Prefs();
        if (Renderer* renderer = e.FindSystem<Renderer>()) day.renderSettings = &renderer->settings;
        world.dayManager = &day;
        object.AddComponent<MiniMapWorld>();
        AddWorldBuilding(object);
    });
    return Ok();
}

}  // namespace hd::app
