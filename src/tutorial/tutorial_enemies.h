#pragma once
// The tutorial's enemies: the ordinary enemy behaviour without a home point, a leash or any
// networking. They notice the player only once their room's fight is on, but take damage
// before it. The boss's death marks the tutorial as completed.
#include "enemies/enemy_kinds.h"
#include "enemies/enemy_weapons.h"

namespace hd {

class TutorialRoom;

class TutorialEnemy : public ZombieKind {
public:
    Ref<TutorialRoom> room;
    /// The distance band of its attack.
    Count distation{0, 1.6f};

    void Update() override;
    /// The local player becomes the target when the room's fight is on and it is alive
    /// within `minDist`.
    void FindTarget(float minDist);
    bool MayAttack(float magn) const { return magn >= distation.min && magn <= distation.max; }
    void DamageMessage(float damage, KillerRef killer, bool boom) override;
    void Dead() override;

protected:
    const char* AttackTrigger(int) const override { return nullptr; }
};

/// Punches while it keeps running after the player.
class TutorialZombie : public TutorialEnemy {
public:
    enum TypeAttack { none = 0, punch = 1 };
    void SetTypeAttack(int value) override;

protected:
    void ChooseAttack(float magn) override;
};

/// Leaps at the player, or punches when the player is straight ahead.
class TurotialBoss : public TutorialEnemy {
public:
    enum TypeAttack { none = 0, jump = 1, punch = 2 };
    void Dead() override;

protected:
    const char* AttackTrigger(int value) const override;
    void ChooseAttack(float magn) override;
};

/// The tutorial enemies' hand: a light strike.
class TutorialWeapon : public EnemyRangeWeapon {
public:
    TutorialWeapon() { damage = Count{2, 3}; }
};

void RegisterTutorialEnemies(Registry& registry);

}  // namespace hd
