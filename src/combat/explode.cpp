/*
 * Deals blast damage and pushes hit-box bodies during one short window. OnExplode stores the
 * damage and killer and starts the Window routine; while that holds hurting_ set, FixedUpdate
 * repeats Sweep. The list reached_ is shared by all sweeps and keeps a collider from being handled
 * twice.
 */
#include "combat/explode.h"

#include "combat/hit_box.h"
#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

#include <algorithm>

namespace hd {

// Colliders without a receiver stay in the result with a null one, so callers must test it.
std::vector<BlastReach> FindBlastReach(PhysicsWorld& physics, Vec3 center, float radius, LayerMask mask) {
    const std::vector<Collider*> found = physics.OverlapSphere(center, radius, mask, QueryTriggers::Ignore);
    std::vector<BlastReach> reach;
    reach.reserve(found.size());  // one allocation, not one per doubling
    for (Collider* c : found)
        if (c) reach.push_back({c, HitReceiverOf(*c)});
    return reach;
}

void Explode::Awake() {
    // The sphere only gives the reach; the overlap query finds what it holds.
    sphere_ = gameObject().GetComponent<SphereCollider>();
    if (sphere_) {
        sphere_->SetIsTrigger(true);
        sphere_->SetEnabled(false);
    }
}

// Uses the largest axis without its sign: a radius of 2 under scale (1, -3, 2) reaches 6.
float Explode::Radius() const {
    if (!sphere_) return 0;
    const Vec3 scale = glm::abs(transform().lossyScale());
    return sphere_->radius() * std::max({scale.x, scale.y, scale.z});
}

void Explode::OnExplode(float amount, KillerRef by) {
    if (isExplode) return;
    isExplode = true;
    damage = amount;
    killer = by;
    StartRoutine(Window());
}

Routine Explode::Window() {
    hurting_ = true;
    // Sweeping at once guarantees one pass even if no fixed step falls within the window.
    Sweep();
    co_await Wait::Seconds(kWindowSeconds);
    hurting_ = false;
}

void Explode::FixedUpdate() {
    if (hurting_) Sweep();
}

void Explode::Sweep() {
    PhysicsWorld* physics = PhysicsWorld::Of(engine());
    if (!physics || !sphere_) return;
    const Vec3 center = sphere_->worldCenter();
    for (const BlastReach& hit : FindBlastReach(*physics, center, Radius(), mask)) {
        Ref<Collider> seen = hit.collider;
        if (std::find(reached_.begin(), reached_.end(), seen) != reached_.end()) continue;
        // Entries are kept per collider, not per character. A character made of many hit boxes is
        // still hurt by its main one only, because HitBox drops blast damage on the others.
        reached_.push_back(seen);
        if (!harmless && hit.receiver) hit.receiver->DamageMessage(damage, killer, true);
        if (HitBoxOf(hit.collider->gameObject()))
            if (Rigidbody* body = hit.collider->attachedRigidbody()) body->AddExplosionForce(kForce, center, Radius());
    }
}

}  // namespace hd
