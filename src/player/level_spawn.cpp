/*
 * Creates the local player once per level, guarded by `spawned_`. `Start` spawns at once in a
 * finished level, otherwise the spawn event does it later. `Spawn` picks the place: the saved
 * open-world position, the first point outside a networked room, or this peer's own point within
 * one. The master's remote call enters at `_Spawn` and shares the same guard.
 */
#include "player/level_spawn.h"

#include "core/core.h"
#include "core/event_manager.h"
#include "core/game_manager.h"
#include "core/level_objects.h"
#include "core/player_information_static.h"
#include "platform/core/log.h"
#include "platform/net/net.h"

#include <algorithm>

namespace hd {

void SpawnPlayer::Awake() {
    net::NetworkService* service = engine().FindSystem<net::NetworkService>();
    view_ = service ? service->AddSceneView(gameObject(), net::SceneViewKey(level_objects::kSpawn, 0)) : nullptr;
    if (!view_) return;
    // The master's word for a peer that has not spawned yet; a level still being built spawns
    // its player itself once it is ready.
    view_->RegisterRpc("_Spawn", [this](const net::NetArgs& args, const net::MessageInfo& info) {
        const int32_t* index = net::ArgAt<int32_t>(args, 0);
        net::NetworkService* from = view_ ? view_->service() : nullptr;
        if (!index || args.size() != 1 || !from || info.senderActor != from->masterActor())
            return log::Error("\"_Spawn\" from player {} ignored: only the master sends it, with an index",
                              info.senderActor);
        // While loading the call is dropped, not queued: this peer's own spawn event is still to
        // come.
        if (!Core::loading && !spawned_) _Spawn(*index);
    });
}

void SpawnPlayer::Start() {
    subscription_ = EventManager::_OnSpawnPlayer.Add([this] { Spawn(); });
    if (!Core::loading) Spawn();
}

void SpawnPlayer::OnDestroy() {
    // The callback holds `this`, so it must not outlive the component. An id of 0 means nothing is
    // subscribed.
    if (subscription_) EventManager::_OnSpawnPlayer.Remove(subscription_);
    subscription_ = 0;
}

// All zeros counts as nothing saved, and a height below -1 is refused: (5, 0, 5) is used, (5, -3,
// 5) falls back to a spawn point.
bool SpawnPlayer::UsesWorldPosition(Vec3 saved, bool openWorld) {
    return openWorld && saved.y >= -1 && saved != Vec3(0);
}

void SpawnPlayer::Spawn() {
    PlayerInformationStatic* record = Core::pis.get();
    // Without a record `spawned_` stays false, so a later spawn event can still succeed.
    if (!record || spawned_) return;
    const Vec3 saved = record->playerPositionOnWorld.GetVector3();
    if (UsesWorldPosition(saved, Core::openWorldMap.get() != nullptr)) {
        if (GameManager* gm = Core::gameManager.get()) gm->SpawnPlayer(saved, Quat(1, 0, 0, 0));
        spawned_ = true;
        return;
    }
    const net::NetworkService* service = engine().FindSystem<net::NetworkService>();
    const bool room = service && !service->offlineMode() && service->inRoom();
    if (!room || !networkSpawn) {
        _Spawn(0);
        return;
    }
    _Spawn(LocalIndex());
    if (service->isMasterClient() && view_ && view_->service())
        view_->service()->Rpc(*view_, "_Spawn", net::RpcTarget::Others, {int32_t(0)});
}

// Sorting the actor numbers gives peers with the same player list the same order without any
// messages. With actors 2, 5 and 7, actor 5 has rank 1 and takes point 1. Ranks beyond the list
// wrap round, so with four points rank 4 shares point 0.
int SpawnPlayer::LocalIndex() const {
    const net::NetworkService* service = engine().FindSystem<net::NetworkService>();
    if (!service || pointsSpawn.empty()) return 0;
    std::vector<int> actors;
    for (const net::NetPlayer& p : service->players()) actors.push_back(p.actorNumber);
    std::sort(actors.begin(), actors.end());
    const auto at = std::find(actors.begin(), actors.end(), service->localPlayer().actorNumber);
    const int rank = at == actors.end() ? 0 : int(at - actors.begin());
    return rank % int(pointsSpawn.size());
}

Vec3 SpawnPlayer::Offset(Random& random) const {
    if (!spawnRadius) return Vec3(0);
    const float a = float(random.Range(-2, 2));
    const float b = float(random.Range(-2, 2));
    return {a, 0, b};
}

bool SpawnPlayer::_Spawn(int index) {
    if (spawned_) return false;
    if (index < 0 || index >= int(pointsSpawn.size()) || !pointsSpawn[size_t(index)].point) {
        log::Error("Spawn point {} does not exist ({} points)", index, pointsSpawn.size());
        return false;
    }
    GameManager* gm = Core::gameManager.get();
    if (!gm) return false;
    const Transform& point = pointsSpawn[size_t(index)].point->transform();
    // Set before the player is created, so a spawn call arriving during creation is refused. The
    // failures above leave it false and can be retried.
    spawned_ = true;
    gm->SpawnPlayer(point.position() + Offset(engine().random()), point.rotation());
    return true;
}

}  // namespace hd
