/*
 * Checks the game's HUD panels against a live player record: quick and weapon slots, the death and
 * revival screens, the abilities, crafting and trader pages, and the TV gift. The shared fixture
 * builds a fresh engine, catalogue and record for a test and publishes the record through
 * Core::pis, where panels that are not handed one can find it. Tests then drive a panel through
 * its public calls, or write its widgets directly, and compare the visible text with the state
 * left in the record and inventory. State changed behind a panel's back shows up after the panel
 * is refreshed or reopened.
 */
#include "core/core.h"
#include "core/player_information_static.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "items/player_record_access.h"
#include "platform/ui/widgets.h"
#include "ui/hud/abilities_page.h"
#include "ui/hud/blueprints_page.h"
#include "ui/hud/death_screens.h"
#include "ui/hud/shop_menu.h"
#include "ui/ads/watch_tv.h"
#include "ui/hud/equipment_widgets.h"

#include <gtest/gtest.h>

namespace hd::testing {
namespace {

class HudWidgets : public ::testing::Test {
protected:
    Engine engine;
    // Refers to a component created in the engine, so engine has to be declared above it: members
    // are initialised in declaration order.
    InventoryScript& catalogue = engine.CreateObject("InventoryScript(Clone)").AddComponent<InventoryScript>();
    PlayerInformationStatic* record = nullptr;
    PlayerInventory* inventory = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalogue.Load());
        record = &PlayerInformationStatic::Create(engine);
        // The record is completed before it is published and before its inventory component is
        // looked up.
        CompletePlayerRecord(*record);
        Core::pis = record;
        inventory = record->gameObject().GetComponent<PlayerInventory>();
        inventory->ResetEquipment();
        // Zero puts no limit on the load here, so adding test items is not refused for weight.
        inventory->maxWeigth = 0;
    }
    void TearDown() override { Core::Clear(); }
    // Builds an entry from the catalogue kind called "Item." plus name. The lookup result is used
    // unchecked, so the name must exist in the catalogue.
    FastItem Make(const std::string& name, float status, int count = 1) {
        const Item* kind = catalogue.FindByName("Item." + name);
        return FastItem(kind->ID, int(kind->GetTypeItem()), count, status, 5);
    }
};

TEST_F(HudWidgets, TheQuickSlotCountsDownAndItsLastUnitLeavesTheList) {
    const FastItem bandages = Make("Bandage", 100, 2);
    inventory->AddItem(bandages, false);
    // The same stack is placed in the inventory, the equipment cell and the slot widget, because
    // one use has to lower the count in all three places.
    inventory->Set(equipment::kQuickSlot, bandages);
    QuickSlot slot;
    slot.SetQuickSlot(bandages);
    EXPECT_EQ(slot.CountText(), "x2");
    // Lowered so that the healing of a used bandage can be seen.
    record->health = 50;
    slot.UseItem(*inventory, engine.random());
    EXPECT_EQ(slot.CountText(), "x1");
    EXPECT_EQ(inventory->Get(equipment::kQuickSlot).count, 1);
    EXPECT_GT(record->health, 50);
    slot.UseItem(*inventory, engine.random());
    // Using the last unit hides the slot, removes the inventory entry and empties the equipment
    // cell, so no place keeps a stack of zero.
    EXPECT_FALSE(slot.visible);
    EXPECT_TRUE(inventory->items.empty());
    EXPECT_TRUE(inventory->Get(equipment::kQuickSlot).IsNone());
}

TEST_F(HudWidgets, ThriftKeepsTheUnit) {
    record->abilities.thriftAbility.value = {100};  // always kept
    const FastItem bandage = Make("Bandage", 100, 1);
    inventory->AddItem(bandage, false);
    QuickSlot slot;
    slot.SetQuickSlot(bandage);
    slot.UseItem(*inventory, engine.random());
    // The single unit would have been the last one, so a slot that is still visible and one
    // remaining entry show that nothing was consumed.
    EXPECT_TRUE(slot.visible);
    EXPECT_EQ(inventory->items.size(), 1u);
}

TEST_F(HudWidgets, WeaponSlotTexts) {
    // The infinity flag belongs to the shared catalogue kind and not to an entry, so the test has
    // to write through the const pointer to switch it.
    auto& pistol = const_cast<Item&>(*catalogue.FindByName("Item.Pistol"));
    const int magazine = static_cast<const Weapon&>(pistol).settingWeapon.maxCountAmmo;
    // held is the text for a known number of loaded rounds, shown the text worked out from the
    // entry alone. With 30 rounds and 7 loaded, held is "7/23"; shown instead assumes a full
    // magazine and puts the remainder after the slash. Five rounds do not fill a magazine, so both
    // read "5/0". A knife shows its status cut to a whole number, 64.7 as "64", and an empty entry
    // gives an empty text.
    struct Case {
        FastItem item;
        bool infinite;
        int loaded;
        std::string held, shown;
    } cases[] = {
        {Make("Pistol", 30), false, 7, "7/23", std::to_string(magazine) + "/" + std::to_string(30 - magazine)},
        {Make("Pistol", 5), false, 5, "5/0", "5/0"},
        {Make("Pistol", 30), true, 12, "12/\u221E", std::to_string(magazine) + "/\u221E"},
        {Make("Knife", 64.7f), false, -1, "64", "64"},
        {FastItem::none, false, -1, "", ""},
    };
    for (const Case& c : cases) {
        pistol.StatusCount.infinity = c.infinite;
        EXPECT_EQ(WeaponSlotText(c.item, c.loaded), c.held);
        EXPECT_EQ(NewWeaponSlotText(c.item), c.shown);
    }
    pistol.StatusCount.infinity = false;
}

TEST_F(HudWidgets, TheDeathMenuShowsThisLifeAndStartsANewOne) {
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Hours run on past a day, so 90061 reads
    // 25:01:01, and a negative time is shown as zero.
    const std::pair<float, const char*> lives[] = {
        {3725, "01:02:05"}, {3600, "01:00:00"}, {3599, "00:59:59"}, {0, "00:00:00"}, {-4, "00:00:00"}, {90061, "25:01:01"}};
    for (const auto& [seconds, shown] : lives) EXPECT_EQ(DeadMenu::FormatTime(seconds), shown) << seconds;
    record->countKills = 4;
    record->timeAlive = 61;
    // The axe belongs to the old life; a single entry with the start item's index afterwards shows
    // that it was replaced.
    inventory->AddItem(Make("Axe", 50), false);
    DeadMenu menu;
    // Show has to copy the kills and the time into the menu before it resets the record: the menu
    // still says 4 while the record is back at 0.
    menu.Show(nullptr);
    EXPECT_EQ(menu.CountKills, 4);
    EXPECT_EQ(menu.TimeAlive, "00:01:01");
    EXPECT_EQ(record->countKills, 0);
    ASSERT_EQ(inventory->items.size(), 1u);  // the starting outfit of a new life
    EXPECT_EQ(inventory->items[0].index, InventoryScript::kStartItemIndex);
}

TEST_F(HudWidgets, TheAbilitiesPageRaisesWithPointsAndReadsMaxAtTheLastLevel) {
    ui::Widget page("abilities");
    AbilitiesMenu menu(page);
    auto* buy = static_cast<ui::Button*>(page.Find("InfoAbility/btnBuy"));
    auto* info = static_cast<ui::Label*>(page.Find("InfoAbility/info"));
    // A reference into the record, so raises made by the menu are visible here and levels set here
    // are visible to the menu.
    CustomAbility& health = record->abilities.healthUpAbility;  // first of the first category
    menu.ShowInformation(0);
    EXPECT_TRUE(page.Find("InfoAbility")->visible);
    EXPECT_FALSE(buy->visible) << "no points: no buy button";
    EXPECT_FALSE(menu.Buy());
    EXPECT_EQ(health.curent, 0);

    // Points written straight into the record do not reach the open panel until Refresh reads
    // them.
    record->ability = 2;
    menu.Refresh();
    EXPECT_TRUE(buy->visible);
    EXPECT_NE(info->literal.find(std::to_string(health.GetNextProcent()) + "%"), std::string::npos) << info->literal;
    EXPECT_TRUE(menu.Buy());
    EXPECT_EQ(health.curent, 1);
    EXPECT_EQ(record->ability, 1);
    // The percentage of the new level is added to a base of 100, so a level worth 10 would give
    // 110.
    EXPECT_FLOAT_EQ(record->maxHealth.Value(), 100.0f + float(health.GetProcent()));
    // Level 0 takes one place in the level table, so the highest level is the length minus one:
    // six entries would read "1 / 5".
    EXPECT_EQ(AbilitiesMenu::CountText(health), "1 / " + std::to_string(health.GetLengtn() - 1));

    // One point is still unspent here, so the hidden button and the refused purchase come from the
    // level and not from a lack of points.
    health.curent = health.GetLengtn() - 1;  // the last level
    menu.Refresh();
    EXPECT_EQ(info->literal, "Max");
    EXPECT_FALSE(buy->visible);
    EXPECT_FALSE(menu.Buy()) << "the last level offers no raise";
    EXPECT_EQ(record->ability, 1);
    EXPECT_EQ(AbilitiesMenu::CountText(health), std::to_string(health.curent) + " / " + std::to_string(health.curent));

    menu.clickType(2);  // another category closes the panel
    EXPECT_FALSE(page.Find("InfoAbility")->visible);
}

TEST_F(HudWidgets, TheCraftingPageShowsHaveOverNeedAndCraftsWhenEnough) {
    inventory->AddRecipe(Make("RecipeCrowbar", 100));  // 4 scrap metal
    // Three of the four units needed, one short on purpose.
    inventory->AddItem(Make("ScrapMetal", 100, 3), true);
    ui::Widget page("crafting");
    BlueprintsMenu menu(engine, page);
    menu.ShowCraft();
    auto* line = static_cast<ui::Label*>(page.Find("infoRecipe/line0"));
    ASSERT_TRUE(page.Find("infoRecipe")->visible) << "the first recipe opens";
    EXPECT_NE(line->literal.find("3 / 4"), std::string::npos) << line->literal;
    EXPECT_FALSE(menu.Act()) << "a shortfall crafts nothing";
    inventory->AddItem(Make("ScrapMetal", 100, 1), true);
    // The inventory was changed outside the page, so the entry is opened again to count the
    // material anew.
    menu.ShowEntry(0);
    EXPECT_NE(line->literal.find("4 / 4"), std::string::npos) << line->literal;
    EXPECT_TRUE(menu.Act());
    EXPECT_EQ(inventory->GetCountItem(*catalogue.FindByName("Item.Crowbar")), 1);
    // No ShowEntry call comes between Act and this check, so Act itself has to redraw the line: 4
    // units less the 4 used leave 0.
    EXPECT_NE(line->literal.find("0 / 4"), std::string::npos) << "the panel shows the inventory after crafting";

    // The repair tab lists worn items of learned recipes (the new crowbar may come worn).
    const bool worn = !RepairableItems(*inventory).empty();
    // Both outcomes are valid, so the expectations follow worn, which was read beforehand. The
    // notice and the recipe panel exclude each other.
    menu.ClickType(1);
    EXPECT_EQ(page.Find("noRecipes")->visible, !worn);
    EXPECT_EQ(page.Find("infoRecipe")->visible, worn);
    // With nothing carried there is nothing to repair, so the result no longer depends on the
    // crowbar's wear.
    inventory->items.clear();
    menu.ClickType(1);
    EXPECT_TRUE(page.Find("noRecipes")->visible);
    EXPECT_FALSE(page.Find("infoRecipe")->visible);
}

TEST_F(HudWidgets, TheTraderPageBuysAndSellsAndWithoutStockOffersNothing) {
    ui::Widget page("trader");
    ShopMenu shop(engine, page);
    inventory->AddItem(Make("Bandage", 100, 1), true);
    shop.UpdateShop();
    EXPECT_TRUE(shop.mine().empty() && shop.stock().empty()) << "no trader: empty grids";
    // Trading without a trader is a harmless no-op with its own result, distinct from a refusal.
    EXPECT_EQ(shop.Trade(1), ActionResult::Nothing);

    auto& trader = engine.CreateObject("Trader").AddComponent<ShopInventory>();
    trader.items = {Make("Pipe", 100, 1), Make("Bandage", 100, 4)};
    shop.Show(trader);
    ASSERT_EQ(shop.mine().size(), 1u);
    ASSERT_EQ(shop.stock().size(), 2u);

    // Selling the last unit: it leaves the player's grid and joins the stock.
    const int coins = record->coins.Value();
    // The second argument tells which side the entry comes from: false for the player's goods,
    // which Trade then sells, true for the stock, which it buys.
    shop.ShowInformation(shop.mine()[0], false);
    EXPECT_FALSE(page.Find("infoItem/count")->visible) << "a single unit has no amount";
    EXPECT_EQ(shop.Trade(shop.amount()), ActionResult::Done);
    EXPECT_TRUE(shop.mine().empty());
    EXPECT_FALSE(page.Find("infoItem")->visible);
    EXPECT_GT(record->coins.Value(), coins);
    // Counts are summed over entries, so the check holds whether the sold bandage joins the stack
    // of four or lies beside it: 4 + 1 = 5.
    int bandagesInStock = 0;
    for (const FastItem& e : shop.stock())
        if (e.index == Make("Bandage", 100).index) bandagesInStock += e.count;
    EXPECT_EQ(bandagesInStock, 5);

    // Buying part of a stack: the amount runs 1 .. its count.
    record->coins = 100000;
    // Taken by value, because the trade below changes the stock. The pipe is a single unit, so the
    // search lands on bandages.
    const FastItem stack = *std::find_if(shop.stock().begin(), shop.stock().end(), [](const FastItem& e) { return e.count > 1; });
    shop.ShowInformation(stack, true);
    EXPECT_TRUE(page.Find("infoItem/count")->visible);
    auto* amount = static_cast<ui::Slider*>(page.Find("infoItem/count"));
    EXPECT_EQ(amount->min, 1);
    EXPECT_EQ(amount->max, float(stack.count));
    // Moving the slider is what sets the amount that shop.amount() hands to Trade. The player's
    // one bandage was sold, so exactly 2 are owned afterwards.
    amount->value = 2;
    EXPECT_EQ(shop.Trade(shop.amount()), ActionResult::Done);
    EXPECT_EQ(inventory->GetCountItem(*catalogue.FindByName("Item.Bandage")), 2);

    record->coins = 0;
    shop.ShowInformation(shop.stock()[0], true);
    EXPECT_EQ(shop.Trade(1), ActionResult::Refused) << "no coins, no sale";
    shop.Close();
    EXPECT_EQ(shop.shopInv(), nullptr);
    EXPECT_TRUE(shop.stock().empty());
}

TEST_F(HudWidgets, ATvGiftStacksRepeatsAndIsGivenOnce) {
    auto& tv = engine.CreateObject("TV").AddComponent<WatchTV>();
    const Item* bandage = catalogue.FindByName("Item.Bandage");
    ASSERT_TRUE(bandage->Combine);
    tv.itemConfig = {{bandage, 5, 1, 100}};
    // Equal bounds take the chance out of the number of draws.
    tv.count = Count{2, 2};  // two draws
    const auto items = tv.GetItems(engine.random());
    ASSERT_EQ(items.size(), 1u) << "two draws of the same stacking kind are one entry";
    EXPECT_EQ(items[0].count, 2);
    // Drawing uses up the table itself: two draws lower the limit of 5 to 3.
    EXPECT_EQ(tv.itemConfig[0].maxCountOnSpawn, 3);

    tv.itemConfig = {};
    EXPECT_TRUE(tv.GetItems(engine.random()).empty()) << "an empty table gives nothing";
    auto* mail = record->mail->gameObject().GetComponent<ObjectInventory>();
    // The table was emptied above, so it is filled again before the gift is drawn into the
    // player's mail.
    tv.itemConfig = {{bandage, 5, 1, 100}};
    tv.GetGift();
    const size_t given = mail->items.size();
    EXPECT_EQ(given, 1u);
    EXPECT_TRUE(tv.spent);
    tv.GetGift();  // a late second reward
    EXPECT_EQ(mail->items.size(), given);
    // The repeated call must not enlarge the existing stack either, which the number of entries
    // alone would not reveal.
    EXPECT_EQ(mail->items[0].count, 2);
}

// Counts the requests a panel sends to its owner, so a test can tell a refusal from a revival
// without real screens.
class Host : public DeathScreensHost {
public:
    int closed = 0, menus = 0;
    void CloseDead() override { ++closed; }
    void ShowDeadMenu() override { ++menus; }
};

TEST_F(HudWidgets, TheRevivalPanelSpendsARevivalItemOrRefuses) {
    Host host;
    DefibrillatorMenu panel;
    panel.ShowMenu();
    // The record holds no revival item yet, so Use refuses and leaves the screen open.
    EXPECT_FALSE(panel.Use(host));
    EXPECT_EQ(host.closed, 0);
    record->defibrillator = 2;
    EXPECT_TRUE(panel.Use(host));
    EXPECT_EQ(record->defibrillator, 1);
    EXPECT_EQ(host.closed, 1);
    panel.Die(host);
    EXPECT_EQ(host.menus, 1);
}

}  // namespace
}  // namespace hd::testing
