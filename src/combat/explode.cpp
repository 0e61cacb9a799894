#include "combat/explode.h"

#include "combat/hit_box.h"
#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"

namespace hd {

void Explode::Awake() {
    sphere_ = gameObject().GetComponent<SphereCollider>();
    if (sphere_) {
        sphere_->SetIsTrigger(true);
        sphere_->SetEnabled(false);
    }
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
    if (sphere_) sphere_->SetEnabled(true);
    co_await Wait::Seconds(kWindowSeconds);
    hurting_ = false;
    if (sphere_) sphere_->SetEnabled(false);
}

void Explode::OnTriggerEnter(Collider& other) {
    if (!hurting_) return;
    if (!harmless)
        if (auto* target = HitReceiverOf(other.gameObject())) target->DamageMessage(damage, killer, true);
    if (other.gameObject().GetComponent<HitBox>())
        if (Rigidbody* body = other.attachedRigidbody())
            body->AddExplosionForce(kForce, transform().position(), sphere_ ? sphere_->radius() : 0);
}

}  // namespace hd
