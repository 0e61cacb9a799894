/*
 * Drives InventoryActions, the layer between the player's inventory, other containers and the
 * player's record. Items pass between `inventory` and a crate or a shop, while coins and revival
 * items end up as counts in `record`. The tests check the returned ActionResult together with both
 * ends of the move, since a refused action must leave the two sides as they were. Weights, prices
 * and limits are set on the item kinds inside the tests, so the expected numbers can be worked out
 * on the spot.
 */
#include "item_fixture.h"
#include "items/actions.h"
#include "progression/abilities.h"

namespace hd::testing {
namespace {

class Actions : public ItemTest {
protected:
    InventoryActions actions{inventory, record, engine.random()};
    ObjectInventory& crate = engine.CreateObject("Crate").AddComponent<ObjectInventory>();
    std::shared_ptr<OtherCombineInventory> group = std::make_shared<OtherCombineInventory>();
    void SetUp() override {
        ItemTest::SetUp();
        // The actions take a group of containers rather than a single one, so the crate is wrapped
        // in a group of one. Looking at `crate` afterwards shows what the group did.
        group->AddInventory(crate);
    }
};

// Coins and defibrillators add their counts to the record and take no inventory entry. Only the
// axe becomes an entry and counts as picked. The 0 returned means nothing was left behind.
TEST_F(Actions, TakingCoinsAndRevivalItemsGoesToTheRecord) {
    crate.AddItem(Make("Coin", 40), true);
    crate.AddItem(Make("Defibrillator", 2), true);
    crate.AddItem(Make("Axe"), true);
    EXPECT_EQ(actions.OtherTakeAll(*group), 0);
    EXPECT_EQ(record.coins, 40);
    EXPECT_EQ(record.defibrillators, 2);
    EXPECT_EQ(record.picked, 1);
    ASSERT_EQ(inventory.items.size(), 1u);
    EXPECT_EQ(inventory.items[0].index, Kind("Axe").ID);
    EXPECT_TRUE(crate.items.empty());
}

// With a limit of 2, the sledgehammer at 3 can never fit while the knife at 0.3 does. Taking
// everything skips the heavy entry, goes on to the knife and returns 1 for the entry left.
TEST_F(Actions, TakingOverTheWeightLimitLeavesTheEntry) {
    Kind("Sledgehammer").Weigth = 3;
    Kind("Knife").Weigth = 0.3f;
    inventory.maxWeigth = 2;
    crate.AddItem(Make("Sledgehammer"), true);
    crate.AddItem(Make("Knife"), true);
    EXPECT_EQ(actions.OtherTake(*group, crate.items[0]), ActionResult::Refused);
    EXPECT_EQ(actions.OtherTakeAll(*group), 1);
    EXPECT_EQ(crate.items.size(), 1u);
    EXPECT_EQ(inventory.items.size(), 1u);
}

// An equipped item that is put away also leaves its slot. The backpack is the exception: its own
// allowance is what makes the load legal, so it can be neither put away nor dropped while the rest
// depends on it.
TEST_F(Actions, PutUnequipsAndAnEquippedBackpackIsKeptWhileOverloaded) {
    FastItem jacket = Make("LeatherJacket");
    inventory.AddItem(jacket, true);
    inventory.Set(4, jacket);
    EXPECT_EQ(actions.OtherPut(*group, jacket), ActionResult::Done);
    EXPECT_TRUE(inventory.Get(4).IsNone());
    EXPECT_TRUE(crate.Contains(jacket));

    FastItem backpack = Make("SmallBackpack");
    inventory.AddItem(backpack, true);
    inventory.Set(2, backpack);
    Kind("ScrapMetal").Weigth = 6;
    inventory.AddItem(Make("ScrapMetal"), true);  // load 6.5 > 5
    EXPECT_EQ(actions.OtherPut(*group, backpack), ActionResult::Nothing);
    EXPECT_EQ(actions.Drop(backpack), ActionResult::Nothing);
    EXPECT_EQ(inventory.Get(2), backpack);
}

// The first of two cans leaves one and keeps the window open. The second removes the entry and
// returns Done, and both uses add a reading to the record.
TEST_F(Actions, UsingConsumablesAndTheThriftAbility) {
    Abilities abilities;
    SetPlayerAbilities(&abilities);
    FastItem beans = Make("CannedBeans", 2);
    inventory.AddItem(beans, true);
    EXPECT_EQ(actions.Use(inventory.items[0]), ActionResult::KeptOpen);
    EXPECT_EQ(inventory.items[0].count, 1);
    EXPECT_EQ(actions.Use(inventory.items[0]), ActionResult::Done);
    EXPECT_TRUE(inventory.items.empty());
    EXPECT_EQ(record.readings.size(), 2u);

    // `curent` picks the level out of `value`, so 1 selects 100 %. `abilities` is a local object,
    // which is why the global pointer to it is cleared at the end.
    abilities.thriftAbility.value = {0, 100};
    abilities.thriftAbility.curent = 1;
    inventory.AddItem(Make("Bandage", 1), true);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(actions.Use(inventory.items[0]), ActionResult::KeptOpen);
    EXPECT_EQ(inventory.items[0].count, 1) << "at 100 % the unit is always kept";
    SetPlayerAbilities(nullptr);
}

TEST_F(Actions, EquippingDoesNotConsumeAndBrokenItemsCannotBeUsed) {
    FastItem axe = Make("Axe");
    inventory.AddItem(axe, true);
    EXPECT_EQ(actions.Use(axe), ActionResult::Done);
    EXPECT_EQ(inventory.Get(0), axe);
    EXPECT_EQ(inventory.items.size(), 1u);
    FastItem broken = Make("Pipe");
    broken.status = 0;
    EXPECT_FALSE(actions.CanUse(broken));
    EXPECT_FALSE(actions.CanUse(Make("ScrapMetal")));
    EXPECT_TRUE(actions.CanUse(Make("Bandage")));
}

// Seven units split into 3 that stay and 4 in a new entry with its own identification: half is
// rounded down for the old entry. A single unit cannot be split.
TEST_F(Actions, SplitMakesTwoEntriesAndNeedsRoomForOneMore) {
    inventory.AddItem(Make("Cloth", 7), true);
    EXPECT_EQ(actions.Split(inventory.items[0]), ActionResult::Done);
    ASSERT_EQ(inventory.items.size(), 2u);
    EXPECT_EQ(inventory.items[0].count, 3);
    EXPECT_EQ(inventory.items[1].count, 4);
    EXPECT_NE(inventory.items[0].identification, inventory.items[1].identification);
    EXPECT_EQ(actions.Split(Make("Cloth", 1)), ActionResult::Nothing);

    // At a weight of 1 per cloth, the 7 units already exceed the limit of 2, so the next split is
    // refused and the entry keeps its 4.
    Kind("Cloth").Weigth = 1;
    inventory.maxWeigth = 2;
    EXPECT_EQ(actions.Split(inventory.items[1]), ActionResult::Refused);
    EXPECT_EQ(inventory.items[1].count, 4);
}

// The item appears one unit ahead of the player and one unit up: (2, 0, 3) plus the forward (1, 0,
// 0) plus a height of 1 gives (3, 1, 3). It also leaves its slot.
TEST_F(Actions, DropPutsTheItemInFrontOfThePlayer) {
    FastItem axe = Make("Axe");
    inventory.AddItem(axe, true);
    inventory.Set(0, axe);
    player.position = {2, 0, 3};
    player.forward = {1, 0, 0};
    FastItem spawned;
    Vec3 where{0};
    SetWorldItemSpawner([&](const FastItem& item, Vec3 at, Quat) {
        spawned = item;
        where = at;
    });
    EXPECT_EQ(actions.Drop(axe), ActionResult::Done);
    SetWorldItemSpawner(nullptr);
    EXPECT_EQ(spawned, axe);
    EXPECT_EQ(where, Vec3(3, 1, 3));
    EXPECT_TRUE(inventory.items.empty());
    EXPECT_TRUE(inventory.Get(0).IsNone());
}

TEST_F(Actions, SellPriceFollowsCondition) {
    Item& rifle = Kind("HuntingRifle");
    rifle.Price = 200;
    rifle.StatusCount = {20, 100, false};
    struct Case {
        float status;
        int price;
    };
    // Full condition pays 70 of the price of 200, which is 35 %, and the sum shrinks in step with
    // the status. 99.9 gives 69.93 and pays 69, so the fraction is cut, not rounded.
    for (Case c : {Case{100, 70}, Case{50, 35}, Case{0, 0}, Case{99.9f, 69}}) {
        FastItem item = Make("HuntingRifle");
        item.status = c.status;
        EXPECT_EQ(InventoryActions::SellPrice(item), c.price) << c.status;
    }
}

TEST_F(Actions, BuyingAndSellingMoveCoinsAndUnits) {
    auto& shop = engine.CreateObject("Trader").AddComponent<ShopInventory>();
    shop.generateCoins = false;
    Kind("Bandage").Price = 15;
    FastItem stock = Make("Bandage", 10);
    shop.AddItem(stock, true);
    record.coins = 40;
    // Three bandages at 15 cost 45, more than the 40 held, so nothing moves. Two cost 30, which
    // leaves 10 coins and 8 bandages in the shop.
    EXPECT_EQ(actions.Buy(shop, shop.items[0], 3), ActionResult::Refused) << "45 coins needed";
    EXPECT_EQ(actions.Buy(shop, shop.items[0], 2), ActionResult::Done);
    EXPECT_EQ(record.coins, 10);
    EXPECT_EQ(shop.items[0].count, 8);
    EXPECT_EQ(inventory.items[0].count, 2);

    inventory.AddItem(Make("Cloth", 10), true);
    FastItem cloth = inventory.items[1];
    // The price is for one unit, not for the entry of ten, so selling 3 adds three times this to
    // the 10 coins left.
    const int unit = InventoryActions::SellPrice(cloth);
    EXPECT_EQ(actions.Sell(shop, cloth, 3), ActionResult::Done);
    EXPECT_EQ(inventory.items[1].count, 7);
    EXPECT_EQ(record.coins, 10 + 3 * unit);
    EXPECT_EQ(shop.items.back().count, 3);

    FastItem axe = Make("Axe");
    inventory.AddItem(axe, true);
    inventory.Set(0, axe);
    for (const FastItem& offered : actions.SellableEntries()) EXPECT_NE(offered, axe) << "equipped entries are not offered";
    // The sale itself also turns down an equipped item, so the rule does not rest on the list of
    // offers alone.
    EXPECT_EQ(actions.Sell(shop, axe, 1), ActionResult::Nothing);
}

}  // namespace
}  // namespace hd::testing
