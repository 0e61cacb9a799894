#pragma once
// Enemy weapons: the components through which enemies hurt players. Each opens its strike
// window on the enemy's animation events and hurts only what it touches while open.
#include "enemies/enemy.h"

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

void RegisterEnemyWeapons(Registry& registry);

}  // namespace hd
