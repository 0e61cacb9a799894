#pragma once
// A spray: an enemy weapon whose effect's particles hurt the players they touch, once for every
// particle. The spitter's
// spit and the mutant boss's swipe cloud are made of it.
#include "enemies/enemy.h"

namespace hd {

class DamageParticles;
class ParticleSystem;

class EnemyParticleWeapon : public Component, public IEnemyWeapon {
public:
    int _idWeapon = -1;
    Count damage{5, 10};
    Count typeAnimation{0, 2};
    AudioMix audioMix;
    /// The spray's shape: how fast and how long its particles fly, and how wide it opens.
    float speed = 6;
    float lifetime = 0.6f;
    float coneAngle = 12;
    float rate = 8;

    Enemy* nps() const override { return owner_.get(); }
    Collider* col() const override { return col_; }
    int idWeapon() const override { return _idWeapon; }
    void StartWeapon(Enemy& owner) override;
    void UpdateWeapon() override {}
    void StartAnimation() override;
    void StartAnimationAttack() override;
    void EndAnimationAttack() override;
    void Shoot() override {}
    void AudioAttack() override;
    /// Spraying.
    bool onAttacked() const override { return onAttacked_; }
    /// The spray's effect.
    ParticleSystem* particle() const { return spray_; }

    void Awake() override;
    /// Closes the window when the owner is gone or dead while spraying.
    void Update() override;

private:
    Ref<Enemy> owner_;
    Collider* col_ = nullptr;
    Ref<DamageParticles> hurt_;
    ParticleSystem* spray_ = nullptr;
    bool onAttacked_ = false;
};

void RegisterParticleWeapon(Registry& registry);

}  // namespace hd
