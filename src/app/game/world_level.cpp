#include "app/game/world_level.h"

#include "app/game/shelter_loot.h"
#include "app/game/world_building.h"
#include "building/barrel.h"
#include "enemies/asset_bundle_enemy.h"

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

class GameWorldHost final : public WorldHost {
public:
    WorldNetwork* network() override { return network_; }
    WorldNetwork* network_ = nullptr;
    std::shared_ptr<const WorldContent> content;
    std::vector<Ref<Barrel>> barrels_;

    void ShowStatusLoading(std::string_view key) override {
        log::Info("Loading: {}", key);
        LoadingOnScene::ShowStatusLoading(key);
    }
    void SpawnPlayer(Vec3 position, Quat rotation) override {
        if (GameManager* gm = Core::gameManager.get()) gm->SpawnPlayer(position, rotation);
    }
    const Transform* LocalPlayer() override { return Core::player ? &Core::player->transform() : nullptr; }
    GameObject* CreateEnemy(const std::string& name, Vec3 position, Quat rotation, GameObject& parent) override {
        return enemies::CreateEnemy(parent.engine(), name, position, rotation, &parent);
    }
    GameObject* CreateLoot(const std::string& name, Vec3 position, Quat rotation, GameObject& parent) override {
        if (!content || !content->lootBox) return nullptr;
        GameObject& box = InstantiatePiece(parent.engine(), *content->lootBox, position, rotation, &parent.transform(), true);
        box.SetName(name);
        MakeLootContainer(box, name);
        return &box;
    }
    GameObject* CreateBarrel(Vec3 position, GameObject& parent, int id) override {
        if (!content || !content->barrel) return nullptr;
        if (id == 0) barrels_.clear();  // a new world counts from the start
        GameObject& object = InstantiatePiece(parent.engine(), *content->barrel, position, Quat(1, 0, 0, 0),
                                              &parent.transform(), true);
        Barrel& barrel = object.AddComponent<Barrel>();
        // In a room every peer has its own copy of each barrel; a shot one explodes on all of
        // them through "_Explode", each removing its own copy.
        barrel.sendExplode = [this, id] {
            if (network_ && network_->inRoom()) network_->SendExplode(id);
            else ExplodeBarrel(id);
        };
        if (barrels_.size() <= size_t(id)) barrels_.resize(size_t(id) + 1);
        barrels_[size_t(id)] = &barrel;
        return &object;
    }
    void ExplodeBarrel(int id) override {
        if (id < 0 || size_t(id) >= barrels_.size()) return;
        if (Barrel* barrel = barrels_[size_t(id)].get()) barrel->_Explode();
    }
    void CreateCar(Vec3 position, GameObject& parent) override {
        GameObject& car = hd::CreateCar(parent.engine(), position, Quat(1, 0, 0, 0));
        car.transform().SetParent(&parent.transform(), true);
    }
    void EnterShelter(const std::string& level) override {
        // In a room everyone goes down together once all have asked.
        if (GameManager* gm = Core::gameManager.get()) gm->LoadScene(level);
    }
};

GameWorldHost& Host() {
    static GameWorldHost host;
    return host;
}

}  // namespace

void SetWorldNetwork(WorldNetwork* network) { Host().network_ = network; }

ProceduralOpenWorld* CurrentWorld() { return Core::openWorldMap.get(); }

Result<void> RegisterWorldLevel(Engine& engine) {
    auto content = DefaultWorldContent();
    if (!content) return Error{content.error()};
    std::shared_ptr<const WorldContent> shared = *content;
    Host().content = shared;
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
