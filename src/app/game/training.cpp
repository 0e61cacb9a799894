/*
 * Sets up a practice area around the player each time one spawns on a shelter floor. The spawn
 * event only starts a routine. That routine waits for the player, takes his position and heading,
 * then places the dummy ahead, the vent along `right` and the pick-ups behind him and on the side
 * away from the vent. A ray against the walls shortens the distances to the dummy and the vent.
 * `built` rises once a layout has run to its end.
 */
#include "app/game/training.h"

#include "combat/combat_types.h"
#include "combat/damage_particles.h"
#include "combat/training_dummy.h"
#include "core/core.h"
#include "core/event_manager.h"
#include "items/catalogue.h"
#include "items/world_item.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "app/game/shelter_levels.h"

namespace hd::app {
namespace {

/// How far the player can see along `direction` on the floor, up to `want`, keeping clear of walls.
float Reach(Engine& engine, Vec3 from, Vec3 direction, float want) {
    PhysicsWorld* physics = PhysicsWorld::Of(engine);
    if (!physics) return want;
    // The ray starts 1 above the floor and runs 1 past `want`, so a wall just behind the goal
    // counts too. With `want` 5, a hit at 5.5 gives 4.5, a hit at 1.2 gives the minimum of 0.8,
    // and no hit gives 5.
    auto hit = physics->Raycast(from + Vec3(0, 1, 0), direction, want + 1, layers::kDefaultRaycast, QueryTriggers::Ignore);
    return hit ? glm::max(0.8f, glm::min(want, hit->distance - 1.0f)) : want;
}

}  // namespace

void TrainingGround::Awake() {
    current = this;
    Ref<TrainingGround> self = this;
    spawnSubscription_ = EventManager::_OnSpawnPlayer.Add([self] {
        if (self) self->StartRoutine(self->LayOut());
    });
}

void TrainingGround::OnDestroy() {
    EventManager::_OnSpawnPlayer.Remove(spawnSubscription_);
    // Another ground may have become current since, and it must stay so.
    if (current.get() == this) current = nullptr;
}

Routine TrainingGround::LayOut() {
    // The spawn point places the player on this event; the ground goes around him.
    co_await Wait::Until([] { return Core::player.get() != nullptr; });
    co_await Wait::Frame();
    LocalPlayer* player = Core::player.get();
    // The player can be gone again after the extra frame, and away from a shelter floor nothing is
    // placed.
    if (!player || !CurrentShelterFloor()) co_return;
    Engine& e = engine();
    const Vec3 at = player->transform().position();
    Vec3 forward = player->transform().forward();
    forward.y = 0;
    // Looking straight up or down leaves almost no horizontal part, and normalising a zero vector
    // would give NaN.
    forward = glm::length(forward) > 1e-3f ? glm::normalize(forward) : math::Forward;
    const Vec3 right = glm::cross(math::Up, forward) * -1.0f;

    const Vec3 dummyAt = at + forward * Reach(e, at, forward, 5);
    if (TrainingDummy* made = CreateTrainingDummy(e, dummyAt)) {
        dummy = &made->gameObject();
        // Aiming at the dummy's own height turns it to the player without tilting it.
        dummy->transform().LookAt(Vec3(at.x, dummyAt.y, at.z));
    }
    ventSpot = at + right * Reach(e, at, right, 4);
    if (auto made = InstantiateCombat(e, kTrainingVentTemplate, {.position = ventSpot, .rotation = std::nullopt})) vent = *made;
    else log::Error("Training: {}", made.error());

    pickUps.clear();
    const InventoryScript& catalogue = Catalogue();
    struct Gift {
        const char* name;
        int count;
        Vec3 offset;
    } gifts[] = {{"Item.SmallBackpack", 1, -right * 1.5f - forward * 1.2f}, {"Item.Knife", 1, -right * 1.5f}, {"Item.Pistol", 1, -right * 1.5f + forward * 1.2f},
                 {"Item.Bandage", 3, -forward * 1.5f}, {"Item.GrenadeLauncher", 1, -forward * 1.5f - right * 1.2f}};
    for (const Gift& g : gifts) {
        const Item* kind = catalogue.FindByName(g.name);
        if (!kind) {
            log::Error("Training: the catalogue has no {}", g.name);
            continue;
        }
        FastItem item = kind->GetFastItem(e.random());
        item.count = g.count;
        if (kind->Wears()) item.status = kind->StatusCount.max;  // training gear comes new
        pickUps.emplace_back(&CreateWorldItem(e, item, at + g.offset + Vec3(0, 0.5f, 0), Quat(1, 0, 0, 0)));
    }
    ++built;
    log::Info("Training: dummy, vent and {} pick-ups in the start room", pickUps.size());
}

void AddTrainingGround(Engine& engine) {
    GameObject& o = engine.CreateObject("TrainingGround");
    engine.DontDestroyOnLoad(o);
    o.AddComponent<TrainingGround>();
}

}  // namespace hd::app
