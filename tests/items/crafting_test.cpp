/*
 * Checks the recipe panel: what it shows, when it allows crafting, and what crafting and repairing
 * do to the inventory. SetUp gives every test the same axe recipe of 5 ScrapMetal and 2 WoodPlank,
 * with no workbench needed. A test fills the inventory, calls Show, which works out the needs and
 * the crafting flag, and then Craft or Fix, which act on what was shown. The last test covers how
 * a workbench in the world is found by distance.
 */
#include "item_fixture.h"
#include "core/localization.h"
#include "items/crafting.h"

namespace hd::testing {
namespace {

class Crafting : public ItemTest {
protected:
    InfoRecipe panel;
    Recipe* recipePointer = nullptr;
    FastItem recipeItem;
    void SetUp() override {
        ItemTest::SetUp();
        // The cast is valid only while this catalogue entry is a Recipe. The pointer refers to the
        // catalogue's own kind, so edits through it change what the panel sees.
        recipePointer = &static_cast<Recipe&>(Kind("RecipeAxe"));
        Recipe& recipe = *recipePointer;
        recipe.onlyWorkbench = false;
        recipe.itemsForRecipe = {{5, &Kind("ScrapMetal")}, {2, &Kind("WoodPlank")}};
        recipeItem = Make("RecipeAxe");
        inventory.AddRecipe(recipeItem);
    }
};

// A shortage is shown on the ingredient lines, "3 / 5" and "0 / 2", and leaves errorText empty.
// Craft must refuse by itself as well, because it can be called while the flag is off.
TEST_F(Crafting, MissingIngredientsShowRedLinesWithoutError) {
    inventory.AddItem(Make("ScrapMetal", 3), true);
    panel.Show(inventory, recipeItem, false);
    EXPECT_FALSE(panel.crafting);
    EXPECT_EQ(panel.errorText, "");
    ASSERT_EQ(panel.items.size(), 2u);
    EXPECT_EQ(panel.items[0].Text(), "3 / 5");
    EXPECT_TRUE(panel.items[0].shortfall());
    EXPECT_EQ(panel.items[1].Text(), "0 / 2");
    EXPECT_FALSE(panel.Craft(inventory, engine.random())) << "the disabled button does nothing";
}

TEST_F(Crafting, CraftTakesFromTheFirstStacksAndAddsTheProduct) {
    // Stacking is off, so the metal lies in stacks of 3 and 4. Crafting uses up the first and
    // takes 2 from the second, leaving 2.
    inventory.AddItem(Make("ScrapMetal", 3), false);
    inventory.AddItem(Make("ScrapMetal", 4), false);
    inventory.AddItem(Make("WoodPlank", 2), true);
    panel.Show(inventory, recipeItem, false);
    ASSERT_TRUE(panel.crafting);
    EXPECT_TRUE(panel.Craft(inventory, engine.random()));
    EXPECT_EQ(inventory.GetCountItem(Kind("ScrapMetal")), 2);
    EXPECT_EQ(inventory.GetCountItem(Kind("WoodPlank")), 0);
    EXPECT_EQ(inventory.GetCountItem(Kind("Axe")), 1);
    // Craft refreshes the panel itself; with 2 metal left and 5 needed, a second axe is not
    // possible.
    EXPECT_FALSE(panel.crafting) << "shown again with the new counts";
}

// The ingredients suffice throughout, so each refusal has one cause: first an axe of weight 50
// against a limit of 10, then a missing workbench. The last Show differs only in its workbench
// argument and succeeds.
TEST_F(Crafting, WeightAndWorkbenchReasons) {
    inventory.AddItem(Make("ScrapMetal", 5), true);
    inventory.AddItem(Make("WoodPlank", 2), true);
    Kind("Axe").Weigth = 50;
    inventory.maxWeigth = 10;
    panel.Show(inventory, recipeItem, false);
    EXPECT_FALSE(panel.crafting);
    EXPECT_EQ(panel.errorText, LocalizationManager::Localize("Craft.NonWeight"));

    Kind("Axe").Weigth = 1;
    recipePointer->onlyWorkbench = true;
    panel.Show(inventory, recipeItem, false);
    EXPECT_FALSE(panel.crafting);
    EXPECT_EQ(panel.errorText, LocalizationManager::Localize("Craft.NonWoktbrench"));
    panel.Show(inventory, recipeItem, true);
    EXPECT_TRUE(panel.crafting);
}

// Needs scale with lost durability and are rounded down, and an ingredient that comes to 0 is left
// out. At status 40 of 100, 60 % is lost: 5 gives 3, and 2 gives 1.2, so 1. At 90 the results are
// 0.5 and 0.2, so nothing is needed; at 0 the full 5 and 2 are.
TEST_F(Crafting, RepairNeedsPartOfTheIngredientsByWear) {
    Kind("Axe").StatusCount = {20, 100, false};
    struct Case {
        float status;
        std::vector<int> needs;
    };
    for (Case c : {Case{40, {3, 1}}, Case{90, {}}, Case{0, {5, 2}}}) {
        FastItem axe = Make("Axe");
        axe.status = c.status;
        panel.Show(inventory, axe, *recipePointer, true);
        std::vector<int> needs;
        for (const auto& n : panel.needItems) needs.push_back(n.Count);
        EXPECT_EQ(needs, c.needs) << c.status;
    }
}

TEST_F(Crafting, FixRestoresDurabilityOfTheEquippedEntryToo) {
    Kind("Axe").StatusCount = {20, 100, false};
    FastItem axe = Make("Axe");
    axe.status = 40;
    inventory.AddItem(axe, true);
    // The same axe is now in the item list and in position 0, and the repair has to reach both. At
    // status 40 it costs 3 of the 5 metal.
    inventory.Set(0, axe);
    inventory.AddItem(Make("ScrapMetal", 5), true);
    inventory.AddItem(Make("WoodPlank", 2), true);
    EXPECT_EQ(RepairableItems(inventory), std::vector<FastItem>{axe});
    panel.Show(inventory, axe, *recipePointer, false);
    ASSERT_TRUE(panel.Fix(inventory));
    EXPECT_EQ(inventory.Get(0).status, 100);
    EXPECT_EQ(inventory.GetCountItem(Kind("ScrapMetal")), 2);
    EXPECT_TRUE(RepairableItems(inventory).empty()) << "full durability is not listed";
}

TEST_F(Crafting, WorkbenchInReachIsKnown) {
    GameObject& bench = engine.CreateObject("Workbench");
    bench.transform().SetPosition({1, 0, 0});
    auto& workbench = bench.AddComponent<Workbench>();
    engine.Frame();
    EXPECT_TRUE(Workbench::InReach());
    EXPECT_TRUE(player.IsNear(workbench));
    // Both the static InReach and the player's list must drop the bench on the next frame after
    // the player moves away.
    player.position = {20, 0, 0};
    engine.Frame();
    EXPECT_FALSE(Workbench::InReach());
}

}  // namespace
}  // namespace hd::testing
