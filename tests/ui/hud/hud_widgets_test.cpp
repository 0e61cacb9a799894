#include "core/core.h"
#include "core/player_information_static.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "items/player_record_access.h"
#include "ui/hud/death_screens.h"
#include "ui/hud/equipment_widgets.h"

#include <gtest/gtest.h>

namespace hd::testing {
namespace {

class HudWidgets : public ::testing::Test {
protected:
    Engine engine;
    InventoryScript& catalogue = engine.CreateObject("InventoryScript(Clone)").AddComponent<InventoryScript>();
    PlayerInformationStatic* record = nullptr;
    PlayerInventory* inventory = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalogue.Load());
        record = &PlayerInformationStatic::Create(engine);
        CompletePlayerRecord(*record);
        Core::pis = record;
        inventory = record->gameObject().GetComponent<PlayerInventory>();
        inventory->ResetEquipment();
        inventory->maxWeigth = 0;
    }
    void TearDown() override { Core::Clear(); }
    FastItem Make(const std::string& name, float status, int count = 1) {
        const Item* kind = catalogue.FindByName("Item." + name);
        return FastItem(kind->ID, int(kind->GetTypeItem()), count, status, 5);
    }
};

TEST_F(HudWidgets, TheQuickSlotCountsDownAndItsLastUnitLeavesTheList) {
    const FastItem bandages = Make("Bandage", 100, 2);
    inventory->AddItem(bandages, false);
    inventory->Set(equipment::kQuickSlot, bandages);
    QuickSlot slot;
    slot.SetQuickSlot(bandages);
    EXPECT_EQ(slot.CountText(), "x2");
    record->health = 50;
    slot.UseItem(*inventory, engine.random());
    EXPECT_EQ(slot.CountText(), "x1");
    EXPECT_EQ(inventory->Get(equipment::kQuickSlot).count, 1);
    EXPECT_GT(record->health, 50);
    slot.UseItem(*inventory, engine.random());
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
    EXPECT_TRUE(slot.visible);
    EXPECT_EQ(inventory->items.size(), 1u);
}

TEST_F(HudWidgets, WeaponSlotTexts) {
    auto& pistol = const_cast<Item&>(*catalogue.FindByName("Item.Pistol"));
    const int magazine = static_cast<const Weapon&>(pistol).settingWeapon.maxCountAmmo;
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
    EXPECT_EQ(DeadMenu::FormatTime(3725), "01:02:05");
    record->countKills = 4;
    record->timeAlive = 61;
    inventory->AddItem(Make("Axe", 50), false);
    DeadMenu menu;
    menu.Show(nullptr);
    EXPECT_EQ(menu.CountKills, 4);
    EXPECT_EQ(menu.TimeAlive, "00:01:01");
    EXPECT_EQ(record->countKills, 0);
    ASSERT_EQ(inventory->items.size(), 1u);  // the starting outfit of a new life
    EXPECT_EQ(inventory->items[0].index, InventoryScript::kStartItemIndex);
}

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
