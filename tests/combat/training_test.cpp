// The training ground's dummy and steam vent, built from their templates.
#include "combat/combat_types.h"
#include "combat/damage_particles.h"
#include "combat/find_enemy.h"
#include "combat/health_bars.h"
#include "combat/training_dummy.h"
#include "combat_fixture.h"
#include "platform/physics/colliders.h"

namespace hd::testing {
namespace {

// Every test here starts with a ground under it and the combat layers set up, because the tests
// compare the layers of hit parts.
class TrainingTest : public CombatTest {
protected:
    // The base set-up goes first: the ground and the layers are added to what it prepares.
    void SetUp() override {
        CombatTest::SetUp();
        AddGround();
        SetUpCombatLayers(physics);
    }
    // One test publishes bars that live on its own stack, so the global pointer must be cleared
    // before another test can follow it.
    void TearDown() override { SetCurrentHealthBars(nullptr); }
};

// Each hit is cut to whole points by itself: 5.9 takes 5 and 0.99 takes 0, which leaves 95.
// Rounding would leave 93, and summing the fractions first would leave 94.
TEST_F(TrainingTest, ADummyTakesWholePointsCreditsItsKillerOnceAndStandsAgain) {
    TrainingDummy* dummy = CreateTrainingDummy(engine, {0, 0, 3});
    ASSERT_NE(dummy, nullptr);
    auto& killer = engine.CreateObject("Killer").AddComponent<Receiver>();
    Frames(2);
    // A hit on any part's collider reaches the dummy.
    Collider* chest = nullptr;
    for (Collider* c : dummy->gameObject().GetComponentsInChildren<Collider>())
        if (c->gameObject().name() == "Chest") chest = c;
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->gameObject().layer(), combat_layers::kEnemyHitBox);
    IDamage* part = HitReceiverOf(*chest);
    ASSERT_NE(part, nullptr);

    part->DamageMessage(5.9f, &killer, false);
    part->DamageMessage(0.99f, &killer, false);
    EXPECT_EQ(dummy->health, 95) << "only whole points count";
    // Exactly the health that is left, so reaching zero is enough to go down.
    part->DamageMessage(95, &killer, false);
    EXPECT_TRUE(dummy->die);
    EXPECT_FALSE(dummy->IsLivingTarget());
    EXPECT_EQ(chest->gameObject().layer(), combat_layers::kLimpBody);
    part->DamageMessage(50, &killer, false);
    EXPECT_EQ(killer.killedScore, TrainingDummy::kScore) << "a dead dummy is killed once";

    // The six extra frames, a tenth of a second, leave room for the timer to run out and the dummy
    // to be restored.
    Frames(int(TrainingDummy::kStandAgainSeconds * 60) + 6);  // frames of 1/60 s
    EXPECT_FALSE(dummy->die);
    EXPECT_TRUE(dummy->IsLivingTarget());
    EXPECT_EQ(dummy->health, dummy->maxHealth);
    EXPECT_EQ(chest->gameObject().layer(), combat_layers::kEnemyHitBox);
    EXPECT_NEAR(chest->transform().localPosition().y, 1.3f, 1e-4f) << "back on its stand";
}

// The bar has two conditions, being targeted and being alive, and the test drops each in turn
// while the other holds.
TEST_F(TrainingTest, TheDummyHoldsTheEnemyBarOnlyWhileTargetedAndAlive) {
    OtherHealthBar bars;
    SetCurrentHealthBars(&bars);
    TrainingDummy* dummy = CreateTrainingDummy(engine, {0, 0, 3});
    ASSERT_NE(dummy, nullptr);
    Frames(1);
    dummy->ShowTargetBar(true);
    EXPECT_TRUE(bars.enemyBar.active);
    EXPECT_EQ(bars.enemyBar.hp.get(), dummy);
    dummy->DamageMessage(7, {}, false);
    EXPECT_EQ(bars.enemyBar.DamageText(), "-7");
    dummy->ShowTargetBar(false);
    EXPECT_FALSE(bars.enemyBar.active);
    dummy->ShowTargetBar(true);
    dummy->DamageMessage(200, {}, false);
    EXPECT_FALSE(bars.enemyBar.active) << "a downed dummy closes its bar";
    // Asking again while the dummy is down must be refused, not remembered as a shown bar.
    dummy->ShowTargetBar(true);
    EXPECT_FALSE(bars.enemyBar.active) << "and does not show it while down";
}

// The two characters overlap, 0.2 apart with boxes 0.6 wide, so steam falling on one can reach the
// other as well; the "Player" tag is what tells them apart.
TEST_F(TrainingTest, TheVentsSteamHurtsAPlayerStandingBelowAndNobodyElse) {
    auto vent = InstantiateCombat(engine, kTrainingVentTemplate, {.position = Vec3(0), .rotation = std::nullopt});
    ASSERT_TRUE(vent) << vent.error();
    Receiver* player = nullptr;
    Receiver* crate = nullptr;
    GameObject& below = Character({0, 0, 0}, 0, &player);
    below.SetTag("Player");
    below.AddComponent<BoxCollider>().SetSize({0.6f, 3.6f, 0.6f});
    GameObject& beside = Character({0.2f, 0, 0}, 0, &crate);
    beside.AddComponent<BoxCollider>().SetSize({0.6f, 3.6f, 0.6f});
    // Waits two seconds at most and stops at the first hit, so the checks below look at a single
    // puff's damage.
    for (int frame = 0; frame < 120 && player->hits.empty(); ++frame) engine.Frame();
    ASSERT_FALSE(player->hits.empty()) << "the steam never reached the player";
    EXPECT_GE(player->hits.front().damage, 5);
    EXPECT_LE(player->hits.front().damage, 10);
    EXPECT_EQ(player->hits.front().killer, nullptr) << "a hazard of the level";
    EXPECT_TRUE(crate->hits.empty());
}

}  // namespace
}  // namespace hd::testing
