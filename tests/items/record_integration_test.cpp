// The item subsystem on the live player record: the inventory holds the record's lists,
// a new life wears the starting outfit, and a saved game round-trips inventories and
// containers.
#include "core/core.h"
#include "core/saved_game.h"
#include "items/container.h"
#include "items/player_record_access.h"
#include "persistence/json_controller.h"
#include "platform/core/log.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

// Runs the item code on the real player record in place of the fakes. Engine, catalogue and record
// are new for each test, while the game state and the list of saved objects are static and outlive
// them.
class RecordIntegration : public ::testing::Test {
protected:
    Engine engine;
    InventoryScript& catalogue = engine.CreateObject("InventoryScript").AddComponent<InventoryScript>();
    PlayerInformationStatic* record = nullptr;
    PlayerInventory* inventory = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalogue.Load());
        record = &MakeRecord();
        inventory = record->gameObject().GetComponent<PlayerInventory>();
    }
    // The round-trip test leaves pointers to objects of this engine in static variables. They are
    // cleared here, before the engine member is destroyed, so that the next test doesn't start
    // with dangling ones.
    void TearDown() override {
        Core::Clear();
        PlayerInformationStatic::gameState.reset();
        SevedObjectInventory::sevedObjects.clear();
    }
    PlayerInformationStatic& MakeRecord() {
        // Create alone is not enough for these tests: CompletePlayerRecord follows it both here
        // and for the restored record further down.
        PlayerInformationStatic& r = PlayerInformationStatic::Create(engine);
        CompletePlayerRecord(r);
        return r;
    }
    FastItem Make(const char* name, int count = 1) {
        // The name must exist in the catalogue, because the lookup result is used without a check.
        FastItem item = catalogue.FindByName(std::string("Item.") + name)->GetFastItem(engine.random());
        item.count = count;
        return item;
    }
};

TEST_F(RecordIntegration, TheInventoryHoldsTheRecordsLists) {
    ASSERT_NE(inventory, nullptr);
    // The cast converts to the interface type first, so both sides are compared as PlayerItems
    // pointers to the same object.
    EXPECT_EQ(record->inventory, static_cast<PlayerItems*>(inventory));
    inventory->AddItem(Make("Axe"), true);
    EXPECT_EQ(record->inventory->Items().size(), 1u);
}

TEST_F(RecordIntegration, ANewLifeWearsTheStartingOutfit) {
    inventory->AddItem(Make("Axe"), true);
    // Reset discards the axe added above, so the single item left is the starting one, both
    // carried and equipped.
    record->Reset();
    ASSERT_EQ(inventory->items.size(), 1u);
    EXPECT_EQ(inventory->items[0].index, InventoryScript::kStartItemIndex);
    EXPECT_TRUE(inventory->EquipmentItem(inventory->items[0]));
}

TEST_F(RecordIntegration, EatingReachesTheRecord) {
    record->food = 10.f;
    FastItem beans = Make("CannedBeans");
    const auto* kind = static_cast<const Food*>(catalogue.GetItem(beans));
    // The fixture never sets the current record itself, so this works only if making the record
    // has installed it.
    CurrentPlayerRecord()->AddReading(beans);
    // The expected gain comes from the catalogue entry, so rebalancing the food doesn't break the
    // test.
    EXPECT_FLOAT_EQ(record->food.Value(), 10.f + kind->AddFood);
}

TEST_F(RecordIntegration, SavedGameRoundTripsInventoryAndContainers) {
    FastItem axe = Make("Axe"), jacket = Make("LeatherJacket"), bandages = Make("Bandage", 4);
    inventory->AddItem(axe, true);
    inventory->AddItem(jacket, true);
    inventory->AddItem(bandages, true);
    // Carrying an item and wearing it are separate lists: both were added above, and Set also
    // places them in the first weapon position and the jacket's position 4.
    inventory->Set(0, axe);
    inventory->Set(4, jacket);
    inventory->AddRecipe(Make("RecipeAxe"));
    record->mail->gameObject().GetComponent<ObjectInventory>()->AddItem(Make("Coin", 30), true);

    GameObject& crateObject = engine.CreateObject("Crate");
    auto& saved = crateObject.AddComponent<SevedObjectInventory>();
    // This id is what ties the saved contents to the crate. The crate made in the second engine
    // gets the same one before it asks for its contents.
    saved.idObject = "3_14";
    auto& crate = crateObject.AddComponent<ObjectInventory>();
    crate.AddItem(Make("Pipe"), true);
    crate.AddItem(Make("Cloth", 6), true);

    Core::pis = record;
    PlayerInformationStatic::gameState = std::make_unique<GameState>(GameState::Create(false));
    SevedObjectInventory::sevedObjects = {record->mail, &saved};
    // The order matters: the record and game state are in place first, then the containers are
    // saved and the state updated, and the text is written last. Anything changed after that would
    // be absent from the text.
    SevedObjectInventory::SaveObjects();
    PlayerInformationStatic::gameState->Update();
    const std::string text = JsonCore::JsonHelper::ClassToJsonString(*PlayerInformationStatic::gameState);

    auto loaded = JsonCore::JsonHelper::JsonStringToClass<GameState>(text);
    ASSERT_TRUE(loaded) << loaded.error();
    // Restoring into a second engine with its own catalogue means the objects being filled are not
    // the ones that were saved.
    Engine other;
    InventoryScript& otherCatalogue = other.CreateObject("InventoryScript").AddComponent<InventoryScript>();
    ASSERT_TRUE(otherCatalogue.Load());
    PlayerInformationStatic& restored = PlayerInformationStatic::Create(other);
    CompletePlayerRecord(restored);
    loaded->playerStatic.Load(restored);
    auto* restoredInventory = restored.gameObject().GetComponent<PlayerInventory>();
    EXPECT_EQ(restoredInventory->items, inventory->items);
    EXPECT_EQ(restoredInventory->equipment, inventory->equipment);
    EXPECT_EQ(restoredInventory->blueprints, inventory->blueprints);

    GameObject& crateAgain = other.CreateObject("Crate");
    auto& savedAgain = crateAgain.AddComponent<SevedObjectInventory>();
    savedAgain.idObject = "3_14";
    auto& crateAgainInventory = crateAgain.AddComponent<ObjectInventory>();
    loaded->GetSevedObjectInventory(savedAgain);
    EXPECT_EQ(crateAgainInventory.items, crate.items);
}

TEST_F(RecordIntegration, BadSavedRecordsAreDroppedOnLoad) {
    log::Capture capture;
    PlayerStatic stored = PlayerStatic::From(*record);
    const FastItem good = Make("Axe");
    // Only the first entry can survive: index 9999 is not in the catalogue, and the third has a
    // valid index and type but a count of -4.
    stored.items = {good, FastItem(9999, 1, 1, 10, 3), FastItem(good.index, good.type, -4, 10, 4)};
    // Two saved positions are fewer than the eight expected, so loading must pad the list as well
    // as blank the bad second entry.
    stored.equipItem = {good, FastItem(9999, 1, 1, 10, 3)};
    stored.Load(*record);
    EXPECT_EQ(inventory->items, std::vector<FastItem>{good});
    EXPECT_EQ(inventory->equipment.size(), 8u);
    EXPECT_EQ(inventory->Get(0), good);
    EXPECT_TRUE(inventory->Get(1).IsNone());
    EXPECT_TRUE(capture.Contains("9999"));
}

TEST_F(RecordIntegration, BadSavedContainerEntriesAreDroppedAndTheRestKept) {
    const FastItem bandages = Make("Bandage", 5), axe = Make("Axe");
    // Of six entries only the first and last are good. Those between have a count of -4, an
    // unknown index, a type that doesn't match the axe, and a status of -1. The survivors must
    // keep their order.
    ObjectsStatic stored{"3_14", "12/24/2026",
                         {bandages, FastItem(bandages.index, bandages.type, -4, 100, 7), FastItem(9999, 1, 1, 10, 3),
                          FastItem(axe.index, axe.type + 1, 1, 50, 8), FastItem(axe.index, axe.type, 1, -1, 9), axe}};
    // Either component may come first on the object; the contents shown are those saved.
    for (bool savedSideFirst : {true, false}) {
        SCOPED_TRACE(savedSideFirst ? "saved side first" : "container first");
        log::Capture capture;
        GameObject& object = engine.CreateObject("Crate");
        SevedObjectInventory* saved = nullptr;
        ObjectInventory* crate = nullptr;
        // Exactly one of the two conditional lines runs, so saved is set in both rounds and only
        // the order of the components differs.
        if (savedSideFirst) saved = &object.AddComponent<SevedObjectInventory>();
        crate = &object.AddComponent<ObjectInventory>();
        if (!savedSideFirst) saved = &object.AddComponent<SevedObjectInventory>();
        saved->idObject = "3_14";
        stored.Load(*saved);
        EXPECT_EQ(crate->items, (std::vector<FastItem>{bandages, axe}));
        EXPECT_TRUE(capture.Contains("Saved container \"3_14\"")) << capture.Text();
        // Adding after the load tells a shared list from a copy: if the saved side held its own
        // copy, the pipe would be missing from what it writes.
        crate->AddItem(Make("Pipe"), true);
        EXPECT_EQ(ObjectsStatic::From(*saved).items, crate->items) << "the list saved is the list shown";
    }
    // The mail box too.
    stored.id = "Mail";
    stored.Load(*record->mail);
    EXPECT_EQ(record->mail->gameObject().GetComponent<ObjectInventory>()->items, (std::vector<FastItem>{bandages, axe}));
}

TEST_F(RecordIntegration, AddingNoneOrLessThanOnePieceChangesNothing) {
    const FastItem bandages = Make("Bandage", 5);
    inventory->AddItem(bandages, true);
    // Bandages stack, so a piece count that slipped through would show up in the total: adding -4
    // to 5 would leave 1.
    for (int count : {0, -4}) {
        FastItem odd = bandages;
        odd.count = count;
        EXPECT_FALSE(inventory->AddItem(odd, true)) << count;
    }
    ASSERT_EQ(inventory->items.size(), 1u);
    EXPECT_EQ(inventory->items[0].count, 5);
}

}  // namespace
}  // namespace hd
