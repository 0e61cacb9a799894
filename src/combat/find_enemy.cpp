/*
 * Finds enemies in two ways: by a ray along an aim direction and by a trigger volume that reports
 * to a targets owner. Both turn the collider they meet into the whole character through its
 * HitBox, so callers receive the character and not a limb.
 */
#include "combat/find_enemy.h"

#include "combat/hit_box.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"

namespace hd {
namespace {
GameObject* EnemyOf(Collider& other) {
    if (other.gameObject().layer() != combat_layers::kEnemyHitBox) return nullptr;
    auto* box = other.gameObject().GetComponent<HitBox>();
    return box ? box->root.get() : nullptr;
}
}  // namespace

GameObject* LivingTargetAhead(PhysicsWorld& physics, Vec3 origin, Vec3 reach, const Transform& self) {
    const auto hit = physics.Raycast(origin, reach, kUnlimitedDistance, layers::kDefaultRaycast, QueryTriggers::Ignore);
    if (!hit || !hit->collider) return nullptr;
    Transform& struck = hit->collider->gameObject().transform();
    if (&struck == &self || struck.IsChildOf(self)) return nullptr;
    GameObject* object = &struck.gameObject();
    ILivingTarget* target = nullptr;
    if (HitBox* box = HitBoxOf(*object); box && box->root) {
        object = box->root.get();
        // The reference cached by the hit box saves a component search; the search is the fallback
        // when it is empty.
        target = box->livingRoot ? box->livingRoot.get() : LivingTargetOf(object);
    } else {
        target = LivingTargetOf(object);
    }
    return target && target->IsLivingTarget() ? object : nullptr;
}

void SetUpCombatLayers(PhysicsWorld& physics) {
    // The bullet pair doubles as the mark that set-up has run: it is the first pair set below, so
    // a later call returns here.
    if (physics.GetIgnoreLayerCollision(combat_layers::kBullet, combat_layers::kBullet)) return;
    physics.IgnoreLayerCollision(combat_layers::kBullet, combat_layers::kBullet);
    for (int layer = 0; layer < layers::kCount; ++layer)
        if (layer != combat_layers::kEnemyHitBox) physics.IgnoreLayerCollision(combat_layers::kEnemyFinder, layer);
}

// An owner assigned beforehand is kept. Otherwise the search climbs from this object, and the
// nearest one with a component that implements ITargetsOwner wins.
void FindEnemy::Awake() {
    if (player) return;
    for (Transform* t = &transform(); t && !player; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if ((player = WeakInterface<ITargetsOwner>::Of(c.get()))) break;
}

void FindEnemy::OnTriggerEnter(Collider& other) {
    if (GameObject* enemy = EnemyOf(other); enemy && player) player->AddTarget(*enemy);
}

void FindEnemy::OnTriggerExit(Collider& other) {
    if (GameObject* enemy = EnemyOf(other); enemy && player) player->RemoveTarget(*enemy);
}

}  // namespace hd
