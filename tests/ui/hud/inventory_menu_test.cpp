/*
 * Checks how the inventory page chooses its entries, sizes its grid, words the carried weight and
 * recognises a double tap. The tests fill the fixture's inventory directly, point a menu at it and
 * compare the resulting slots or text. The grid and double tap rules are tried on bare numbers
 * without a menu.
 */
#include "../../items/item_fixture.h"
#include "ui/hud/inventory_menu.h"

namespace hd {
namespace {

using InventoryPage = testing::ItemTest;

// Reduces entries to their kind indices, so lists are compared by kind and order while count and
// wear are ignored.
std::vector<int> Kinds(const std::vector<FastItem>& items) {
    std::vector<int> out;
    for (const FastItem& i : items) out.push_back(i.index);
    return out;
}

TEST_F(InventoryPage, FiltersListTheirKindsAndNeverEquippedEntries) {
    const FastItem knife = Make("Knife"), pistol = Make("Pistol"), apple = Make("Apple"), bread = Make("Bread"),
                   bandage = Make("Bandage"), nails = Make("Nails", 3);
    for (const FastItem& item : {knife, pistol, apple, bread, bandage, nails}) inventory.items.push_back(item);
    // The pistol stays in the items list as well, so the filters have to leave it out by looking
    // at the equipment.
    inventory.equipment[0] = pistol;  // equipped: on no list
    InventoryMenu menu;
    menu.inv = &inventory;
    struct Case {
        int filter;
        std::vector<FastItem> expected;
    };
    const Case cases[] = {
        {0, {knife, apple, bread, bandage, nails}},
        {1, {knife}},
        {2, {apple, bread}},
        {3, {apple, bandage}},  // the apple heals 2, the bread 0
        {5, {nails}},
    };
    for (const Case& c : cases) {
        menu.clickType(c.filter);
        EXPECT_EQ(Kinds(menu.slots()), Kinds(c.expected)) << "filter " << c.filter;
    }
    // The first update, before any filter was chosen, lists filter 0.
    InventoryMenu fresh;
    fresh.inv = &inventory;
    fresh.UpdateInventory();
    EXPECT_EQ(fresh.curentType, 0);
    EXPECT_EQ(fresh.slots().size(), 5u);
    // With a container open the player's side is unfiltered (still without the pistol).
    auto group = std::make_shared<OtherCombineInventory>();
    // Filter 1 alone would leave just the knife, so five entries after Show prove that the open
    // container overrides it.
    menu.clickType(1);
    menu.Show(group);
    EXPECT_EQ(menu.slots().size(), 5u);
}

TEST_F(InventoryPage, GridsKeepWholeRowsAndTheirGrowth) {
    struct Case {
        int entries, before, cells;
    };
    // Cells come in rows of five, at least 25, and do not shrink below the earlier number: 26
    // entries need six rows, so 30, and an emptied grid of 30 stays at 30.
    for (const Case& c : {Case{0, 0, 25}, Case{25, 0, 25}, Case{26, 25, 30}, Case{0, 30, 30}, Case{200, 0, 200}})
        EXPECT_EQ(InventoryMenu::CellCount(c.entries, c.before), c.cells) << c.entries << " " << c.before;
}

TEST_F(InventoryPage, WeightReadsLoadOverLimit) {
    inventory.maxWeigth = 20;
    inventory.items.push_back(Make("Apple", 5));  // 0.2 kg each... shown to one decimal
    InventoryMenu menu;
    menu.inv = &inventory;
    EXPECT_EQ(menu.WeightText(), fmt::format("{:.1f} / 20kg", inventory.Weigth()));
}

TEST(DoubleTapTest, TwoClicksOnOneCellWithinHalfASecond) {
    struct Case {
        double gap;
        bool twice;
    };
    for (const Case& c : {Case{0.4, true}, Case{0.6, false}}) {
        DoubleTap tap;
        EXPECT_FALSE(tap.Click(3, 10));
        EXPECT_EQ(tap.Click(3, 10 + c.gap), c.twice) << c.gap;
    }
    DoubleTap tap;
    EXPECT_FALSE(tap.Click(1, 0));
    EXPECT_FALSE(tap.Click(2, 0.1));  // another cell
    EXPECT_TRUE(tap.Click(2, 0.2));
    // It comes 0.1 s after the previous click on the same cell, so it would count as another
    // double tap if the pair had not been cleared.
    EXPECT_FALSE(tap.Click(2, 0.3));  // the click after a double tap starts afresh
}

}  // namespace
}  // namespace hd
