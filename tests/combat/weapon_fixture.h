#pragma once
// A stand-in character holding a weapon manager, with the shipped catalogue.
#include "combat/projectiles.h"
#include "combat/weapons.h"
#include "combat_fixture.h"
#include "core/core.h"
#include "core/level_contracts.h"

#include <map>
#include <string>

namespace hd::testing {

class Owner : public LocalPlayer, public IWeaponOwner, public IDamage {
public:
    bool held = false;
    bool attacking = false;
    bool remote = false;
    bool canUse = true;
    // Floats, bools (as 1 or 0) and ints share this one map, so a test compares any of them as a
    // number.
    std::map<std::string, float> params;
    std::vector<std::string> triggers;
    std::vector<FastItem> broken;
    FastItem lastWorn;
    int wornCount = 0;

    bool IsDead() const override { return false; }
    void MinusHealth(float) override {}
    void SetHealth(float) override {}

    bool AttackHeld() const override { return held; }
    bool CanUseWeapon() const override { return canUse; }
    bool InAttack() const override { return attacking; }
    // The flag is changed by the manager's calls and read back through InAttack, so the owner
    // keeps the attack state between frames.
    void EnterAttack() override { attacking = true; }
    void LeaveAttack() override { attacking = false; }
    bool IsRemoteCopy() const override { return remote; }
    KillerRef Attacker() override { return this; }
    void AnimSetFloat(std::string_view k, float v) override { params[std::string(k)] = v; }
    void AnimSetBool(std::string_view k, bool v) override { params[std::string(k)] = v ? 1.f : 0.f; }
    void AnimSetInt(std::string_view k, int v) override { params[std::string(k)] = float(v); }
    void AnimSetTrigget(std::string_view k) override { triggers.emplace_back(k); }
    // Keeps the record after the wear; the count shows whether one shot reported one step or
    // several.
    void WeaponWorn(const FastItem&, const FastItem& updated) override {
        lastWorn = updated;
        ++wornCount;
    }
    void WeaponBroken(const FastItem& item) override { broken.push_back(item); }

    void DamageMessage(float, KillerRef, bool) override {}
    void Killed(int) override {}
    HitSource Source() const override { return remote ? HitSource::remotePlayer : HitSource::localPlayer; }
    bool IsPlayerCharacter() const override { return true; }
};

class WeaponTest : public CombatTest {
protected:
    Owner* owner = nullptr;
    WeaponManager* manager = nullptr;

    void SetUp() override {
        CombatTest::SetUp();
        GameObject& o = engine.CreateObject("Player");
        owner = &o.AddComponent<Owner>();
        manager = &o.AddComponent<WeaponManager>();
        Core::player = owner;
        Frames(1);
    }
    // The owner was published through a global, which must not outlive the test.
    void TearDown() override { Core::Clear(); }

    FastItem Make(const std::string& name, float status) {
        const Item& kind = Kind(name);
        return FastItem(kind.ID, int(kind.GetTypeItem()), 1, status, 7);
    }
    // Counts the bullets alive now, not the shots fired so far: spent bullets drop out once frames
    // run.
    size_t Bullets() { return engine.FindComponents<Bullet>().size(); }
};

}  // namespace hd::testing
