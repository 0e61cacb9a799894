#pragma once
// The bosses guarding the last room of a boss floor. Each unlocks its achievement when it dies.
#include "enemies/enemy_kinds.h"
#include "enemies/raiders.h"

#include <functional>

namespace hd {

class Grenade;
class HookWeapon;

/// A zombie boss: punches up close, swipes with a clear line and leaps without one.
class BossZombie : public Enemy {
public:
    enum TypeAttack { none = 0, jump = 1, punch = 2, swiping = 3 };
    ParticleSettingAttack jumpAttack;
    ParticleSettingAttack swimpAttack;
    Vec3 lastPointTarget{0};
    bool moveJump = false;

    int typeAttack() const { return _typeAttack; }
    void SetTypeAttack(int value);
    void Think() override;
    void EndAnimationAttack() override;
    void SetMoveJump(int value);
    void JumpAttack();
    void Swiping();
    void Dead() override;
};

/// A mutant boss: swipes, throws its hook, and spins spitting without a clear line.
class BossMutant : public Enemy {
public:
    enum TypeAttack { none = 0, hook = 1, spitter = 2, swiping = 3 };
    std::function<void()> attackState;
    AttackSetting spitterAttack;
    float timeSpitter = 5;
    float timer = 0;
    Ref<GameObject> hookWeapon;
    AttackSetting spray;

    int typeAttack() const { return _typeAttack; }
    void SetTypeAttack(int value);
    void Init() override;
    void Think() override;
    void EndAnimationAttack() override;
    void ThrowHook();
    void Dead() override;
    /// Stops every routine, then after 0.2 s faces the target again and chases.
    void Recovery();

private:
    float now() const;
};

/// One wave of reinforcements: the enemy templates it brings.
struct Friend {
    std::vector<std::string> friends;
    int Length() const { return int(friends.size()); }
    const std::string& operator[](int i) const { return friends.at(size_t(i)); }
};

struct CallFriends {
    std::vector<Friend> friends;
    int curentWave = 0;
};

/// The raider boss: shoots for a while, spins throwing grenades, and calls reinforcements
/// through the room's exits every half minute.
class BossRaider : public SimpleRaider {
public:
    enum TypeAttack { none = 0, shooting = 1, throwing = 2, callFrieds = 3 };
    AttackSetting handAttack;
    std::function<void()> attackState;
    float timer = 0;
    float timerCalling = 0;
    float timeShooting = 10;
    float timeThrow = 5;
    float timeCalling = 30;
    Ref<Grenade> granadeGO;
    CallFriends waveFriends;
    std::array<float, 2> stopDist{10, 2};
    float speedRotTrhrow = 5;
    /// Enemies brought by the waves, in order (the clear bot and tests read it).
    std::vector<Ref<GameObject>> called;

    int typeAttack() const { return _typeAttack; }
    void SetTypeAttack(int value);
    void Init() override;
    void Think() override;
    void StartAnimationAttack() override { handAttack.StartAnimationAttack(); }
    void EndAnimationAttack() override { handAttack.EndAnimationAttack(); }
    void StartThrowGranads();
    void InstantiateGranade();
    void Throw();
    void EndThrowGranads();
    void EndCalling();
    void Dead() override;

private:
    float now() const;
    void Shooting();
    void Throwing();
    Routine IInstantiate(std::vector<Vec3> points, Ref<GameObject> target);
    RoutineHandle phaseDelay_;
};

void RegisterBosses(Registry& registry);

}  // namespace hd
