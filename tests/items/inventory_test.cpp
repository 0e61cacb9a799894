/*
 * Covers the player's inventory: the item list with stacking, weight and drop notices, and the
 * equipment positions with the summaries built from them. Positions 0 and 1 hold weapons, 2 to 6
 * clothes and 7 the quick item; position 2 is the backpack and sets the carrying capacity. Set
 * changes a position and tells an EquipmentListener, if there is one. Equipped records are also
 * entries of the item list in normal use, so changes to an entry have to reach its position.
 */
#include "item_fixture.h"
#include "progression/abilities.h"

namespace hd::testing {
namespace {

using Inventory = ItemTest;

// An entry is stacked only if its kind has Combine set, or combineAll is on, and the caller also
// passes true. Bandages 2 and 3 become one entry of 5, while the two axes stay apart.
TEST_F(Inventory, StackingKindsJoinTheFirstEntryOthersAppend) {
    ASSERT_TRUE(Kind("Bandage").Combine);
    ASSERT_FALSE(Kind("Axe").Combine);
    EXPECT_TRUE(inventory.AddItem(Make("Bandage", 2), true));
    EXPECT_TRUE(inventory.AddItem(Make("Bandage", 3), true));
    EXPECT_TRUE(inventory.AddItem(Make("Axe"), true));
    EXPECT_TRUE(inventory.AddItem(Make("Axe"), true));
    ASSERT_EQ(inventory.items.size(), 3u);
    EXPECT_EQ(inventory.items[0].count, 5);
    EXPECT_TRUE(inventory.AddItem(Make("Bandage"), false)) << "without combine it appends";
    EXPECT_EQ(inventory.items.size(), 4u);
    inventory.combineAll = true;
    inventory.AddItem(Make("Axe", 1), true);
    EXPECT_EQ(inventory.items.size(), 4u) << "combineAll stacks every kind";
}

// An entry weighs its kind's weight once, whatever its count: ten ScrapMetal weigh 9.5. Nails
// would bring 10.1 and are refused, while Cloth brings exactly 10 and fits, so the limit itself is
// allowed. A limit of 0 means no limit.
TEST_F(Inventory, WeightLimitCountsEntriesNotUnits) {
    Kind("ScrapMetal").Weigth = 9.5f;
    Kind("Cloth").Weigth = 0.5f;
    Kind("Nails").Weigth = 0.6f;
    inventory.maxWeigth = 10;
    ASSERT_TRUE(inventory.AddItem(Make("ScrapMetal", 10), true));
    EXPECT_FLOAT_EQ(inventory.Weigth(), 9.5f);
    EXPECT_FALSE(inventory.AddItem(Make("Nails"), true));
    EXPECT_TRUE(inventory.AddItem(Make("Cloth"), true));
    EXPECT_FALSE(inventory.AddItem(Make("ScrapMetal"), true)) << "refused even when it would only stack";
    EXPECT_EQ(inventory.items[0].count, 10);
    inventory.maxWeigth = 0;
    EXPECT_TRUE(inventory.AddItem(Make("Sledgehammer"), true)) << "no limit";
}

// The empty record is refused, and so is index 500, which has no kind in the catalogue; the latter
// must leave its number in the log.
TEST_F(Inventory, EmptyAndUnknownItemsAreRefused) {
    log::Capture capture;
    EXPECT_FALSE(inventory.AddItem(FastItem::none, true));
    EXPECT_FALSE(inventory.AddItem(FastItem(500, 1, 1, 100, 3), true));
    EXPECT_TRUE(capture.Contains("500"));
    EXPECT_TRUE(inventory.items.empty());
}

TEST_F(Inventory, StoredCopiesDoNotFollowTheCallersRecord) {
    FastItem mine = Make("Bandage", 2);
    inventory.AddItem(mine, true);
    mine.count = 99;
    EXPECT_EQ(inventory.items[0].count, 2);
}

TEST_F(Inventory, DeleteTellsSubscribersAndRemovesOnlyEqualEntries) {
    // Two axes made alike still compare as different records. That is what lets DeleteItem take
    // out b and leave a.
    FastItem a = Make("Axe"), b = Make("Axe");
    inventory.AddItem(a, true);
    inventory.AddItem(b, true);
    std::vector<FastItem> told;
    int id = inventory.SubscribeDropItem([&](const FastItem& f) { told.push_back(f); });
    EXPECT_TRUE(inventory.DeleteItem(b));
    // A second removal finds no equal entry and returns false; the single record in told shows
    // that it sends no notice either.
    EXPECT_FALSE(inventory.DeleteItem(b));
    ASSERT_EQ(inventory.items.size(), 1u);
    EXPECT_EQ(inventory.items[0], a);
    EXPECT_EQ(told, std::vector<FastItem>{b});
    inventory.UnsubscribeDropItem(id);
    inventory.DeleteItem(a);
    EXPECT_EQ(told.size(), 1u);
}

// Stacks are used up from the front and vanish at 0. With 3 and 4 and a need of 5, the first goes
// entirely, 2 come off the second, and 2 remain.
TEST_F(Inventory, RecipeIngredientsComeFromTheFirstStacksFirst) {
    struct Case {
        std::vector<int> stacks;
        int consume;
        std::vector<int> left;
    };
    const Case cases[] = {
        {{3, 4}, 5, {2}},
        {{5}, 5, {}},
        {{7}, 5, {2}},
        {{2, 2, 2}, 4, {2}},
    };
    for (const Case& c : cases) {
        inventory.Reset();
        // Stacking is off, or the counts would merge into one entry and the order could not be
        // seen.
        for (int n : c.stacks) inventory.AddItem(Make("Cloth", n), false);
        inventory.DeleteItem(ItemForRecipe{c.consume, &Kind("Cloth")});
        std::vector<int> left;
        for (const FastItem& e : inventory.items) left.push_back(e.count);
        EXPECT_EQ(left, c.left) << c.consume;
    }
}

// Each entry is announced as dropped, and the capacity returns to its default. The vector copied
// beforehand must keep its two records.
TEST_F(Inventory, ResetAnnouncesEveryEntryAndKeepsTheOldList) {
    inventory.AddItem(Make("Axe"), true);
    inventory.AddItem(Make("Bandage"), true);
    std::vector<FastItem> kept = inventory.items;
    int told = 0;
    inventory.SubscribeDropItem([&](const FastItem&) { ++told; });
    inventory.Reset();
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(inventory.items.empty());
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_EQ(inventory.maxWeigth, inventory.defoltWeight());
}

// Writes each notice down as text, so a test can compare content and order in one go. An empty
// record shows as index -1.
class Listener : public EquipmentListener {
public:
    std::vector<std::string> calls;
    void ChangeWeapon(const FastItem& w) override { calls.push_back("weapon " + std::to_string(w.index)); }
    void ChangeClothes(int slot, const FastItem& c) override {
        calls.push_back("clothes " + std::to_string(slot) + " " + std::to_string(c.index));
    }
    void SetQuickSlot(const FastItem& i) override { calls.push_back("quick " + std::to_string(i.index)); }
};

// The slot told for clothes is the position minus 2, so boots in position 6 arrive as slot 4. Of
// the two weapon positions, only the one in hand is announced; the Pipe in position 1 is first
// heard of when SwitchCurentWeapon brings it into hand.
TEST_F(Inventory, EquippingTellsTheCharacter) {
    Listener listener;
    inventory.listener = &listener;
    FastItem axe = Make("Axe"), pipe = Make("Pipe"), boots = Make("WorkBoots"), beans = Make("CannedBeans");
    inventory.Set(0, axe);
    inventory.Set(1, pipe);  // not in hand: the character is not told
    inventory.Set(6, boots);
    inventory.Set(7, beans);
    inventory.Set(6, FastItem::none);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"weapon " + std::to_string(axe.index),
                                                        "clothes 4 " + std::to_string(boots.index),
                                                        "quick " + std::to_string(beans.index), "clothes 4 -1"}));
    listener.calls.clear();
    inventory.Set(0, FastItem::none);
    inventory.SwitchCurentWeapon();
    EXPECT_EQ(inventory.curentWeapon, 1);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"weapon -1", "weapon " + std::to_string(pipe.index)}));
    inventory.SwitchCurentWeapon();
    EXPECT_EQ(listener.calls.back(), "weapon -1") << "an empty position puts bare hands in hand";
    // The listener is a local object and the inventory belongs to the fixture, which outlives it,
    // so the pointer is cleared.
    inventory.listener = nullptr;
}

/// Records what the equipment position held when the character was told.
class OrderListener : public EquipmentListener {
public:
    PlayerInventory* inventory = nullptr;
    std::vector<FastItem> heldWhenTold;
    // Looks only at position 0, so it is meant for tests that leave curentWeapon at 0.
    void ChangeWeapon(const FastItem&) override { heldWhenTold.push_back(inventory->Get(0)); }
    void ChangeClothes(int slot, const FastItem&) override { heldWhenTold.push_back(inventory->Get(slot + 2)); }
    void SetQuickSlot(const FastItem&) override { heldWhenTold.push_back(inventory->Get(7)); }
};

// When a position is emptied the listener can still read the old record there; when it is filled
// it already finds the new one. A listener that looks up the outgoing item depends on this order.
TEST_F(Inventory, AnEmptiedPositionTellsBeforeItClearsAndAFilledOneAfterItStores) {
    OrderListener listener;
    listener.inventory = &inventory;
    FastItem axe = Make("Axe"), boots = Make("WorkBoots"), beans = Make("CannedBeans");
    inventory.Set(0, axe);  // no character yet: only stored
    inventory.Set(6, boots);
    inventory.Set(7, beans);
    inventory.listener = &listener;
    // Steps come in pairs, emptying a position and filling it again, so each emptying starts from
    // a filled position. The held value is what the listener must have read during the call.
    struct Step {
        int position;
        FastItem value;
        FastItem held;
    } steps[] = {{0, FastItem::none, axe}, {0, axe, axe},     {6, FastItem::none, boots},
                 {6, boots, boots},        {7, FastItem::none, beans}, {7, beans, beans}};
    for (const Step& s : steps) {
        listener.heldWhenTold.clear();
        inventory.Set(s.position, s.value);
        ASSERT_EQ(listener.heldWhenTold.size(), 1u) << s.position;
        EXPECT_EQ(listener.heldWhenTold[0], s.held) << s.position;
    }
    inventory.listener = nullptr;
}

// Damage is multiplied by the bullets of a shot before weapons are compared: the knife gives 4 to
// 8, the shotgun 6 times 4 to 7, so 24 to 42. The summary takes the lowest minimum and the highest
// maximum, 4 and 42. Comparing single bullets would have picked the knife's 8 over the shotgun's
// 7. Swapping the positions must not matter.
TEST_F(Inventory, TheDamageSummaryComparesWholeShots) {
    const Count fists{1, 3};
    auto& knife = static_cast<Weapon&>(Kind("Knife"));
    knife.settingWeapon.damage = {4, 8};
    knife.settingWeapon.curentBullet = 1;
    auto& shotgun = static_cast<Weapon&>(Kind("Shotgun"));
    shotgun.settingWeapon.damage = {4, 7};
    shotgun.settingWeapon.curentBullet = 6;
    for (bool knifeFirst : {true, false}) {
        inventory.Set(knifeFirst ? 0 : 1, Make("Knife"));
        inventory.Set(knifeFirst ? 1 : 0, Make("Shotgun"));
        EXPECT_EQ(inventory.Damage(fists), (std::array<float, 2>{4, 42})) << knifeFirst;
    }
}

// The fists' range is used only while no weapon is equipped; a shotgun of 10 to 20 with 3 bullets
// then gives 30 to 60 on its own. Armour adds up the worn clothes, 6 + 3 = 9, without the 50 set
// on the backpack.
TEST_F(Inventory, DamageAndArmourSummaries) {
    const Count fists{1, 3};
    EXPECT_EQ(inventory.Damage(fists), (std::array<float, 2>{1, 3}));
    auto& shotgun = static_cast<Weapon&>(Kind("Shotgun"));
    shotgun.settingWeapon.damage = {10, 20};
    shotgun.settingWeapon.curentBullet = 3;
    inventory.Set(0, Make("Shotgun"));
    EXPECT_EQ(inventory.Damage(fists), (std::array<float, 2>{30, 60}));

    static_cast<Clothes&>(Kind("MilitaryBackpack")).Armor = 50;
    inventory.Set(2, Make("MilitaryBackpack"));
    EXPECT_FLOAT_EQ(inventory.Armor(), 0) << "the backpack does not count";
    static_cast<Clothes&>(Kind("Helmet")).Armor = 6;
    static_cast<Clothes&>(Kind("Jeans")).Armor = 3;
    inventory.Set(3, Make("Helmet"));
    inventory.Set(5, Make("Jeans"));
    EXPECT_FLOAT_EQ(inventory.Armor(), 9);
}

// Capacity is the backpack's or, without one, the default of 5, raised by the ability and cut to a
// whole number: 5 becomes 6.25, so 6, and 15 becomes 18.75, so 18. A change of ability is followed
// here by a call to UpdateMaxWeight, while Set on position 2 updates the capacity itself.
TEST_F(Inventory, BackpackSetsCarryingCapacityWithTheAbility) {
    Abilities abilities;
    SetPlayerAbilities(&abilities);
    inventory.UpdateMaxWeight();
    EXPECT_EQ(inventory.maxWeigth, 5);
    abilities.weightUpAbility.curent = 1;  // 25 %
    inventory.UpdateMaxWeight();
    EXPECT_EQ(inventory.maxWeigth, 6) << "trunc(6.25)";
    static_cast<Clothes&>(Kind("SmallBackpack")).MaxWeight = 15;
    inventory.Set(2, Make("SmallBackpack"));
    EXPECT_EQ(inventory.maxWeigth, 18) << "the backpack replaces the default capacity";
    inventory.Set(2, FastItem::none);
    EXPECT_EQ(inventory.maxWeigth, 6);
    SetPlayerAbilities(nullptr);
}

// UpdateEntry finds the entry by its old record, so the caller must still have that. The equipped
// copy changes with it, and from then on only the new record matches.
TEST_F(Inventory, EquippedEntryFollowsChangesOfItsInventoryEntry) {
    FastItem axe = Make("Axe");
    inventory.AddItem(axe, true);
    inventory.Set(0, axe);
    FastItem worn = axe;
    worn.status = 3;
    ASSERT_TRUE(inventory.UpdateEntry(axe, worn));
    EXPECT_EQ(inventory.Get(0), worn);
    EXPECT_TRUE(inventory.EquipmentItem(worn));
    inventory.DeleteEquipment(worn);
    EXPECT_TRUE(inventory.Get(0).IsNone());
    // Taking equipment off empties the position but does not remove it, so the later positions
    // keep their numbers.
    EXPECT_EQ(inventory.equipment.size(), 8u);
}

}  // namespace
}  // namespace hd::testing
