#pragma once
// The twelve abilities of the player record. Each level is a percentage from an authored
// table; the rest of the game applies them through GetValue.
#include "platform/core/random.h"

#include <memory>
#include <vector>

namespace hd {

class CustomAbility {
public:
    virtual ~CustomAbility() = default;

    /// The authored table every ability starts with: 0, 25, ... 125 percent.
    static std::vector<int> DefaultTable();

    int curent = 0;
    std::vector<int> value = DefaultTable();

    /// Raises the level by one.
    virtual void AddAbility() { ++curent; }
    /// Number of levels.
    virtual int GetLengtn() const { return int(value.size()); }
    /// Re-applies a stored level (after a saved game is loaded).
    virtual void Update() {}

    /// Percentage of the current level; 0 when the level is outside the table.
    int GetProcent() const;
    /// Percentage of the next level; the last level's when there is none.
    int GetNextProcent() const;
    bool AtLastLevel() const { return curent + 1 >= GetLengtn(); }
};

/// What the health ability raises: the record's maximum health (and health, on a raise).
class HealthTarget {
public:
    virtual ~HealthTarget() = default;
    virtual void ApplyMaxHealth(float maxHealth, bool healFully) = 0;
};

/// Maximum health := 100 + percent (hit points here). Raising heals fully.
class HealthUpAbility final : public CustomAbility {
public:
    HealthTarget* target = nullptr;
    void AddAbility() override;
    void Update() override;
};

class ArmorUpAbility final : public CustomAbility {};

/// Clothing wear per hit: v - v / 100 * p.
class ArmorBrokerUpAbility final : public CustomAbility {
public:
    float GetValue(float v) const;
};

/// Walking speed: trunc(speed / 100 * p + speed).
class SpeedUpAbility final : public CustomAbility {
public:
    int GetValue(float speed) const;
};

/// Rolling speed: trunc(rolling / 100 * p + rolling).
class RollingUpAbility final : public CustomAbility {
public:
    int GetValue(float rolling) const;
};

/// Energy cost of a roll: trunc(r - r / 100 * p).
class EnduranceUpAbility final : public CustomAbility {
public:
    int GetValue(float rollingOffset) const;
};

/// Loot-table weights: trunc(w - w / 100 * p).
class ProbilityDropUpAbility final : public CustomAbility {
public:
    int GetValue(float probility) const;
};

/// Chance that using a consumable keeps it: a draw in [0, 100) below p.
class ThriftAbility final : public CustomAbility {
public:
    bool GetValue(Random& random) const;
};

/// Carrying capacity: trunc(weight / 100 * p + weight).
class MaxWeightUpAbility final : public CustomAbility {
public:
    int GetValue(float weight) const;
};

/// Weapon wear per attack: trunc(m - m / 100 * p).
class StatusWeaponDawnAbility final : public CustomAbility {
public:
    int GetValue(float minus) const;
};

/// Damage per hit: trunc(damage / 100 * p + damage).
class DamageUpAbility final : public CustomAbility {
public:
    int GetValue(float damage) const;
};

/// The twelve ability objects in their saved order.
struct Abilities {
    HealthUpAbility healthUpAbility;
    ArmorUpAbility armorUpAbility;
    ArmorBrokerUpAbility armorBrokerUpAbility;
    SpeedUpAbility speedUpAbility;
    RollingUpAbility rollingUpAbility;
    EnduranceUpAbility enduranceUpAbility;
    ProbilityDropUpAbility probilityDropUpAbility;
    ThriftAbility thriftAbility;
    MaxWeightUpAbility weightUpAbility;
    StatusWeaponDawnAbility weaponDawnAbility;
    DamageUpAbility damageRandeUpAbility;
    DamageUpAbility damageMeleeeUpAbility;

    /// The twelve in order (the saved `abilities` array's order).
    std::vector<CustomAbility*> GetAbilities();
    std::vector<int> Levels() const;
    /// Sets each ability's level from `levels` as far as both go, then re-applies it.
    /// Negative levels are read as 0; levels past the table are read as its last level.
    void SetAbilities(const std::vector<int>& levels);
};

/// The abilities of the current player record; neutral (all at level 0) until one is set.
Abilities& PlayerAbilities();
void SetPlayerAbilities(Abilities* abilities);

}  // namespace hd
