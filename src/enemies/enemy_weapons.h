#pragma once
// Enemy weapons: the components through which enemies hurt players. Each opens its strike
// window on the enemy's animation events and hurts only what it touches while open.
#include "enemies/enemy.h"
#include "items/item.h"

namespace hd {

/// A hand or claw: a trigger volume that hurts a player it touches during the strike window.
class EnemyRangeWeapon : public Component, public IEnemyWeapon {
public:
    Count damage{5, 10};
    Count typeAnimation{0, 2};
    float speedAttack = 1;
    AudioMix audioMix;
    int _idWeapon = -1;

    Enemy* nps() const override { return owner_.get(); }
    Collider* col() const override { return col_; }
    int idWeapon() const override { return _idWeapon; }
    void StartWeapon(Enemy& owner) override;
    void UpdateWeapon() override;
    void StartAnimation() override;
    void StartAnimationAttack() override;
    void EndAnimationAttack() override;
    void Shoot() override {}
    void AudioAttack() override;
    bool onAttacked() const override { return onAttacked_; }

    void Update() override { UpdateWeapon(); }
    void OnTriggerEnter(Collider& other) override;

private:
    Ref<Enemy> owner_;
    Collider* col_ = nullptr;
    bool onAttacked_ = false;
};

/// A raider's firearm: fires bullets on the "Shoot" event while the raider's "Shoot" is set,
/// and asks for a reload after its last shot of the magazine.
class EnemyDistanceWeapon : public Component, public IEnemyWeapon {
public:
    /// The catalogue firearm it stands for ("Item.Pistol"): its settings and the item it drops.
    std::string item;
    WeaponSetting weaponSetting;
    Ref<GameObject> pointShot;
    int _idWeapon = -1;
    int maxClips = 30;
    int clips = 30;

    Enemy* nps() const override { return owner_.get(); }
    Collider* col() const override { return nullptr; }
    int idWeapon() const override { return _idWeapon; }
    void StartWeapon(Enemy& owner) override;
    void UpdateWeapon() override {}
    void StartAnimation() override;
    void StartAnimationAttack() override {}
    void EndAnimationAttack() override {}
    void Shoot() override;
    void AudioAttack() override;

private:
    Ref<Enemy> owner_;
};

void RegisterEnemyWeapons(Registry& registry);

}  // namespace hd
