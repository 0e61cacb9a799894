#pragma once
// The local player's enemy finder: a trigger volume that lists the enemies near the player.
#include "combat/damage.h"

namespace hd {

/// Who keeps the list of enemies near it (the local player's `targets`).
class ITargetsOwner {
public:
    virtual ~ITargetsOwner() = default;
    virtual void AddTarget(GameObject& enemy) = 0;
    virtual void RemoveTarget(GameObject& enemy) = 0;
};

class PhysicsWorld;

/// The living enemy (the character of the hit box) the ray from `origin` along `reach` meets
/// first, or null. `self`'s own colliders are passed over, as are trigger volumes: the ray
/// starts inside the aiming character's capsule.
GameObject* LivingTargetAhead(PhysicsWorld& physics, Vec3 origin, Vec3 reach, const Transform& self);

/// The collision matrix fighting needs: the enemy finder meets only enemy hit boxes and
/// bullets pass through each other. Done once per world (call it while the world is empty).
void SetUpCombatLayers(PhysicsWorld& physics);

class FindEnemy : public Component {
public:
    WeakInterface<ITargetsOwner> player;

    void Awake() override;
    /// A hit box entering adds its character once per hit box; leaving removes it once.
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace hd
