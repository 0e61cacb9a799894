#pragma once
// The player's weapons: the manager on the character, the held weapon model (melee or
// ranged) made from the equipped weapon item, and the two fists that are always there.
// Decision code only sets animation parameters; the attack animation's timed events open and
// close the strike window, fire the shots and finish the reload.
#include "combat/effects.h"
#include "combat/weapon_owner.h"
#include "items/item.h"
#include "platform/physics/physics_types.h"

#include <array>
#include <string>
#include <vector>

namespace hd {

class BoxCollider;
class Rigidbody;

namespace combat {

/// A weapon model in the hand. The item it stands for is kept here rather than on a pick-up
/// holder, so a held weapon is never offered as something to pick up.
class Weapon : public Component {
public:
    static constexpr float kModelScale = 2.540002f;

    Vec3 pos{0};
    Quat rot{1, 0, 0, 0};
    WeaponSetting setting;
    bool clickBtnAttack = false;
    WeakInterface<IWeaponOwner> player;
    bool onAttacked = false;
    Rigidbody* rd = nullptr;
    BoxCollider* col = nullptr;

    const FastItem& item() const { return item_; }

    virtual void StartWeapon(const FastItem& fitem, WeakInterface<IWeaponOwner> owner);
    virtual void UpdateWeapon();
    virtual void Attack() {}
    virtual void Shoot() {}
    virtual std::string GetStatus() const { return ""; }

    void SaveTransform();
    void LoadTransform();
    /// Wear after a strike or shot; at 0 the weapon breaks and leaves the equipment.
    void MinusStatus();
    void StartAnimationAttack();
    void EndAnimationAttack();
    void AudioAttack();
    /// True once wear broke the held item.
    bool broken() const { return broken_; }

protected:
    /// Input, "Shoot" and the standing ↔ attacking switch shared by both kinds.
    void RunInput();
    FastItem item_;
    bool broken_ = false;
    std::vector<Ref<GameObject>> hitThisWindow_;
};

class MeleeWeapon : public Weapon {
public:
    /// Layers the blade hurts.
    LayerMask mask = layers::kAll;

    void StartWeapon(const FastItem& fitem, WeakInterface<IWeaponOwner> owner) override;
    void UpdateWeapon() override;
    void Attack() override;
    /// The blade is a trigger on a kinematic body: what it touches inside the window is hit.
    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;
    void FixedUpdate() override;

private:
    void Hit(GameObject& target);
};

class RangedWeapons : public Weapon {
public:
    Ref<GameObject> pointShot;
    int countAmmo = 0;
    bool isReloading = false;
    /// Killed by this (the owner); where bullets are created.
    LayerMask bulletMask = layers::kAll;

    void StartWeapon(const FastItem& fitem, WeakInterface<IWeaponOwner> owner) override;
    void UpdateWeapon() override;
    void Shoot() override;
    /// The magazine refills, bounded by the durability left.
    void Reload();
    /// The muzzle, or the model itself.
    Vec3 MuzzlePosition() const;
};

class WeaponManager : public Component {
public:
    Ref<Weapon> weaponObj;
    std::array<Ref<MeleeWeapon>, 2> hand;
    Ref<GameObject> point;
    Burst blood = Burst::blood;
    Burst other = Burst::spark;
    WeakInterface<IWeaponOwner> player;

    void Awake() override;
    void Update() override;
    /// Takes the weapon item in hand (none: bare hands).
    void setChoose(const FastItem& fitem);

    bool onAttacked() const;
    void SetOnAttacked(bool value);

    // Animation events of the attack animations.
    void StartAnimationAttack();
    void EndAnimationAttack();
    void Shoot();
    /// End of the reload animation: the held ranged weapon reloads.
    void Reload();

    /// The held weapon as a firearm, or null.
    RangedWeapons* ranged() const;
    /// The held weapon, or the first fist when bare-handed.
    Weapon* active() const;

private:
    void DropHeld();
};

/// Creates the model of weapon kind `kind` under `parent` from its template ("Items/<Name>",
/// authored at 1/kModelScale), with its weapon component. Null (logged) when the template is
/// missing or holds no weapon of the kind's sort.
Weapon* CreateWeaponModel(Engine& engine, const hd::Weapon& kind, Transform& parent);

}  // namespace combat

using combat::MeleeWeapon;
using combat::RangedWeapons;
using combat::WeaponManager;

}  // namespace hd
