// The equipment page (positions, candidates, equipping, readouts) and the HUD's row of quick
// slots, as logic and through the toolkit by mouse, keys, pad and touch.
#include "../../items/item_fixture.h"
#include "core/core.h"
#include "core/player_information_static.h"
#include "items/player_record_access.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/lists.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "ui/controls/controls.h"
#include "ui/hud/equipment_view.h"
#include "ui/hud/quick_slots_view.h"

namespace hd {
namespace {

using EquipmentPage = testing::ItemTest;

// Keeps only the identification, in list order, so comparing two results checks which entries are
// listed and in what order. Entries that differ in count or status alone look equal here.
std::vector<int> Ids(const std::vector<FastItem>& items) {
    std::vector<int> out;
    for (const FastItem& i : items) out.push_back(i.identification);
    return out;
}

TEST_F(EquipmentPage, APositionListsSuitableUnwornWholeEntriesInOrder) {
    FastItem worn = Make("LeatherJacket"), jacket = Make("PaddedVest"), broken = Make("TacticalVest"),
             jeans = Make("Jeans"), knife = Make("Knife"), pistol = Make("Pistol"), apple = Make("Apple"),
             bandage = Make("Bandage"), cap = Make("Cap"), brokenKnife = Make("Knife");
    // A status of 0 marks an entry as broken. It has to be set before the loop below, which puts
    // copies into the inventory; a change made afterwards would not reach them.
    broken.status = 0;
    brokenKnife.status = 0;
    for (const FastItem& item : {worn, jacket, broken, jeans, knife, pistol, apple, bandage, cap, brokenKnife})
        inventory.items.push_back(item);
    // The worn jacket and pistol are written straight into the equipment and also stay in items,
    // so the candidate list has to leave them out itself.
    inventory.equipment[4] = worn;
    inventory.equipment[0] = pistol;
    EquipmentMenu menu;
    menu.inv = &inventory;
    struct Case {
        int position;
        std::vector<FastItem> expected;
    };
    // The pistol is worn at position 0 yet is expected to be missing from position 1 too.
    const Case cases[] = {
        {0, {knife}},           // the worn pistol and the broken knife are not offered
        {1, {knife}},
        {3, {cap}},
        {4, {jacket}},          // neither the worn jacket nor the broken one
        {5, {jeans}},
        {2, {}},                // no backpack
        {7, {apple, bandage}},  // food and medicine
    };
    // One menu goes through all the rows, so each SetEquip has to replace the list of the position
    // before it. Order counts as well: at position 7 the apple comes before the bandage because it
    // was pushed first.
    for (const Case& c : cases) {
        menu.SetEquip(c.position);
        EXPECT_EQ(menu.curentSlots, c.position);
        EXPECT_EQ(Ids(menu.candidates()), Ids(c.expected)) << "position " << c.position;
    }
    // Position 7 has just listed two candidates, so an empty list here means it was cleared, not
    // that it was never filled.
    menu.SetEquip(8);
    EXPECT_EQ(menu.curentSlots, -1) << "outside the equipment";
    EXPECT_TRUE(menu.candidates().empty());
}

TEST_F(EquipmentPage, WearingACandidateFillsThePositionAndLeavesTheList) {
    const FastItem cap = Make("Cap"), helmet = Make("Helmet");
    inventory.items = {cap, helmet};
    EquipmentMenu menu;
    menu.inv = &inventory;
    menu.SetSlot(cap);
    EXPECT_TRUE(inventory.Get(3).IsNone()) << "no position chosen: nothing happens";
    menu.SetEquip(3);
    menu.SetSlot(cap);
    EXPECT_EQ(inventory.Get(3), cap);
    EXPECT_EQ(Ids(menu.candidates()), Ids({helmet}));
    // The cap is still worn at this point. After the swap it has to be offered again while the
    // helmet drops out, so the list still has one entry but a different one.
    menu.SetSlot(helmet);
    EXPECT_EQ(inventory.Get(3), helmet) << "a new one replaces the worn one";
    EXPECT_EQ(Ids(menu.candidates()), Ids({cap}));
    EXPECT_EQ(menu.ArmorText(), "6");
    // Position 3 is still chosen and the cap still on offer, so both the choice and the list have
    // something to clear.
    menu.StartEquipmentMenu();
    EXPECT_EQ(menu.curentSlots, -1);
    EXPECT_TRUE(menu.candidates().empty());
}

TEST_F(EquipmentPage, DamageReadoutIsTheWeaponsRangeOrTheBareHands) {
    EquipmentMenu menu;
    menu.inv = &inventory;
    // The range passed in is the one for bare hands and is used while no weapon is worn. The 5.9
    // reads as 5, so fractions are cut off and not rounded.
    EXPECT_EQ(menu.DamageText(Count{2, 5.9f}), "2-5") << "bare hands";
    const Weapon& knife = dynamic_cast<const Weapon&>(Kind("Knife"));
    inventory.equipment[1] = Make("Knife");
    const WeaponSetting& s = knife.settingWeapon;
    // The damage is multiplied by curentBullet before the fraction is cut: 1.5 with a factor of 2
    // would read 3, while cutting first would give 2. The range passed in must be ignored now that
    // a knife is worn.
    EXPECT_EQ(menu.DamageText(Count{2, 5}), std::to_string(int(s.damage.min * float(s.curentBullet))) + "-" +
                                                std::to_string(int(s.damage.max * float(s.curentBullet))));
}

TEST_F(EquipmentPage, QuickSlotsTakeTheirTypeWithoutShowingOneEntryTwice) {
    const FastItem bandage = Make("Bandage", 2), apple = Make("Apple", 3), bread = Make("Bread"), nails = Make("Nails");
    // The nails come first and suit no slot, and the bandage comes after the apple, so filling the
    // slots simply by list order would fail.
    inventory.items = {nails, apple, bandage, bread};
    QuickSlotsMenu row;  // medicine, food, food
    row.Update(inventory);
    EXPECT_EQ(row.slots[0].fitem, bandage);
    EXPECT_EQ(row.slots[1].fitem, apple);
    EXPECT_EQ(row.slots[2].fitem, bread) << "the second food slot skips the apple the first shows";
    EXPECT_EQ(row.slots[1].CountText(), "x3");

    // The last bread is eaten elsewhere: its slot lets it go and finds nothing else.
    inventory.items.pop_back();
    // The bread was the last item, so pop_back removed it. Slot 2 has to hide and not fall back on
    // the apple, which slot 1 already shows.
    row.Update(inventory);
    EXPECT_FALSE(row.slots[2].visible);
    // An apple used from the inventory changes the record: the slot follows it.
    FastItem fewer = apple;
    fewer.count = 2;
    // The test holds copies, so the entry is named by its old value and replaced by the new one.
    inventory.UpdateEntry(apple, fewer);
    row.Update(inventory);
    EXPECT_EQ(row.slots[1].fitem, fewer);
    EXPECT_EQ(row.slots[1].CountText(), "x2");
    // There is no Update after this call: the slot has to hide at once, although the inventory
    // still holds the two apples.
    row.DropItem(fewer);
    EXPECT_FALSE(row.slots[1].visible);
}

/// The page and the row on a running toolkit, with the player record the HUD reads.
class EquipmentScreens : public testing::ItemTest {
protected:
    Input* input = nullptr;
    ui::UiSystem* system = nullptr;
    ui::Widget* page = nullptr;
    // Held by pointer so that TearDown can destroy it while the engine and the page still exist.
    std::unique_ptr<EquipmentView> view;

    void SetUp() override {
        ItemTest::SetUp();
        // Only the first quick slot gets a binding; "1" is the key the row test presses as
        // Key::Alpha1.
        auto bindings = InputBindings::FromJson(nlohmann::ordered_json::parse(R"({"buttons": {"QuickSlot1": ["1"]}})"), "test");
        ASSERT_TRUE(bindings);
        input = &engine.AddSystem<Input>(*bindings);
        JoystickManager::UsePlatformInput(input);
        // Screen() flips coordinates with this height of 720, so the two have to change together.
        ASSERT_TRUE(Renderer::Create(engine, {.width = 1280, .height = 720, .headless = true}));
        system = &ui::UiSystem::Of(engine);
        page = &system->ui().root().Add<ui::Widget>("equipment");
        page->focusScope = true;
        PlayerInformationStatic& record = PlayerInformationStatic::Create(engine);
        CompletePlayerRecord(record);
        Core::pis = &record;
        view = std::make_unique<EquipmentView>(engine, *page);
    }
    // The view goes first because it was built on the engine and the page. The static pointers
    // outlive the fixture and have to be cleared for the next test.
    void TearDown() override {
        view.reset();
        JoystickManager::UsePlatformInput(nullptr);
        Core::Clear();
        PlayerInformationStatic::gameState.reset();
        ItemTest::TearDown();
    }
    /// Toolkit coordinates (top-left origin) to the input's pixels (bottom-left origin).
    Vec2 Screen(Vec2 p) const { return Vec2(p.x, 720 - p.y); }
    // Presses and releases in separate frames, so the toolkit sees a down and then an up. The
    // widget needs a rect from an earlier frame; a centre at y 100 is hit at input y 620.
    void Click(const ui::Widget& w, bool touch) {
        const Vec2 at = Screen(w.rect().center());
        if (touch) {
            input->InjectTouch(1, TouchPhase::Began, at);
            engine.Frame();
            input->InjectTouch(1, TouchPhase::Ended, at);
        } else {
            input->InjectMouseMove(at);
            input->InjectKey(Key::Mouse0, true);
            engine.Frame();
            input->InjectKey(Key::Mouse0, false);
        }
        engine.Frame();
        view->Refresh();
    }
    // Pad buttons are injected as keys too, so one helper serves the keyboard and the pad.
    void Tap(Key k) {
        input->InjectKey(k, true);
        engine.Frame();
        input->InjectKey(k, false);
        engine.Frame();
        view->Refresh();
    }
};

TEST_F(EquipmentScreens, APositionAndACandidateAreChosenByMouseTouchKeysAndPad) {
    // PlayerInformationStatic::Create puts its own inventory on the record; the page uses it.
    auto* own = Core::pis->gameObject().GetComponent<PlayerInventory>();
    ASSERT_TRUE(own);
    own->ResetEquipment();
    const FastItem cap = Make("Cap"), helmet = Make("Helmet"), jeans = Make("Jeans"), boots = Make("Sneakers");
    own->items = {cap, helmet, jeans, boots};
    view->Open();
    engine.Frame();
    view->Refresh();
    EXPECT_EQ(view->menu().curentSlots, -1);

    struct Case {
        const char* how;
        int position;
        FastItem wear;
    };
    const Case cases[] = {{"mouse", 3, cap}, {"touch", 5, jeans}};  // the first candidate of each
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The label shown in a failure's trace also picks the kind of pointer.
        const bool touch = std::string(c.how) == "touch";
        Click(view->position(c.position), touch);
        ASSERT_EQ(view->menu().curentSlots, c.position);
        // Counted before anything is worn, as the baseline for the last check: position 3 offers
        // the cap and the helmet and goes from 2 to 1, position 5 goes from 1 to 0.
        const int offered = view->candidates().count;
        ASSERT_GE(offered, 1);
        // The list has just been filled, so a frame runs before its rect is read.
        engine.Frame();
        const ui::Rect list = view->candidates().rect();
        // The first cell sits at the list's top-left.
        const Vec2 cell = list.min + Vec2(20, 20);
        if (touch) {
            input->InjectTouch(2, TouchPhase::Began, Screen(cell));
            engine.Frame();
            input->InjectTouch(2, TouchPhase::Ended, Screen(cell));
        } else {
            input->InjectMouseMove(Screen(cell));
            input->InjectKey(Key::Mouse0, true);
            engine.Frame();
            input->InjectKey(Key::Mouse0, false);
        }
        engine.Frame();
        view->Refresh();
        EXPECT_EQ(own->Get(c.position), c.wear);
        EXPECT_EQ(view->candidates().count, offered - 1) << "the worn entry leaves the list";
    }

    // Keys and pad: focus walks down the positions to the boots and "Use"s them, then the list.
    system->ui().SetFocus(&view->position(0));
    // Six moves lead from position 0 to 6, arrow and pad in turn, three of each.
    for (int i = 0; i < 6; ++i) Tap(i % 2 ? Key::PadDpadDown : Key::DownArrow);
    ASSERT_EQ(system->ui().focus(), &view->position(6));
    Tap(Key::Return);
    ASSERT_EQ(view->menu().curentSlots, 6);
    // Focus is put on the list directly and its first row selected, so the pad's button has a row
    // to act on.
    system->ui().SetFocus(&view->candidates());
    view->candidates().Select(0);
    Tap(Key::PadA);
    EXPECT_EQ(own->Get(6), boots);
}

TEST_F(EquipmentScreens, TheQuickSlotRowUsesAUnitOnATapOrItsKey) {
    auto* own = Core::pis->gameObject().GetComponent<PlayerInventory>();
    ASSERT_TRUE(own);
    own->ResetEquipment();
    own->items = {Make("Bandage", 3)};
    ui::Widget& hud = system->ui().root().Add<ui::Widget>("hud");
    QuickSlotsView row(engine, hud);
    // The first Refresh fills the row, the frame lays it out, and the second Refresh brings the
    // row up to date before the button's centre is used.
    row.Refresh(true);
    engine.Frame();
    row.Refresh(true);
    ASSERT_TRUE(row.button(0).visible);
    EXPECT_FALSE(row.button(1).visible) << "no food";

    input->InjectMouseMove(Screen(row.button(0).rect().center()));
    input->InjectKey(Key::Mouse0, true);
    engine.Frame();
    input->InjectKey(Key::Mouse0, false);
    engine.Frame();
    row.Refresh(true);
    EXPECT_EQ(own->items.at(0).count, 2);

    // The key is read by Refresh while it is held, hence the call between press and release. The
    // Refresh after the release must not use another unit: 2 becomes 1, not 0.
    input->InjectKey(Key::Alpha1, true);
    engine.Frame();
    row.Refresh(true);
    input->InjectKey(Key::Alpha1, false);
    engine.Frame();
    row.Refresh(true);
    EXPECT_EQ(own->items.at(0).count, 1);

    input->InjectKey(Key::Alpha1, true);
    engine.Frame();
    row.Refresh(false);  // over a screen the row neither shows nor reads its keys
    EXPECT_FALSE(row.button(0).Shown());
    EXPECT_EQ(own->items.at(0).count, 1);
}

}  // namespace
}  // namespace hd
