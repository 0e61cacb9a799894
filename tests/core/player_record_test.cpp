/*
 * Drives a PlayerInformationStatic record through real engine frames and direct calls, then checks
 * its fields. Time-based rules such as hunger, time alive and temporary invulnerability are
 * reached by running frames, while experience, resets and clamping are called on the record
 * itself. The record finds its player and HUD through the static pointers in Core and the date
 * through TimeManager, so the fixture puts both back to a known state before and after a test.
 */
#include "core/core.h"
#include "core/player_information_static.h"
#include "fake_level_objects.h"

#include <gtest/gtest.h>

namespace hd::test {
namespace {

using namespace std::chrono;

// A record and, when asked, a local player on a headless engine at 60 frames per second.
class PlayerRecordTest : public ::testing::Test {
protected:
    // Core is cleared before pis is set, so pointers left by an earlier test are gone and the new
    // one stays in place.
    PlayerRecordTest() : record(PlayerInformationStatic::Create(engine)) {
        Core::Clear();
        Core::pis = &record;
        TimeManager::Reset();
    }
    // This body runs before the engine member is destroyed, so Core's pointers to its objects are
    // dropped while those objects still exist.
    ~PlayerRecordTest() override {
        Core::Clear();
        TimeManager::Reset();
    }
    // Drain, damage and unbreakable tests need this; without the call Core::player stays unset,
    // which is itself a case under test.
    FakePlayer& AddPlayer() {
        auto& player = engine.CreateObject("Player").AddComponent<FakePlayer>();
        Core::player = &player;
        return player;
    }
    // Steps simulated time without waiting: 10 seconds are 600 frames.
    void RunSeconds(int seconds) {
        for (int i = 0; i < seconds * 60; ++i) engine.Frame();
    }

    // Declared before record because members are initialised in this order and the record is
    // created on the engine.
    Engine engine;
    PlayerInformationStatic& record;
};

TEST_F(PlayerRecordTest, ExperienceNeededPerLevel) {
    // The values fit 190 + 10 * level * level: level 3 gives 280 and level 10 gives 1190.
    const std::pair<int, int> levels[] = {{1, 200}, {2, 230}, {3, 280}, {4, 350}, {10, 1190}};
    for (auto [level, needed] : levels) {
        record.level = level;
        EXPECT_EQ(record.GetScoreNextLevel(), needed) << "level " << level;
    }
}

TEST_F(PlayerRecordTest, OneGainRaisesAtMostOneLevel) {
    FakeHud& hud = engine.CreateObject("HUD").AddComponent<FakeHud>();
    Core::hud = &hud;
    // 500 - 200 leaves 300 at level 2. That already exceeds the 230 needed next, yet the second
    // level waits for another gain.
    record.PlusScore(500);  // past 200 and 200 + 230
    EXPECT_EQ(record.level, 2);
    EXPECT_EQ(record.score, 300);
    EXPECT_EQ(record.ability, 1);
    EXPECT_EQ(record.scoreNextLevel, 230);
    EXPECT_EQ(hud.shownLevel, 2);
    // The extra point makes 301, and 301 - 230 = 71 remains at level 3. countScore keeps the
    // running total of 501, from which level costs are not taken.
    record.PlusScore(1);
    EXPECT_EQ(record.level, 3);
    EXPECT_EQ(record.score, 71);
    EXPECT_EQ(record.countScore, 501);
}

TEST_F(PlayerRecordTest, BoostDoublesExperienceWhileItRuns) {
    // The clock is pinned to noon so that the cases can sit just before, at and after it.
    TimeManager::DataNet = local_days{year{2026} / December / 22} + hours{12};
    struct Case {
        const char* boostTime;
        int boost;
    };
    const Case cases[] = {
        {"", 0},
        {"12/22/2026 13:00:00", 1},
        {"12/22/2026 12:00:00", 0},  // ends exactly now
        {"12/21/2026 23:59:59", 0},
        {"22.12.2026 13:00:00", 0},  // another culture's text does not read
    };
    for (const Case& c : cases) {
        record.boostTime = c.boostTime;
        EXPECT_EQ(record.GetBoost(), c.boost) << c.boostTime;
    }
    // Now plus two hours is stored as text, in the same month-first form that GetBoost reads back.
    record.SetBoostTime(TimeManager::DataNet + hours{2});
    EXPECT_EQ(record.boostTime, "12/22/2026 14:00:00");
    // With the boost active a gain of 10 counts as 20, both towards the level and in the lifetime
    // total.
    record.PlusScore(10);
    EXPECT_EQ(record.score, 20);
    EXPECT_EQ(record.countScore, 20);
}

TEST_F(PlayerRecordTest, HungerAndThirstDrainAndHurtWhenEmpty) {
    struct Case {
        float food, water;
        float foodAfter, waterAfter, healthLost;  // after 10 seconds
    };
    // Each stat drains 0.1 in 10 frames' worth of a tenth of a second, so 1 in 10 seconds. In the
    // last row 0.5 lasts 5 seconds, and the other 5 seconds at 0.2 cost 1 health.
    const Case cases[] = {
        {100, 100, 99, 99, 0},
        {0, 50, 0, 49, 1},      // 0.1 per second
        {0, 0, 0, 0, 2},        // 0.2 per second
        {0.5f, 0.5f, 0, 0, 1},  // empty after 5 s, then 0.2 per second
    };
    FakePlayer& player = AddPlayer();
    for (const Case& c : cases) {
        record.food = c.food;
        record.water = c.water;
        // The cases share one player, so the damage counted in the previous case has to be wiped.
        player.lost = 0;
        RunSeconds(10);
        // The tolerances absorb the rounding of 600 small per-frame steps.
        EXPECT_NEAR(record.food.Value(), c.foodAfter, 0.01) << c.food << "/" << c.water;
        EXPECT_NEAR(record.water.Value(), c.waterAfter, 0.01) << c.food << "/" << c.water;
        EXPECT_NEAR(player.lost, c.healthLost, 0.02) << c.food << "/" << c.water;
    }
}

TEST_F(PlayerRecordTest, NoDrainWithoutALivingPlayerOrForGod) {
    record.food = 50.f;
    RunSeconds(2);  // no player
    EXPECT_FLOAT_EQ(record.food.Value(), 50.f);
    // Time alive goes on counting without a player, although hunger stands still.
    EXPECT_NEAR(record.timeAlive, 2, 0.05);

    FakePlayer& player = AddPlayer();
    player.dead = true;
    RunSeconds(2);
    EXPECT_FLOAT_EQ(record.food.Value(), 50.f);

    player.dead = false;
    record.isGod = true;
    // A low value shows that god mode refills health as well as food, not merely stops the loss.
    record.health = 3;
    RunSeconds(1);
    EXPECT_FLOAT_EQ(record.food.Value(), 100.f);
    EXPECT_FLOAT_EQ(record.health, 100.f);
}

TEST_F(PlayerRecordTest, NewGameAndResetSetTheirOwnFields) {
    record.health = 5;
    record.coins = 40;
    record.level = 7;
    record.countKills = 9;
    record.tutorialCompleted = true;
    record.nickName = "Kept";
    record.indexMap = 2;
    record.inventory->Items().push_back(FastItem(3, 2));
    record.NewGame();
    EXPECT_EQ(record.coins, 0);
    EXPECT_EQ(record.level, 1);
    EXPECT_EQ(record.indexMap, -1);
    EXPECT_EQ(record.countKills, 9);           // counters belong to the life
    EXPECT_TRUE(record.tutorialCompleted);     // the name, items and progress flags stay
    EXPECT_EQ(record.nickName, "Kept");
    EXPECT_EQ(record.inventory->Items().size(), 1u);

    // A maximum other than 100 shows that Reset fills health up to maxHealth and not to a
    // constant.
    record.maxHealth = 120.f;
    record.food = 10.f;
    record.playerPositionOnWorld = BrimVector(5.f, 0.f, 5.f);
    record.Reset();
    EXPECT_FLOAT_EQ(record.health, 120.f);
    EXPECT_FLOAT_EQ(record.food.Value(), 100.f);
    EXPECT_EQ(record.countKills, 0);
    EXPECT_TRUE(record.inventory->Items().empty());
    EXPECT_EQ(record.inventory->Equipment(), std::vector<FastItem>(8, FastItem::none));
    EXPECT_EQ(record.playerPositionOnWorld, BrimVector());
}

TEST_F(PlayerRecordTest, ReadingAndDeltasClamp) {
    FakePlayer& player = AddPlayer();
    record.health = 90;
    record.food = 95.f;
    record.water = 20.f;
    // Health 90 + 30 and food 95 + 30 stop at 100, while water 20 + 30 gives a plain 50. The new
    // health also reaches the player's display.
    record.AddReading(30, 30, 30);
    EXPECT_FLOAT_EQ(record.health, 100.f);
    EXPECT_FLOAT_EQ(record.food.Value(), 100.f);
    EXPECT_FLOAT_EQ(record.water.Value(), 50.f);
    EXPECT_FLOAT_EQ(player.shownHealth, 100.f);
    // These setters take a change, not a new value: water goes from 50 by +500 and stops at 100.
    record.SetHealth(-500);
    record.SetFood(-500);
    record.SetWater(500);
    EXPECT_FLOAT_EQ(record.health, 0.f);
    EXPECT_FLOAT_EQ(record.food.Value(), 0.f);
    EXPECT_FLOAT_EQ(record.water.Value(), 100.f);
}

TEST_F(PlayerRecordTest, StoredAbilityLevelsBeyondTwelveAreIgnored) {
    // Three more entries than there are abilities; the surplus must be dropped without an
    // out-of-range write.
    std::vector<int> levels(15, 3);
    record.SetAbilities(levels);
    for (int level : record.abilities.Levels()) EXPECT_EQ(level, 3);
    EXPECT_FLOAT_EQ(record.maxHealth.Value(), 175.f) << "the health ability re-applies its level";
    // A list shorter than the abilities changes just its own entries, so the third ability keeps
    // level 3.
    record.SetAbilities({1, 2});
    const auto after = record.abilities.Levels();
    EXPECT_EQ(after[0], 1);
    EXPECT_EQ(after[1], 2);
    EXPECT_EQ(after[2], 3);
}

TEST_F(PlayerRecordTest, UnbreakableForAWhile) {
    FakePlayer& player = AddPlayer();
    record.Unbreakable(1);
    EXPECT_TRUE(player.unbreakable);
    // Twice the requested second, so the check does not depend on the exact frame where the effect
    // ends.
    RunSeconds(2);
    EXPECT_FALSE(player.unbreakable);
}

}  // namespace
}  // namespace hd::test
