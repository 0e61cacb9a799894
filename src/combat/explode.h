#pragma once
// An explosion: for a moment, once, it hurts everything inside its sphere and flings the limbs
// of bodies. The sphere collider gives the reach; what it holds is found by a sphere overlap
// each fixed step of the moment (each collider once), so bodies already inside when it goes
// off are caught as well as those that come in.
#include "combat/damage.h"
#include "platform/core/routine.h"
#include "platform/physics/physics_types.h"

#include <vector>

namespace hd {

class Collider;
class PhysicsWorld;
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
    /// What the blast reaches.
    LayerMask mask = layers::kAll;

    void Awake() override;
    /// Sets the explosion off; only the first call counts.
    void OnExplode(float damage, KillerRef killer);
    void FixedUpdate() override;
    bool Hurting() const { return hurting_; }
    float Radius() const;

private:
    Routine Window();
    /// Full damage to each newly reached receiver; a hit box's body is flung.
    void Sweep();
    SphereCollider* sphere_ = nullptr;
    bool hurting_ = false;
    std::vector<Ref<Collider>> reached_;
};

/// The colliders an explosion at `center` of `radius` reaches, each with its damage receiver
/// (null when it has none): the query the blast makes every step of its moment.
struct BlastReach {
    Collider* collider;
    IDamage* receiver;
};
std::vector<BlastReach> FindBlastReach(PhysicsWorld& physics, Vec3 center, float radius, LayerMask mask);

}  // namespace hd
