/*
 * Runs the guarded points of interest of the open world and the trigger that leads down into the
 * shelter. Setup fills a monument, Start enters it in the world's lists, and OnEnable either
 * queues Init for the end of loading or runs it at once when no guard is left. Init decides from
 * the guard count and timeNext whether to Refresh, and SaveObjects stores both values for the next
 * load. In a network room Init refreshes without consulting them, and the master alone spawns
 * guards.
 */
#include "openworld/monument_object.h"

#include "core/core.h"
#include "core/player_information_static.h"
#include "core/time_manager.h"
#include "openworld/procedural_open_world.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "shelter/room_members.h"

#include <algorithm>
#include <chrono>

namespace hd {
namespace {

bool Online(WorldHost* host) {
    WorldNetwork* net = host ? host->network() : nullptr;
    return net && net->inRoom();
}

}  // namespace

void MonumentObject::Setup(const MonumentKind& kind, WorldHost& host) {
    host_ = &host;
    _textName = kind.textName;
    _sprite = kind.textName;
    _typeOnFog = kind.typeOnFog;
    onceEnemy = kind.onceEnemy;
    enemyes = kind.enemyes;
    PointSpawnEnemy = kind.PointSpawnEnemy;
    countEnemy = kind.countEnemy;
    lootPref = kind.lootPref;
    pointslootSpawn = kind.pointslootSpawn;
    countLoot = kind.countLoot;
}

Vec2 MonumentObject::position() const {
    const Vec3 p = transform().position();
    return {p.x, p.z};
}

void MonumentObject::AddPointOnMap() {
    if (_typeOnFog == TypeOnFog::none) return;
    if (ProceduralOpenWorld* world = Core::openWorldMap.get()) world->AddPointonMap(this);
}

void MonumentObject::Start() {
    ProceduralOpenWorld* world = Core::openWorldMap.get();
    if (!world || registered_) return;
    registered_ = true;
    if (!Online(host_)) {
        // The id is the number of monuments already registered, and GetID joins it to the text
        // name as the key of the saved record. Saved state therefore finds its monument only if
        // the monuments register in the same order on the next load.
        idObject = int(monuments.size());
        monuments.push_back(this);
        PlayerInformationStatic::saveHooks = &MonumentObject::SaveObjects;
    }
    AddPointOnMap();
    // _SetActiveMonument receives an index into this list, so its order has to agree between the
    // players of a room.
    world->monuments.push_back(this);
}

void MonumentObject::OnEnable() {
    ProceduralOpenWorld* world = Core::openWorldMap.get();
    if (!world) return;
    // While the world loads, Init waits for FinishLoading, so Setup has filled the kinds and spots
    // by then. The Ref lets the handler skip a monument destroyed in the meantime.
    if (Core::loading) {
        Ref<MonumentObject> self = this;
        world->AddInitMonument([self] {
            if (MonumentObject* m = self.get()) m->Init();
        });
    } else if (LivingEnemies() == 0) {
        Init();
    }
}

void MonumentObject::OnDestroy() {
    std::erase(monuments, this);
    if (ProceduralOpenWorld* world = Core::openWorldMap.get()) {
        std::erase(world->monuments, this);
        world->CountActiveMonument.erase(this);
        std::erase(world->pointsOnMap, static_cast<IPointOnMap*>(this));
    }
}

void MonumentObject::ForgetWorld(ProceduralOpenWorld&) { monuments.clear(); }

int MonumentObject::LivingEnemies() {
    std::erase_if(enemiesInWorld, [](const Ref<GameObject>& e) { return !e; });
    return int(enemiesInWorld.size());
}

// Only loot is cleared here: OnEnable leads to Init at the start of a world or with an empty guard
// list, so there are no old guards to remove.
void MonumentObject::Refresh() {
    for (Ref<GameObject>& loot : lootsInWorld)
        if (GameObject* o = loot.get()) engine().Destroy(*o);
    lootsInWorld.clear();
    SpawnEnemy();
    SpawnLoot();
}

void MonumentObject::Init() {
    if (Online(host_)) {
        Refresh();
        return;
    }
    // The saved record counts once per world load; later the live state decides, so a cleared
    // monument does not refill on every return before a save.
    if (!savedRead_) {
        savedRead_ = true;
        if (GameState* state = PlayerInformationStatic::gameState.get())
            if (const MonumentsStatic* saved = state->GetSavedMonumentObjet(GetID())) {
                timeNext = ParseDateTime(saved->timeLast).value_or(MinDateTime());
                // Without a saved record lastCountEnemy keeps its initial 1, so a new monument is
                // filled by its first Init.
                lastCountEnemy = saved->countEmeny;
            }
    } else {
        lastCountEnemy = LivingEnemies();
    }
    const DateTime now = TimeManager::DataNet;
    // A one-time monument depends on the count alone: once that is 0 it stays empty, however much
    // time passes.
    if (onceEnemy) {
        if (lastCountEnemy != 0) {
            Refresh();
            timeNext = now + std::chrono::hours(12);
        }
    } else if (timeNext <= now || lastCountEnemy > 0) {
        // Survivors bring back the full guard: a saved count of 2 out of 5 spawns 5 again. With a
        // count of 0 the monument waits for timeNext, 24 hours after the last refresh.
        Refresh();
        timeNext = now + std::chrono::hours(24);
    }
}

void MonumentObject::SpawnEnemy() {
    if (countEnemy <= 0) return;
    if (enemyes.empty() || PointSpawnEnemy.empty()) {
        if (!warnedEmpty_) log::Error("Monument {}: {} enemies asked for, but it has no enemy kinds or spots", GetID(), countEnemy);
        // Shared with SpawnLoot, so a monument logs one such message at most, whichever list is
        // empty.
        warnedEmpty_ = true;
        return;
    }
    WorldNetwork* net = host_ ? host_->network() : nullptr;
    const bool online = net && net->inRoom();
    if (online && !net->isMaster()) return;
    Random& random = engine().random();
    for (int i = 0; i < countEnemy; ++i) {
        const std::string& kind = enemyes[size_t(random.Range(0, int(enemyes.size())))];
        const Vec3 spot = PointSpawnEnemy[size_t(random.Range(0, int(PointSpawnEnemy.size())))];
        const Vec3 at = transform().TransformPoint(spot) + Vec3(random.Range(-4, 4), 0, random.Range(-4, 4));
        const Quat rotation = math::EulerDegrees({0, random.Range(0.f, 360.f), 0});
        GameObject* enemy = online ? net->InstantiateSceneObject("Enemy/" + kind, at, rotation)
                                   : (host_ ? host_->CreateEnemy(kind, at, rotation, gameObject()) : nullptr);
        if (!enemy) continue;
        if (online) enemy->transform().SetParent(&transform(), true);
        // A killed guard stays as a searchable body: its death, not its removal, frees the spot.
        if (auto* guard = enemy->GetComponent<shelter::RoomEnemy>()) {
            Ref<MonumentObject> self = this;
            guard->AddRemoveListener([self](GameObject& dead) {
                if (MonumentObject* m = self.get()) m->RemoveEnemy(dead);
            });
        }
        enemiesInWorld.push_back(enemy);
    }
}

void MonumentObject::SpawnLoot() {
    if (countLoot <= 0) return;
    if (lootPref.empty() || pointslootSpawn.empty()) {
        if (!warnedEmpty_) log::Error("Monument {}: {} loot containers asked for, but it has no loot kinds or spots", GetID(), countLoot);
        warnedEmpty_ = true;
        return;
    }
    Random& random = engine().random();
    // Spots are taken out of this copy as they are used, so no two containers share one. With
    // countLoot 5 and 3 spots the loop ends after 3.
    std::vector<Vec3> free = pointslootSpawn;
    for (int i = 0; i < countLoot && !free.empty(); ++i) {
        const std::string& kind = lootPref[size_t(random.Range(0, int(lootPref.size())))];
        const size_t spot = size_t(random.Range(0, int(free.size())));
        const Vec3 at = transform().TransformPoint(free[spot]);
        free.erase(free.begin() + std::ptrdiff_t(spot));
        const Quat rotation = math::EulerDegrees({0, random.Range(0.f, 360.f), 0});
        if (GameObject* loot = host_ ? host_->CreateLoot(kind, at, rotation, gameObject()) : nullptr)
            lootsInWorld.push_back(loot);
    }
}

void MonumentObject::RemoveEnemy(GameObject& enemy) {
    std::erase_if(enemiesInWorld, [&](const Ref<GameObject>& e) { return !e || e.get() == &enemy; });
}

// Runs as the save hook. The list is filled only in single player and emptied by ForgetWorld, so
// without a running single-player world this stores nothing.
void MonumentObject::SaveObjects() {
    GameState* state = PlayerInformationStatic::gameState.get();
    if (!state) return;
    for (MonumentObject* m : monuments) {
        MonumentsStatic record;
        record.id = m->GetID();
        record.timeLast = FormatShortDate(m->timeNext);
        record.countEmeny = m->LivingEnemies();
        state->AddMonumentStatic(std::move(record));
    }
}

void ShelterEntrance::Setup(ProceduralOpenWorld& world, std::string level) {
    world_ = &world;
    level_ = std::move(level);
}

void ShelterEntrance::OnTriggerEnter(Collider& other) {
    LocalPlayer* player = Core::player.get();
    if (!player || !world_ || !world_->ready()) return;
    if (!other.transform().IsChildOf(player->transform()) && &other.gameObject() != &player->gameObject()) return;
    if (world_->host) world_->host->EnterShelter(level_);
}

}  // namespace hd
