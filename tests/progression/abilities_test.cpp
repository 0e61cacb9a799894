/*
 * Checks how ability levels turn into game values, without an engine. A level is an index into a
 * table that adds 25 % per step, and GetValue applies that percentage to a base value, raising or
 * lowering it depending on the ability. The health ability works differently: it pushes its result
 * into a HealthTarget. Levels arrive either in bulk through SetAbilities or one at a time through
 * AddAbility.
 */
#include "progression/abilities.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

// Records what the health ability pushes. Health starts at 50, below the maximum, so that a heal
// can be told from a mere change of the maximum.
class Health : public HealthTarget {
public:
    float maxHealth = 100, health = 50;
    void ApplyMaxHealth(float m, bool heal) override {
        maxHealth = m;
        if (heal) health = m;
    }
};

TEST(Abilities, FormulasAtDefaultTable) {
    Abilities a;
    a.speedUpAbility.curent = 1;          // 25 %
    a.enduranceUpAbility.curent = 2;      // 50 %
    a.weightUpAbility.curent = 1;
    a.armorBrokerUpAbility.curent = 4;    // 100 %
    a.damageMeleeeUpAbility.curent = 5;   // 125 %
    // Speed, weight and melee damage grow with the percentage, 5 * 1.25 = 6.25, while endurance
    // and armour broker shrink, 15 * 0.5 = 7.5. Fractions are cut off, not rounded.
    EXPECT_EQ(a.speedUpAbility.GetValue(5), 6);      // trunc(6.25)
    EXPECT_EQ(a.enduranceUpAbility.GetValue(15), 7); // trunc(7.5)
    EXPECT_EQ(a.weightUpAbility.GetValue(5), 6);
    EXPECT_FLOAT_EQ(a.armorBrokerUpAbility.GetValue(3), 0);
    EXPECT_EQ(a.damageMeleeeUpAbility.GetValue(10), 22);  // trunc(22.5)
}

TEST(Abilities, HealthAbilityRaisesMaximumAndHeals) {
    Health record;
    Abilities a;
    a.healthUpAbility.target = &record;
    // The first entry is the health level: level 3 is 75 %, so the maximum becomes 175. Adding one
    // level gives 100 %, or 200, and this time heals.
    a.SetAbilities({3});
    EXPECT_FLOAT_EQ(record.maxHealth, 175);
    EXPECT_FLOAT_EQ(record.health, 50) << "re-applying a stored level does not heal";
    a.healthUpAbility.AddAbility();
    EXPECT_FLOAT_EQ(record.maxHealth, 200);
    EXPECT_FLOAT_EQ(record.health, 200);
    a.healthUpAbility.curent = 5;
    a.healthUpAbility.AddAbility();
    EXPECT_EQ(a.healthUpAbility.curent, 5) << "no raise past the last level";
}

TEST(Abilities, ThriftChance) {
    Abilities a;
    // The seed does not matter, because the chance is 0 % at level 0 and 100 % at level 4.
    Random random(3);
    for (int i = 0; i < 200; ++i) EXPECT_FALSE(a.thriftAbility.GetValue(random));
    a.thriftAbility.curent = 4;  // 100 %
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(a.thriftAbility.GetValue(random));
}

TEST(Abilities, StoredLevelsAreKeptInsideTheTables) {
    Abilities a;
    a.SetAbilities({1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 9, 9});  // extra levels ignored
    EXPECT_EQ(a.Levels(), (std::vector<int>{1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0}));
    // Levels outside the table are moved to its nearest end: -4 becomes 0 and 77 becomes 5.
    a.SetAbilities({-4, 77});
    EXPECT_EQ(a.healthUpAbility.curent, 0);
    EXPECT_EQ(a.armorUpAbility.curent, 5);
    EXPECT_EQ(a.armorUpAbility.GetProcent(), 125);
    // At the last level there is no next entry, so the current percentage is repeated.
    EXPECT_EQ(a.armorUpAbility.GetNextProcent(), 125);
    EXPECT_TRUE(a.armorUpAbility.AtLastLevel());
}

}  // namespace
}  // namespace hd
