#pragma once
// What a weapon sees of the character that holds it.
#include "combat/damage.h"
#include "core/fast_item.h"

#include <string_view>

namespace hd {

class IWeaponOwner {
public:
    virtual ~IWeaponOwner() = default;
    /// Attack input held this frame; false while the HUD is paused.
    virtual bool AttackHeld() const = 0;
    /// Weapons read input only in the standing and attacking states.
    virtual bool CanUseWeapon() const = 0;
    virtual bool InAttack() const = 0;
    /// Standing → attacking.
    virtual void EnterAttack() = 0;
    /// Attacking → standing.
    virtual void LeaveAttack() = 0;
    /// A copy of another peer's character: it fires what it is shown, but hurts and wears nothing.
    virtual bool IsRemoteCopy() const = 0;
    /// The owner as the killer its hits carry.
    virtual KillerRef Attacker() = 0;

    virtual void AnimSetFloat(std::string_view key, float value) = 0;
    virtual void AnimSetBool(std::string_view key, bool value) = 0;
    virtual void AnimSetInt(std::string_view key, int value) = 0;
    virtual void AnimSetTrigget(std::string_view key) = 0;

    /// The held item's record changed by wear: the inventory entry and the slot follow.
    virtual void WeaponWorn(const FastItem& old, const FastItem& updated) = 0;
    /// The held item broke: it leaves the equipment, which puts the weapon away.
    virtual void WeaponBroken(const FastItem& item) = 0;
};

}  // namespace hd
