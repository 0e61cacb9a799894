/*
 * Exercises the item kinds, equipment positions and the checks on saved records against the loaded
 * catalogue. A typical test adjusts fields of a kind, makes or uses an instance, then reads the
 * outcome from the inventory or the fake record. The last test covers the two repair functions,
 * which treat a bad entry differently: a plain list shrinks, while equipment is blanked in place.
 */
#include "item_fixture.h"
#include "progression/abilities.h"

namespace hd::testing {
namespace {

using ItemModel = ItemTest;

TEST_F(ItemModel, CatalogueLoadsWithFixedPositionsAndCleanName) {
    EXPECT_EQ(engine.Find("InventoryScript")->GetComponent<InventoryScript>(), &catalogue);
    EXPECT_EQ(catalogue.Find(InventoryScript::kCoinIndex)->GetTypeItem(), TypeItem::coin);
    const Item* start = catalogue.Find(InventoryScript::kStartItemIndex);
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->GetTypeItem() == TypeItem::clothes || start->GetTypeItem() == TypeItem::weapon);
    // An item's ID is also its position in allItems, so reordering the list changes the IDs.
    for (size_t i = 0; i < catalogue.allItems.size(); ++i) EXPECT_EQ(catalogue.allItems[i]->ID, int(i));
    EXPECT_EQ(&Catalogue(), &catalogue);
}

TEST_F(ItemModel, NewInstancesDrawDurabilityOnlyForWearingKinds) {
    Item& axe = Kind("Axe");
    // Equal bounds take the randomness out: a draw between 70 and 70 must give exactly 70.
    axe.StatusCount = {70, 70, false};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(axe.GetFastItem(engine.random()).status, 70);
    // With distinct bounds the draw includes the lower one and excludes the upper, so 20 may occur
    // but 100 may not.
    axe.StatusCount = {20, 100, false};
    for (int i = 0; i < 50; ++i) {
        float s = axe.GetFastItem(engine.random()).status;
        EXPECT_GE(s, 20);
        EXPECT_LT(s, 100);
    }
    EXPECT_EQ(Make("Bandage").status, 100);
    FastItem a = Make("Axe"), b = Make("Axe");
    EXPECT_NE(a, b) << "independent identities";
    // A copy made by Clone compares equal to its source, unlike a second axe made from the same
    // kind.
    EXPECT_EQ(a.Clone(), a);
}

TEST_F(ItemModel, DescriptionLinesByKind) {
    auto& shotgun = static_cast<Weapon&>(Kind("Shotgun"));
    // The expected 24 is the lower damage bound times curentBullet, 4 * 6; the upper bound would
    // have given 42.
    shotgun.settingWeapon.damage = {4, 7};
    shotgun.settingWeapon.curentBullet = 6;
    auto lines = shotgun.GetDescription();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].description, "  24");
    auto& beans = static_cast<Food&>(Kind("CannedBeans"));
    beans.AddHealth = 2.5f;
    auto food = beans.GetDescription();
    ASSERT_EQ(food.size(), 3u);
    EXPECT_EQ(food[0].description, " 2.5");
    for (const char* silent : {"Coin", "Defibrillator", "ScrapMetal", "RecipeAxe", "WoodenWall"})
        EXPECT_TRUE(Kind(silent).GetDescription().empty()) << silent;
}

TEST_F(ItemModel, UseEquipsWeaponsAndClothesInTheirPositions) {
    FastItem first = Make("Axe"), second = Make("Pipe"), third = Make("Knife");
    Kind("Axe").Use(first, false, inventory);
    Kind("Pipe").Use(second, false, inventory);
    EXPECT_EQ(inventory.Get(0), first);
    EXPECT_EQ(inventory.Get(1), second);
    // Axe went to position 0 and Pipe to position 1, so no weapon position is free when Knife is
    // used.
    Kind("Knife").Use(third, false, inventory);
    EXPECT_EQ(inventory.Get(0), third) << "both full: the first position is replaced";
    EXPECT_EQ(inventory.Get(1), second);

    struct Case {
        const char* kind;
        int position;
    };
    // Each wearable kind has a single position of its own, 2 to 6, after the two weapon positions
    // 0 and 1.
    for (Case c : {Case{"SmallBackpack", 2}, Case{"Cap", 3}, Case{"LeatherJacket", 4}, Case{"Jeans", 5}, Case{"Sneakers", 6}}) {
        FastItem item = Make(c.kind);
        Kind(c.kind).Use(item, false, inventory);
        EXPECT_EQ(inventory.Get(c.position), item) << c.kind;
    }
}

TEST_F(ItemModel, UseOfFoodReachesRecordAndRecipeIsLearnedOnce) {
    FastItem beans = Make("CannedBeans");
    Kind("CannedBeans").Use(beans, false, inventory);
    // The reading is there as soon as Use returns; the test has no pendingUse to run first.
    ASSERT_EQ(record.readings.size(), 1u);
    EXPECT_EQ(record.readings[0], beans);
    FastItem recipe = Make("RecipeAxe");
    Kind("RecipeAxe").Use(recipe, false, inventory);
    // This is a separately made recipe, not the same instance used twice, and it still must not
    // add a second blueprint.
    Kind("RecipeAxe").Use(Make("RecipeAxe"), false, inventory);
    EXPECT_EQ(inventory.blueprints.size(), 1u);
    // The lookup takes the item that the recipe makes, not the recipe item.
    EXPECT_TRUE(inventory.ContainsRecipe(Make("Axe")));
}

TEST_F(ItemModel, ArmourGrowsWithTheArmourAbility) {
    Abilities abilities;
    SetPlayerAbilities(&abilities);
    auto& vest = static_cast<Clothes&>(Kind("PaddedVest"));
    vest.Armor = 20;
    // Level 1 selects the second value, 15, which acts as a percentage: 20 * 1.15 = 23.
    abilities.armorUpAbility.value = {0, 15};
    abilities.armorUpAbility.curent = 1;
    EXPECT_FLOAT_EQ(vest.GetArmor(), 23);
    // Without abilities the plain armour value counts. The pointer must also be cleared here
    // because abilities is a local that ends with this test.
    SetPlayerAbilities(nullptr);
    EXPECT_FLOAT_EQ(vest.GetArmor(), 20);
}

TEST_F(ItemModel, SavedRecordsAreCheckedAgainstTheCatalogue) {
    struct Case {
        FastItem record;
        bool valid;
    };
    const int axe = Kind("Axe").ID;
    // The empty record is valid. Each rejected row differs from the valid axe row in one field: an
    // index past the end, a negative index, a type that doesn't match the kind, a count of zero or
    // below, or a status that is not a number.
    const Case cases[] = {
        {FastItem::none, true},
        {FastItem(axe, int(TypeItem::weapon), 1, 50, 7), true},
        {FastItem(9999, int(TypeItem::weapon), 1, 50, 7), false},
        {FastItem(-5, int(TypeItem::weapon), 1, 50, 7), false},
        {FastItem(axe, int(TypeItem::food), 1, 50, 7), false},
        {FastItem(axe, int(TypeItem::weapon), 0, 50, 7), false},
        {FastItem(axe, int(TypeItem::weapon), -3, 50, 7), false},
        {FastItem(axe, int(TypeItem::weapon), 1, std::nanf(""), 7), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(catalogue.IsValidRecord(c.record), c.valid) << c.record.index << " " << c.record.count;
}

TEST_F(ItemModel, MissingNameIsLoggedAndYieldsNothing) {
    // The capture has to exist before the lookup, or the logged message would be missed.
    log::Capture capture;
    EXPECT_EQ(catalogue.GetEntry("Item.Nope"), "");
    EXPECT_TRUE(capture.Contains("ERROR! Item with name Item.Nope no found"));
    EXPECT_EQ(catalogue.GetEntry("Item.Axe"), "Items/Axe");
}

}  // namespace
}  // namespace hd::testing

#include "items/record_check.h"

namespace hd::testing {
namespace {

TEST_F(ItemModel, BadSavedRecordsAreDroppedAndEquipmentKeepsItsPositions) {
    log::Capture capture;
    const int axe = Kind("Axe").ID;
    const FastItem good(axe, int(TypeItem::weapon), 1, 50, 11);
    std::vector<FastItem> list{good, FastItem(4000, 1, 1, 50, 1), FastItem(axe, int(TypeItem::weapon), -2, 50, 2),
                               FastItem::none, good};
    // Three of five go: the unknown index 4000, the count of -2 and the empty record. An empty
    // record passes IsValidRecord but has no place in a plain list. The two equal good entries
    // both stay, so duplicates are not merged.
    EXPECT_EQ(DropInvalidRecords(list, "save", catalogue), 3);
    EXPECT_EQ(list, (std::vector<FastItem>{good, good}));
    EXPECT_TRUE(capture.Contains("4000"));

    std::vector<FastItem> equipment{good, FastItem(axe, int(TypeItem::food), 1, 50, 3), FastItem::none};
    // The list grows from 3 entries to 8. The food-typed axe becomes an empty record and is not
    // erased, since erasing it would shift later equipment into the wrong positions.
    RepairEquipment(equipment, 8, "save", catalogue);
    ASSERT_EQ(equipment.size(), 8u);
    EXPECT_EQ(equipment[0], good);
    EXPECT_TRUE(equipment[1].IsNone());
    for (size_t i = 2; i < 8; ++i) EXPECT_TRUE(equipment[i].IsNone());
}

}  // namespace
}  // namespace hd::testing
