// Building through the event hub: previews, turns, placing one unit, closing the panel after a
// placement, saved structures; the shootable barrel.
#include "building/barrel.h"
#include "building/building_panel.h"
#include "building/building_system.h"
#include "core/event_manager.h"
#include "platform/prefs/prefs.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

// The first argument is the item's index and the third its count: the tests start with three units
// of 57 and one of 59.
const FastItem kWall(57, 9, 3, 100);
const FastItem kFire(59, 9, 1, 100);

// Puts a BuildingSystem and a BuildingMenu on one object and stands in for the game around them
// with callbacks: structures are plain objects of the test's engine, and build items come from the
// `inventory` vector. Tests act through the menu, the system or the event hub and then look at the
// system's state, the units left and the number of objects made.
class Building : public ::testing::Test {
protected:
    void SetUp() override {
        // The hub is static and outlives a test, so it is emptied before this test's components
        // are added.
        EventManager::Clear();
        GameObject& o = engine.CreateObject("Level");
        system = &o.AddComponent<BuildingSystem>();
        menu = &o.AddComponent<BuildingMenu>();
        // Called for previews too, so `made` counts each preview started as well as structures
        // restored from a save.
        system->createStructure = [this](const FastItem& item, Vec3 p, Quat q) {
            GameObject& s = engine.CreateObject("Structure" + std::to_string(item.index));
            s.transform().SetPositionAndRotation(p, q);
            ++made;
            return &s;
        };
        system->prefs = &prefs;
        system->structuresKey = StructuresKey("Valley");
        menu->buildItems = [this] { return inventory; };
        // Takes a single unit, not the stack: 57 goes from 3 to 2 and keeps its entry, while 59
        // goes from 1 to 0 and its entry is erased. False means no unit was there to take.
        menu->takeOne = [this](const FastItem& item) {
            for (FastItem& f : inventory)
                if (f.index == item.index && f.count > 0) {
                    if (--f.count == 0) f = FastItem::none;
                    // Erasing shifts the vector that the loop is walking, so the function has to
                    // return right after it.
                    std::erase(inventory, FastItem::none);
                    return true;
                }
            return false;
        };
        // The menu fills its slots from buildItems, so this comes after the callbacks are set.
        menu->UpdateEquipItem();
    }
    void TearDown() override { EventManager::Clear(); }
    int Units(int index) const {
        int n = 0;
        for (const FastItem& f : inventory) n += f.index == index ? f.count : 0;
        return n;
    }

    Engine engine;
    PrefStore prefs{""};
    BuildingSystem* system = nullptr;
    BuildingMenu* menu = nullptr;
    // The order matters: Click(0) picks the wall and Click(1) the fire.
    std::vector<FastItem> inventory{kWall, kFire};
    int made = 0;
};

TEST_F(Building, PlacingTakesOneUnitAndClosingThePanelKeepsTheStructure) {
    menu->Click(0);
    ASSERT_TRUE(system->currentObject);
    // The Ref is taken before placing, because the system lets go of its current object then; it
    // turns false if the object is destroyed.
    Ref<GameObject> placed = system->currentObject;
    Vec3 hit(3.7f, 0.4f, 0.2f);
    menu->ClickZone(&hit);
    // Matches the grid of ConvertPosition with fractions cut off: x 3.7 becomes 3 and then 4, z
    // 0.2 becomes 0 and then -2. Height is not put through it, or 0.4 would give -2 instead of 0.
    EXPECT_EQ(placed->transform().position(), Vec3(4, 0, -2));
    system->OnCompleteBuild();
    system->OnCompleteBuild();  // a second press has nothing left to place
    EventManager::OnBreakBuilding();  // the panel closes
    // A frame has to pass for a destroyed object to be gone, so a structure wrongly removed by the
    // closing panel would show here.
    engine.Frame();
    EXPECT_TRUE(placed) << "the placed structure stays";
    EXPECT_EQ(Units(57), 2) << "one unit, not the stack";
    EXPECT_TRUE(system->currentItem.IsNone());
    ASSERT_EQ(system->placed.size(), 1u);
    // The fields are index, x, y, z and yaw.
    EXPECT_EQ(system->placed[0], (PlacedStructure{57, 4, 0, -2, 0}));
}

TEST_F(Building, PreviewsAreReplacedDroppedOrNeverMade) {
    menu->Click(0);
    Ref<GameObject> first = system->currentObject;
    menu->Click(0);  // the current slot again: nothing
    EXPECT_EQ(made, 1);
    menu->Click(1);  // another slot replaces the preview
    engine.Frame();
    EXPECT_FALSE(first);
    EXPECT_EQ(system->currentItem.index, 59);
    menu->ClickZone(nullptr);  // a tap that hits nothing leaves it in place
    // No position was ever given to this preview, so it is still at the origin.
    EXPECT_EQ(system->currentPosition, Vec3(0));
    Ref<GameObject> second = system->currentObject;
    EventManager::OnBreakBuilding();
    engine.Frame();
    EXPECT_FALSE(second) << "an unplaced preview goes with the panel";
    system->OnCompleteBuild();  // no preview: nothing is taken
    EXPECT_EQ(Units(57), 3);
    EXPECT_EQ(Units(59), 1);
    // Neither index names one of the two build items, so no preview may start.
    menu->Click(7);
    menu->Click(-1);
    EXPECT_FALSE(system->currentObject);
    inventory.clear();
    menu->UpdateEquipItem();
    EXPECT_TRUE(menu->slots.empty()) << "no build items, an empty grid";
}

TEST_F(Building, FourTurnsComeBackAndPositionsSnapLikeTheGrid) {
    menu->Click(0);
    const Quat start = system->currentObject->transform().rotation();
    for (int i = 0; i < 4; ++i) system->RotateObject();
    EXPECT_EQ(system->currentRotatoin.y, 0);
    // This comparison also sees the sign of the quaternion. Multiplying four quarter turns
    // together would give -start, the same orientation but a distance of 2, so the turned preview
    // has to end on the very same values.
    EXPECT_LT(glm::length(system->currentObject->transform().rotation() - start), 1e-5f);
    struct Case { int in, out; };
    // The results follow 2 * in - 2, so 3 gives 4 and -1 gives -4, except for 6, which stays 6
    // where the formula would give 10.
    for (Case c : {Case{0, -2}, {1, 0}, {2, 2}, {3, 4}, {4, 6}, {5, 8}, {6, 6}, {-1, -4}})
        EXPECT_EQ(BuildingMenu::ConvertPosition(c.in), c.out) << c.in;
}

TEST_F(Building, PlacedStructuresComeBackFromTheirOwnKey) {
    menu->Click(0);
    // A position sent through the hub is used as it is, without snapping: 6 and 8 come back
    // unchanged below.
    EventManager::OnPositionBuild({6, 0, 8});
    system->RotateObject();
    system->OnCompleteBuild();
    EXPECT_TRUE(prefs.HasKey("Structures.Valley"));
    EXPECT_FALSE(prefs.HasKey("GameState")) << "the saved game keeps its own fields";
    // A second engine with its own system shares only `prefs` with the first, so whatever it
    // restores must have come from the saved key.
    Engine other;
    BuildingSystem& restored = other.CreateObject("Level").AddComponent<BuildingSystem>();
    std::vector<Vec3> at;
    restored.createStructure = [&](const FastItem&, Vec3 p, Quat) {
        at.push_back(p);
        return &other.CreateObject("S");
    };
    restored.prefs = &prefs;
    restored.structuresKey = StructuresKey("Valley");
    restored.RestoreStructures();
    EXPECT_EQ(at, std::vector<Vec3>{Vec3(6, 0, 8)});
    // The same system is used again on purpose: restoring has to replace its list, not add to what
    // Valley left there.
    restored.structuresKey = StructuresKey("Marsh");
    restored.RestoreStructures();
    EXPECT_TRUE(restored.placed.empty()) << "another map has none";
    EXPECT_TRUE(StructuresFromJson("not json").empty());
    // An entry whose index is not a number is dropped alone; the good one before it is still read.
    EXPECT_EQ(StructuresFromJson(R"([{"index":57,"x":1,"y":0,"z":2,"yaw":90},{"index":"x"}])").size(), 1u);
}

// Adds the real panel on a 1280 by 720 screen, so that the tests go through pointer presses
// instead of calling the menu directly.
class BuildingPanelTest : public Building {
protected:
    void SetUp() override {
        // The panel takes references to the menu and the system, which the base set-up creates.
        Building::SetUp();
        ui.SetScreen({1280, 720});
        panel = std::make_unique<BuildingPanel>(ui.root(), *menu, *system,
                                                [](const FastItem& item) { return "icon" + std::to_string(item.index); },
                                                [this] { ++closed; });
        panel->Show(true);
        // Taps aim at widget rectangles, which have to be laid out first.
        ui.Layout();
    }
    /// A press and release at the middle of the widget.
    bool Tap(const ui::Widget& w) {
        const Vec2 at = w.rect().center();
        const bool taken = ui.PointerDown(at);
        ui.PointerUp(at);
        return taken;
    }
    // The name must exist in the panel, since the result of Find is dereferenced unchecked.
    ui::Widget& Button(const char* name) { return *panel->root().Find(name); }
    ui::Ui ui;
    // Declared after `ui`, so the panel is destroyed before the root it was built on.
    std::unique_ptr<BuildingPanel> panel;
    int closed = 0;
};

TEST_F(BuildingPanelTest, SlotsShowTheBuildItemsAndTheirTapsStartPreviews) {
    const auto& slots = panel->slots();
    EXPECT_EQ(slots[0]->image().sprite, "icon57");
    EXPECT_EQ(slots[0]->count().literal, "x3");
    EXPECT_EQ(slots[1]->image().sprite, "icon59");
    EXPECT_TRUE(slots[2]->free);
    EXPECT_FALSE(slots[2]->image().visible);

    EXPECT_TRUE(Tap(*slots[2]));  // a free slot: the press is the panel's, nothing starts
    EXPECT_FALSE(system->currentObject);
    slots[0]->tg = false;  // a slot switched off
    Tap(*slots[0]);
    EXPECT_FALSE(system->currentObject);
    slots[0]->tg = true;
    Tap(*slots[0]);
    ASSERT_TRUE(system->currentObject);
    Tap(*slots[0]);  // the current slot again
    EXPECT_EQ(made, 1);

    Tap(Button("rotate"));
    EXPECT_EQ(system->currentRotatoin.y, 90);
    Tap(Button("build"));
    EXPECT_EQ(Units(57), 2);
    // The count label is read only after a refresh, which brings it in line with the unit just
    // taken.
    panel->Refresh();
    EXPECT_EQ(slots[0]->count().literal, "x2") << "the slot follows the inventory";
    Tap(Button("close"));
    EXPECT_EQ(closed, 1);
    // Presses beside the panel reach the world (a tap there moves the preview).
    EXPECT_FALSE(ui.PointerDown({640, 300}));
    // Ends the press begun above, so no pointer is still down when the panel is hidden.
    ui.PointerUp({640, 300});
    panel->Show(false);
    ui.Layout();
    EXPECT_FALSE(ui.Covers(slots[1]->rect().center()));
}

TEST(BarrelTest, WholeHitsCountAndItExplodesOnceOnAnyNumberOfPeers) {
    Engine engine;
    Barrel& barrel = engine.CreateObject("Barrel").AddComponent<Barrel>();
    int explosions = 0;
    barrel.clipLaunch = [&](Vec3) { ++explosions; };
    barrel.DamageMessage(7.9f, {}, false);
    // Only whole points count: 7.9 takes 7, leaving 13 instead of 12.1. The second hit leaves 6,
    // so the barrel still stands.
    EXPECT_EQ(barrel.health, 13);
    barrel.DamageMessage(7.9f, {}, false);
    EXPECT_FALSE(barrel.exploded());
    barrel.DamageMessage(7.9f, {}, false);  // 20 - 7 - 7 - 7 < 0
    EXPECT_TRUE(barrel.exploded());
    // Calls the explosion directly, past the health check, so the barrel itself has to remember
    // that it has already gone off.
    barrel._Explode();  // a second peer's call
    barrel.DamageMessage(50, {}, false);
    EXPECT_EQ(explosions, 1);
    EXPECT_NE(engine.Find("Explode"), nullptr);
    barrel.DamageMessage(NAN, {}, false);
}

}  // namespace
}  // namespace hd
