#include "combat/health_bars.h"
#include "combat_fixture.h"

namespace hd::testing {
namespace {

TEST_F(CombatTest, DamageWithinTwoSecondsOfTheFirstHitAddsUpIntoOneNumber) {
    auto& holder = engine.CreateObject("Holder").AddComponent<Receiver>();
    HealthBar bar;
    bar.SetHealthBar("Zombie", &holder, 1.8f, kBarRed);
    bar.ShowDamage(5);
    bar.Update(0.5f);
    bar.ShowDamage(7);
    bar.Update(1.0f);
    bar.ShowDamage(9);
    EXPECT_EQ(bar.DamageText(), "-21");
    bar.Update(0.49f);
    EXPECT_EQ(bar.DamageText(), "-21");
    bar.Update(0.02f);  // 2 s after the first hit
    EXPECT_EQ(bar.DamageText(), "");
}

TEST_F(CombatTest, TheOwnBarsTurnRedAtTwentyAndGreenAboveIt) {
    HPBar touch;
    HPBarPC desktop;
    struct Step {
        float health;
        Color fill;
    } steps[] = {{100, kBarGreen}, {21, kBarGreen}, {20, kBarRed}, {5, kBarRed}, {20.9f, kBarRed}, {21, kBarGreen}};
    for (const Step& s : steps) {
        touch.Update(s.health, 50, 50, 0);
        desktop.Update(s.health, 50, 50, 0);
        EXPECT_EQ(touch.fill, s.fill) << s.health;
        EXPECT_EQ(desktop.fill, s.fill) << s.health;
        EXPECT_EQ(touch.health, int(s.health));
    }
}

TEST_F(CombatTest, TheTouchBarMarksLowFoodAndWaterAndWaitingAbilityPoints) {
    struct Case {
        float food, water;
        int ability;
        bool foodShow, waterShow, abilityShow;
    } cases[] = {{50, 50, 0, false, false, false}, {20.9f, 21, 1, true, false, true}, {21, 3, 0, false, true, false}};
    for (const Case& c : cases) {
        HPBar touch;
        touch.Update(80, c.food, c.water, c.ability);
        EXPECT_EQ(touch.foodShow, c.foodShow) << c.food;
        EXPECT_EQ(touch.waterShow, c.waterShow) << c.water;
        EXPECT_EQ(touch.abilityShow, c.abilityShow) << c.ability;
        HPBarPC desktop;
        desktop.Update(80, c.food, c.water, c.ability);
        EXPECT_EQ(desktop.food, int(c.food)) << "the desktop shows the numbers";
        EXPECT_EQ(desktop.water, int(c.water));
    }
}

TEST_F(CombatTest, FloatingBarsShowOnlyNearTheScreen) {
    struct Case {
        float y;
        bool shown;
    } cases[] = {{-101, false}, {-99, true}, {360, true}, {819, true}, {821, false}};
    auto& holder = engine.CreateObject("Holder").AddComponent<Receiver>();
    OtherHealthBar bars;
    auto bar = bars.AddBar("Mate", &holder, 1.8f, kBarGreen);
    for (const Case& c : cases) {
        bars.Update(0.016f, 720, [&](Vec3) { return std::optional<Vec2>(Vec2(100, c.y)); });
        EXPECT_EQ(bar->active, c.shown) << c.y;
    }
    bars.RemoveBar(bar);
    EXPECT_TRUE(bars.hPBars.empty());
}

TEST_F(CombatTest, OnlyTheHolderOfTheSharedEnemyBarClosesIt) {
    auto& dying = engine.CreateObject("A").AddComponent<Receiver>();
    auto& next = engine.CreateObject("B").AddComponent<Receiver>();
    OtherHealthBar bars;
    bars.UpdateBar("A", &dying, 1.8f, kBarRed);
    bars.UpdateBar("B", &next, 1.8f, kBarRed);
    bars.CloseBar(bars.enemyBar, &dying);
    EXPECT_TRUE(bars.enemyBar.active);
    bars.CloseBar(bars.enemyBar, &next);
    EXPECT_FALSE(bars.enemyBar.active);
}

TEST_F(CombatTest, AMessageShowsForThreeSeconds) {
    MessageBox box;
    box.Show("Knife is broken", "Icons/Knife");
    box.Update(2.9f);
    EXPECT_TRUE(box.shown());
    box.Update(0.2f);
    EXPECT_FALSE(box.shown());
}

}  // namespace
}  // namespace hd::testing
