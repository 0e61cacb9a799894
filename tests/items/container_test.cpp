/*
 * Covers filling containers with random loot, reaching and opening them, and treating several as
 * one group. Most tests build a crate from a loot table through MakeContainer, then either call
 * GenerateItems directly or let engine.Frame() run the components. The fixture's player stands in
 * for the character: it records which containers are near and holds the callback of a timed use,
 * which a test runs by hand. Abilities and screens are installed through global setters, and the
 * tests that set them clear them again.
 */
#include "item_fixture.h"
#include "items/container.h"
#include "items/loot.h"
#include "progression/abilities.h"

namespace hd::testing {
namespace {

class Containers : public ItemTest {
protected:
    // Coins are switched off so that item counts in the tests come from the table alone. The table
    // is taken by value and moved into the crate's own config, so a caller can pass the same
    // vector to several crates.
    ObjectInventory& MakeContainer(std::vector<FastItemGenerate> table, BaseInventory::Count draws, Vec3 at = Vec3(0)) {
        GameObject& o = engine.CreateObject("Crate");
        o.transform().SetPosition(at);
        auto& config = o.AddComponent<FastItemGenerateConfig>();
        config.items = std::move(table);
        auto& crate = o.AddComponent<ObjectInventory>();
        crate.count = draws;
        crate.generateCoins = false;
        return crate;
    }
};

// The table allows two draws of Cloth while the crate makes at least three. The first two add an
// entry and bring the counter from 2 to 0; whatever is drawn later finds nothing and must add
// nothing.
TEST_F(Containers, DrawCountersRunOutAndLaterDrawsAddNothing) {
    auto& crate = MakeContainer({{&Kind("Cloth"), 2, 5, 100}}, {3, 4});
    // Without this the two Cloth draws could stack into one entry and the size of 2 would not
    // hold.
    crate.combine = false;
    crate.GenerateItems();
    ASSERT_EQ(crate.items.size(), 2u);
    for (const FastItem& e : crate.items) {
        EXPECT_GE(e.count, 1);
        EXPECT_LT(e.count, 5);
    }
    EXPECT_TRUE(crate.initGenerate);
    EXPECT_EQ(crate.itemConfig[0].maxCountOnSpawn, 0);
}

// The table has a single Axe draw. Were the counter shared, the first crate would take it and the
// second would stay empty.
TEST_F(Containers, EachContainerHasItsOwnCounters) {
    std::vector<FastItemGenerate> table{{&Kind("Axe"), 1, 1, 100}};
    auto& a = MakeContainer(table, {1, 2});
    auto& b = MakeContainer(table, {1, 2});
    a.GenerateItems();
    b.GenerateItems();
    EXPECT_EQ(a.items.size(), 1u);
    EXPECT_EQ(b.items.size(), 1u) << "the first container's draw must not use up the second's table";
}

// Neither entry can be drawn, for different reasons: the Axe has draws left but weight 0, the Pipe
// has weight 100 but no draws left. The total weight is therefore 0, and drawing from it must end
// quietly.
TEST_F(Containers, ZeroWeightTableYieldsNothingAndNeverFails) {
    auto& crate = MakeContainer({{&Kind("Axe"), 5, 1, 0}, {&Kind("Pipe"), 0, 1, 100}}, {3, 4});
    crate.GenerateItems();
    EXPECT_TRUE(crate.items.empty());
    EXPECT_EQ(crate.GetSum(), 0);
}

TEST_F(Containers, FirstEntryWinsTiesAsTheDrawRuleSays) {
    // Two entries of weight 50: the first is drawn with chance 51/100.
    std::vector<FastItemGenerate> table{{&Kind("Axe"), 100000, 1, 50}, {&Kind("Pipe"), 100000, 1, 50}};
    int first = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i)
        if (DrawLoot(table, engine.random()).index == Kind("Axe").ID) ++first;
    // For 20000 draws the standard deviation of the share is about 0.0035, so a tolerance of 0.02
    // is more than five of them and chance failures are very rare.
    EXPECT_NEAR(double(first) / draws, 0.51, 0.02);
}

// At 50 % the weights 100 and 31 become 50 and 15; the half left over from 15.5 is dropped, giving
// 65 in total.
TEST_F(Containers, LootAbilityLowersWeights) {
    Abilities abilities;
    SetPlayerAbilities(&abilities);
    abilities.probilityDropUpAbility.curent = 2;  // 50 %
    std::vector<FastItemGenerate> table{{&Kind("Axe"), 1, 1, 100}, {&Kind("Pipe"), 1, 1, 31}};
    EXPECT_EQ(GetSum(table), 50 + 15);
    // The global pointer refers to a local object, so it must be cleared before the test returns.
    SetPlayerAbilities(nullptr);
}

// With no table and no draws, the only entry is the coin stack. Generating 30 times on the same
// crate must still leave one entry below 100, which shows that a new run replaces the old coins;
// adding up would give at least 900. The range is 30 to 99.
TEST_F(Containers, CoinsAreAddedInTheirRange) {
    auto& crate = MakeContainer({}, {0, 1});
    crate.generateCoins = true;
    for (int i = 0; i < 30; ++i) {
        crate.GenerateItems();
        ASSERT_EQ(crate.items.size(), 1u);
        EXPECT_EQ(crate.items[0].index, InventoryScript::kCoinIndex);
        EXPECT_GE(crate.items[0].count, 30);
        EXPECT_LT(crate.items[0].count, 100);
    }
}

TEST_F(Containers, GeneratesOnCreationOnlyWhenAsked) {
    auto& lazy = MakeContainer({{&Kind("Axe"), 1, 1, 100}}, {1, 2});
    auto& eager = MakeContainer({{&Kind("Axe"), 1, 1, 100}}, {1, 2});
    eager.randomGenerate = true;
    // Components get their chance to generate loot during the frame; nothing was generated by
    // MakeContainer itself.
    engine.Frame();
    EXPECT_FALSE(lazy.initGenerate);
    EXPECT_EQ(eager.items.size(), 1u);
}

TEST_F(Containers, ReachRegistersWithThePlayer) {
    auto& crate = MakeContainer({}, {0, 1}, {2, 0, 0});
    player.position = {0, 0, 0};
    engine.Frame();
    EXPECT_TRUE(player.IsNear(crate));
    player.position = {10, 0, 0};
    engine.Frame();
    EXPECT_FALSE(player.IsNear(crate));
    // The player returns into reach first, so that the later departure is caused by the crate
    // being hidden and not by distance.
    player.position = {0, 0, 0};
    engine.Frame();
    crate.visible = false;
    engine.Frame();
    EXPECT_FALSE(player.IsNear(crate)) << "an invisible container leaves unless it is in use";
}

// Use() on a busy player leaves no pending callback. On a free player it stores one with the
// crate's waiting time, and loot still does not exist until that callback runs. No frame is run
// here, so randomGenerate has not filled the crate beforehand.
TEST_F(Containers, OpeningWaitsForTheTimedUseAndRespectsABusyPlayer) {
    auto& crate = MakeContainer({{&Kind("Axe"), 1, 1, 100}}, {1, 2});
    crate.randomGenerate = true;
    crate.timeWaitOpen = 1.5f;
    player.busy = true;
    crate.Use();
    EXPECT_FALSE(player.pendingUse);
    player.busy = false;
    crate.Use();
    ASSERT_TRUE(player.pendingUse);
    EXPECT_FLOAT_EQ(player.pendingSeconds, 1.5f);
    EXPECT_FALSE(crate.initGenerate);
    player.pendingUse();
    EXPECT_TRUE(crate.initGenerate) << "opening generates loot not generated yet";
}

// One member lends the group its name; with two the name is empty and the waiting times add up, 1
// + 2 = 3. The item list is that of the current members, so taking b out leaves nothing, since a
// is empty.
TEST_F(Containers, GroupOfContainersActsAsOne) {
    auto& a = MakeContainer({}, {0, 1});
    auto& b = MakeContainer({}, {0, 1});
    a.nameShow = "Crate";
    a.timeWaitOpen = 1;
    b.timeWaitOpen = 2;
    b.AddItem(Make("Axe"), true);
    auto group = std::make_shared<OtherCombineInventory>();
    group->AddInventory(a);
    EXPECT_EQ(group->nameShow(), "Crate");
    group->AddInventory(b);
    EXPECT_EQ(group->nameShow(), "");
    EXPECT_FLOAT_EQ(group->timeWaitOpen(), 3);
    EXPECT_EQ(group->items().size(), 1u);
    // The first crate now has a limit of 1 and the hammer weighs 3, so a must refuse it and b,
    // which already holds the axe, ends with two entries.
    a.maxWeigth = 1;
    Kind("Sledgehammer").Weigth = 3;
    EXPECT_TRUE(group->AddItem(Make("Sledgehammer")));
    EXPECT_EQ(b.items.size(), 2u) << "offered to the next container when the first refuses";
    group->RemoveInventory(b);
    EXPECT_EQ(group->items().size(), 0u);
}

TEST_F(Containers, AGroupOpensAfterItsTimedUseThoughTheOneWhoChoseItLetItGo) {
    struct Screens final : InventoryScreens {
        size_t shown = 0;
        void ShowContainer(std::shared_ptr<OtherCombineInventory> group) override { shown = group->inventories.size(); }
        void ShowShop(ShopInventory&) override {}
        void ShowCrafting() override {}
    } screens;
    SetInventoryScreens(&screens);
    auto& crate = MakeContainer({}, {0, 1});
    {
        // The test's only shared_ptr ends with this block. The pending callback has to share
        // ownership of the group, or it would run on a destroyed object.
        auto group = std::make_shared<OtherCombineInventory>();
        group->AddInventory(crate);
        group->Use();
    }  // the HUD picks its group afresh every frame
    ASSERT_TRUE(player.pendingUse);
    player.pendingUse();
    EXPECT_EQ(screens.shown, 1u);
    SetInventoryScreens(nullptr);
}

TEST_F(Containers, LootTablesReadFromContentNameCatalogueItems) {
    auto table = LootTable::Load("Loot/Crate", catalogue);
    ASSERT_TRUE(table) << table.error();
    EXPECT_FALSE(table->items.empty());
    // The only row names an item the catalogue does not have. The error has to give the table's
    // name and the row, counted from 0.
    nlohmann::ordered_json bad = {{"items", {{{"item", "Item.Nothing"}}}}};
    auto broken = LootTable::FromJson(bad, "Loot/Bad", catalogue);
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find("Loot/Bad: entry 0"), std::string::npos) << broken.error();
}

}  // namespace
}  // namespace hd::testing
