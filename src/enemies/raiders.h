#pragma once
// Raiders: enemies that carry one firearm drawn from their list, keep their distance while
// shooting, stand still to reload and drop the firearm when they die.
#include "enemies/enemy.h"

#include <array>

namespace hd {

class SimpleRaider : public Enemy {
public:
    std::vector<Ref<GameObject>> weapons;
    bool initWeapon = false;

    void Init() override;
    void Think() override;
    void TargetLost() override { AnimSetBool("Shoot", false); }
    void Dead() override;
    /// Stops and plays the firearm's attack.
    void Attack();
    void Shoot() { defoltWeapon.Shoot(); }
    /// Remote call: the firearm the simulating peer drew, so every peer shows the same one.
    void _InitWeapon(int index);

protected:
    /// Draws the firearm this raider carries (once; on a copy it waits for "_InitWeapon");
    /// false when its list is empty.
    bool InitWeapon();
    void CarryWeapon(size_t index);
    /// Walking blend toward `running` (1) or standing (0).
    void Blend(bool running);
    float move = 0;
};

/// A raider that shoots while it closes in and follows without a clear line.
class LowRaider : public SimpleRaider {
public:
    enum class TypeAttack { attack = 0, wait = 1 };
    TypeAttack typeAttack = TypeAttack::attack;
    std::array<float, 2> stopDist{5, 2};

    void Think() override;
    void ReloadGun() override;
    void Reload() override;
    void BackAndShootTarget();
    void FollowTraget();

protected:
    /// With a clear line: shoot (or strike, for the kinds that can).
    virtual void ClearLine(float magn) {
        (void)magn;
        BackAndShootTarget();
    }
};

/// A raider with a melee strike for close range; its window events go to `handAttack`.
class HighRaider : public LowRaider {
public:
    AttackSetting handAttack;

    HighRaider() { stopDist = {10, 2}; }
    void Init() override;
    void StartAnimationAttack() override { handAttack.StartAnimationAttack(); }
    void EndAnimationAttack() override { handAttack.EndAnimationAttack(); }
    void AttackTarget(float magnitude);

protected:
    void ClearLine(float magn) override { AttackTarget(magn); }
};

void RegisterRaiders(Registry& registry);

}  // namespace hd
