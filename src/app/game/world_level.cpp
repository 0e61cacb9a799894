/*
 * Builds the open world level and answers the world loader's requests with the running game's own
 * services. Registration loads the content once and shares it between the level builder and a
 * single host object. When the level is made, the builder creates the world, hands it that host,
 * and adds light, day cycle, maps and building. The world then calls the host to spawn the player,
 * enemies, loot, barrels and cars, and to enter shelters. The network is set on the same host
 * separately.
 */
#include "app/game/world_level.h"

#include "app/game/shelter_loot.h"
#include "app/game/world_building.h"
#include "building/barrel.h"
#include "enemies/asset_bundle_enemy.h"

#include "core/core.h"
#include "core/level_objects.h"
#include "core/game_manager.h"
#include "core/loading_overlay.h"
#include "openworld/day_manager.h"
#include "openworld/procedural_open_world.h"
#include "openworld/world_map.h"
#include "platform/core/log.h"
#include "platform/net/net.h"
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

    void ShowStatusLoading(std::string_view key) override {
        log::Info("Loading: {}", key);
        LoadingOnScene::ShowStatusLoading(key);
    }
    void SpawnPlayer(Vec3 position, Quat rotation) override {
        if (GameManager* gm = Core::gameManager.get()) gm->SpawnPlayer(position, rotation);
    }
    // Null until there is a player, and again after he is gone, so the result should be fetched
    // anew and not kept.
    const Transform* LocalPlayer() override { return Core::player ? &Core::player->transform() : nullptr; }
    GameObject* CreateEnemy(const std::string& name, Vec3 position, Quat rotation, GameObject& parent) override {
        return enemies::CreateEnemy(parent.engine(), name, position, rotation, &parent);
    }
    GameObject* CreateLoot(const std::string& name, Vec3 position, Quat rotation, GameObject& parent) override {
        // Without content or a loot box piece there is nothing to instantiate, and the caller gets
        // null.
        if (!content || !content->lootBox) return nullptr;
        GameObject& box = InstantiatePiece(parent.engine(), *content->lootBox, position, rotation, &parent.transform(), true);
        box.SetName(name);
        MakeLootContainer(box, name);
        return &box;
    }
    GameObject* CreateBarrel(Vec3 position, GameObject& parent, int id) override {
        if (!content || !content->barrel) return nullptr;
        GameObject& object = InstantiatePiece(parent.engine(), *content->barrel, position, Quat(1, 0, 0, 0),
                                              &parent.transform(), true);
        ShareBarrel(object.AddComponent<Barrel>(), id);
        return &object;
    }
    /// Every peer builds each barrel with the world; its view among the level's objects
    /// carries "_Explode" to all of them, and the master's removal reaches later joiners.
    static void ShareBarrel(Barrel& barrel, int id) {
        auto* service = barrel.engine().FindSystem<net::NetworkService>();
        net::NetworkView* view =
            service && id >= 0 && id < 65536
                ? service->AddSceneView(barrel.gameObject(), net::SceneViewKey(level_objects::kBarrel, uint32_t(id)))
                : nullptr;
        // Without a network service, or with an id outside 0 to 65535, the barrel gets no view and
        // keeps its own local behaviour.
        if (!view) return;
        // Asked at each explosion and not once at creation, because the player can join or leave a
        // room while the barrel stands.
        const auto inRoom = [view] {
            const net::NetworkService* s = view->service();
            return s && !s->offlineMode() && s->inRoom();
        };
        // In a room this only sends the call; the sender's barrel does not explode here but in the
        // handler below, like the others. Offline or outside a room it explodes directly.
        barrel.sendExplode = [&barrel, view, inRoom] {
            if (inRoom()) view->service()->Rpc(*view, "_Explode", net::RpcTarget::All);
            else barrel._Explode();
        };
        view->RegisterRpc("_Explode", [&barrel, view, inRoom](const net::NetArgs&, const net::MessageInfo&) {
            // Two peers may set off the same barrel at nearly the same time; the second call must
            // not explode it again.
            if (barrel.exploded()) return;
            barrel.decides = false;  // removed here: through the room by the peer that decides
            barrel._Explode();
            // Only the peer that owns the view removes the object through the network; the others
            // destroy just their local copy.
            if (inRoom() && view->isMine()) view->service()->Destroy(*view);
            else barrel.engine().Destroy(barrel.gameObject());
        });
    }
    void CreateCar(Vec3 position, GameObject& parent) override {
        // The `hd::` is needed, because inside this class the plain name finds the member function
        // and hides the free one.
        GameObject& car = hd::CreateCar(parent.engine(), position, Quat(1, 0, 0, 0));
        car.transform().SetParent(&parent.transform(), true);
    }
    void EnterShelter(const std::string& level) override {
        // In a room everyone goes down together once all have asked.
        if (GameManager* gm = Core::gameManager.get()) gm->LoadScene(level);
    }
};

// One host for the whole run, created on first use, so a network set before the level is made is
// still there when the world asks for it.
GameWorldHost& Host() {
    static GameWorldHost host;
    return host;
}

}  // namespace

void SetWorldNetwork(WorldNetwork* network) { Host().network_ = network; }

ProceduralOpenWorld* CurrentWorld() { return Core::openWorldMap.get(); }

Result<void> RegisterWorldLevel(Engine& engine) {
    auto content = DefaultWorldContent();
    // A failure here returns before the level is registered, so "OpenWorld" is never offered
    // without its content.
    if (!content) return Error{content.error()};
    std::shared_ptr<const WorldContent> shared = *content;
    Host().content = shared;
    engine.scenes().Register("OpenWorld", [shared](Engine& e) {
        GameObject& object = e.CreateObject("ProceduralOpenWorld");
        auto& world = object.AddComponent<ProceduralOpenWorld>();
        world.content = shared;
        world.host = &Host();
        // Drawn anew each time the level is made.
        world.seed = uint64_t(e.random().Range(1, 1 << 30));
        GameObject& sun = e.CreateObject("Sun");
        sun.transform().SetParent(&object.transform(), false);
        auto& light = sun.AddComponent<DirectionalLight>();
        light.shadowDistance = 70;
        auto& day = object.AddComponent<DayManager>();
        day.Light = &light;
        day.LigthCurve.keys = shared->lightCurve;
        day.prefs = &Prefs();
        // The day manager gets a pointer to the renderer's own settings, not a copy, so what it
        // changes there applies to the picture directly.
        if (Renderer* renderer = e.FindSystem<Renderer>()) day.renderSettings = &renderer->settings;
        world.dayManager = &day;
        auto& miniMap = object.AddComponent<MiniMapWorld>();
        object.AddComponent<MapMenuWorld>().miniMap = &miniMap;
        // Comes after the world component is added, because it looks that component up to attach
        // the building grid.
        AddWorldBuilding(object);
    });
    return Ok();
}

}  // namespace hd::app
