#pragma once
// Hit boxes route hits on a body part to the character that owns it; the ragdoll helper
// switches a character's body parts between animated and limp.
#include "combat/damage.h"

#include <vector>

namespace hd {

class Animator;
class Rigidbody;

class HitBox final : public Component, public IDamage {
public:
    /// The one part that takes explosion damage, so a blast hurts a character once.
    bool main = false;
    /// The part may be torn off.
    bool smash = false;
    Ref<GameObject> root;
    KillerRef damageRoot;
    /// The character's living-target test, found once (targeting asks it every step).
    WeakInterface<ILivingTarget> livingRoot;

    /// Registers as the colliders' answering component, so a query hit finds it directly.
    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    /// Links this part to `root` and its damage receiver.
    void SetHitBox(GameObject& root);
    void DamageMessage(float damage, KillerRef killer, bool boom) override;
    void Killed(int score) override;
    HitSource Source() const override;
    /// A smashable part with a character joint breaks away at a small force.
    void Smash();
};

/// The object's hit box, or null, found by exact type (cheaper than a cast per component).
HitBox* HitBoxOf(GameObject& object);

/// The damage receiver of a character object: its first IDamage that is not a hit box.
KillerRef DamageReceiverOf(GameObject& object);

class RagdollHelper : public Component {
public:
    static constexpr float kPartMass = 0.5f;

    std::vector<Ref<Rigidbody>> rigidbodies;
    Animator* anim = nullptr;

    void Awake() override;
    /// Limp (true): animation off, parts dynamic on the limp layer; else animated, kinematic,
    /// on the enemy hit-box layer.
    void SetActive(bool active);
    void OnEnableRagdoll() { SetActive(true); }
    void OnDisableRagdoll() { SetActive(false); }
    /// Pushes the first body part.
    void AddForce(Vec3 force);
    void Smash();
    /// Collects every child body except the root's own and gives each a hit box linked to the root.
    void FindRagdolls();
    /// Jointed parts collide, each part weighs kPartMass, then the body is animated again.
    void SettingRigidbody();
};

}  // namespace hd
