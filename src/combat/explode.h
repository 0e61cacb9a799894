#pragma once
// An explosion: a sphere trigger volume that hurts what it catches for a moment, once.
#include "combat/damage.h"
#include "platform/core/routine.h"

#include <vector>

namespace hd {

class SphereCollider;

class Explode : public Component {
public:
    static constexpr float kWindowSeconds = 0.05f;
    static constexpr float kForce = 500;

    bool isExplode = false;
    float damage = 0;
    KillerRef killer;
    /// Shown on this peer only: a remote copy's explosion hurts nothing here.
    bool harmless = false;

    void Awake() override;
    /// Sets the explosion off; only the first call counts.
    void OnExplode(float damage, KillerRef killer);
    /// While the sphere is on: full damage to what has an IDamage, limbs of bodies flung.
    void OnTriggerEnter(Collider& other) override;
    bool Hurting() const { return hurting_; }

private:
    Routine Window();
    SphereCollider* sphere_ = nullptr;
    bool hurting_ = false;
};

}  // namespace hd
