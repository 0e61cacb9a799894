#pragma once
// The seven ordinary kinds of zombies and mutants. Each chooses one of its attacks by distance
// and line of sight and plays it; the animation's events open and close the strike windows and
// end the attack, after which a short recovery makes it chase again.
#include "enemies/enemy.h"

namespace hd {

/// What the kinds share: the attack state and its setter, the common decision step, recovery.
class ZombieKind : public Enemy {
public:
    int typeAttack() const { return _typeAttack; }
    /// Starts the state: 0 chases, an attack stops and fires its trigger. Stored last.
    virtual void SetTypeAttack(int value);
    void Think() override;
    void EndAnimationAttack() override;
    /// Stops every routine of the enemy and, after the kind's wait, chases again.
    virtual void NextMove();
    /// Landing of a leap: the effect, the sound, and damage to the target inside the band.
    void JumpAttack();

    ParticleSettingAttack jumpAttack;

protected:
    /// Animation trigger of attack `value`; null for the ones without (a weapon strike).
    virtual const char* AttackTrigger(int value) const = 0;
    /// Picks the attack for distance `magn` (step 5 of the decision).
    virtual void ChooseAttack(float magn) = 0;
    /// Runs every frame before the decision, even during an attack.
    virtual void BeforeThink() {}
    /// Runs after the choice.
    virtual void AfterChoice(float /*magn*/) {}
    virtual bool dropsTargetByDistance() const { return true; }
    virtual float recoverySeconds() const { return 0.3f; }
};

class SimpleZombie : public ZombieKind {
public:
    void SetTypeAttack(int value) override;

protected:
    const char* AttackTrigger(int) const override { return nullptr; }
    void ChooseAttack(float magn) override;
    void AfterChoice(float magn) override;
};

class TankZombie : public ZombieKind {
protected:
    const char* AttackTrigger(int value) const override { return value == 1 ? "Punch" : nullptr; }
    void ChooseAttack(float magn) override;
};

class SpitterZombie : public ZombieKind {
public:
    void Dead() override;

protected:
    const char* AttackTrigger(int value) const override { return value == 1 ? "Scream" : nullptr; }
    void ChooseAttack(float magn) override;
};

class BoomerZombie : public ZombieKind {
protected:
    const char* AttackTrigger(int value) const override;
    void ChooseAttack(float magn) override;
};

class SpitterBoomerZombie : public ZombieKind {
public:
    AttackSetting screemAttack;

    void Init() override;
    void OnEnable() override;
    void StartAnimationAttack() override;
    void EndAnimationAttack() override;
    void Dead() override;

protected:
    const char* AttackTrigger(int value) const override;
    void ChooseAttack(float magn) override;
};

class TankMutant : public ZombieKind {
public:
    AttackSetting spray;

    void Init() override;

protected:
    const char* AttackTrigger(int value) const override;
    void ChooseAttack(float magn) override;
    void BeforeThink() override { spray.StartAnimationAttack(); }
};

class JumperMutant : public ZombieKind {
public:
    float jumpDistation = 4;
    Vec3 lastPointTarget{0};
    bool moveJump = false;

    void SetTypeAttack(int value) override;
    void SetMoveJump(int value) { moveJump = value == 0; }

protected:
    const char* AttackTrigger(int value) const override { return value == 2 ? "JumpAttack" : nullptr; }
    void ChooseAttack(float magn) override;
    void BeforeThink() override;
    bool dropsTargetByDistance() const override { return false; }
    float recoverySeconds() const override { return 1; }
};

void RegisterEnemyKinds(Registry& registry);

}  // namespace hd
