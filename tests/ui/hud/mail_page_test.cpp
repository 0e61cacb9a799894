// The mail page: one unit of an entry a tap, the alarm when the inventory is full, and a unit
// claimed once whatever saves and loads come between the taps.
#include "core/core.h"
#include "core/saved_game.h"
#include "core/seved_object_inventory.h"
#include "items/container.h"
#include "items/player_record_access.h"
#include "persistence/json_controller.h"
#include "platform/ui/lists.h"
#include "platform/ui/widget.h"
#include "ui/hud/start_panels.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

// Gives a test a catalogue and a published record with an empty inventory. The helpers take the
// record as an argument, so they serve a record restored in a second engine too.
class MailPageTest : public ::testing::Test {
protected:
    Engine engine;
    InventoryScript& catalogue = engine.CreateObject("InventoryScript").AddComponent<InventoryScript>();
    PlayerInformationStatic* record = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalogue.Load());
        record = &PlayerInformationStatic::Create(engine);
        CompletePlayerRecord(*record);
        Core::pis = record;
        Inventory(*record).items.clear();
        Inventory(*record).maxWeigth = 0;
    }
    // The game state and the list of saved objects are static and outlive the fixture, so they are
    // cleared to keep one test's save out of the next.
    void TearDown() override {
        Core::Clear();
        PlayerInformationStatic::gameState.reset();
        SevedObjectInventory::sevedObjects.clear();
    }
    static PlayerInventory& Inventory(PlayerInformationStatic& r) { return *r.gameObject().GetComponent<PlayerInventory>(); }
    static ObjectInventory& Mail(PlayerInformationStatic& r) { return *r.mail->gameObject().GetComponent<ObjectInventory>(); }
    FastItem Bandages(int count) {
        FastItem item = catalogue.FindByName("Item.Bandage")->GetFastItem(engine.random());
        item.count = count;
        return item;
    }
    // Adds up counts and not entries, so the result is the same however the units are stacked.
    static int Units(const std::vector<FastItem>& items) {
        int n = 0;
        for (const FastItem& i : items) n += i.count;
        return n;
    }
};

TEST_F(MailPageTest, ThreeUnitsTakeThreeTapsAndAFullInventoryKeepsTheEntry) {
    Mail(*record).items = {Bandages(3)};
    ui::Widget page("mail");
    MailPage mail(engine, page);
    mail.Open();

    Inventory(*record).maxWeigth = 1;  // nothing fits beside what is carried
    // Pushed straight into the list, because the limit of 1 would not admit the axe's 1.5 kg.
    Inventory(*record).items.push_back(catalogue.FindByName("Item.Axe")->GetFastItem(engine.random()));  // 1.5 kg
    auto* list = static_cast<ui::ScrollList*>(page.Find("MailMenu"));
    // The tap goes through the list's own handler, so the wiring between the list and the page is
    // tested along with the pick-up.
    list->onClick(0);  // a tap
    EXPECT_TRUE(mail.dialogeMessage.shown) << "a full inventory answers with the alarm and says why";
    EXPECT_TRUE(page.Find("dialogeMessage")->visible);
    // The refused tap must not lose a unit: the entry is still there with its full count.
    ASSERT_EQ(Mail(*record).items.size(), 1u);
    EXPECT_EQ(Mail(*record).items[0].count, 3);
    Inventory(*record).items.clear();
    Inventory(*record).maxWeigth = 0;

    for (int tap = 1; tap <= 3; ++tap) {
        list->onClick(0);
        EXPECT_FALSE(mail.dialogeMessage.shown);
        EXPECT_EQ(Units(Inventory(*record).items), tap);
        // Units move and are neither made nor lost: after tap 2 the player holds 2 and the mail 1.
        EXPECT_EQ(Units(Mail(*record).items), 3 - tap);
    }
    EXPECT_TRUE(Mail(*record).items.empty());
    EXPECT_FALSE(mail.PickUp(0)) << "nothing is left";
    // An index below zero is refused like one past the end.
    EXPECT_FALSE(mail.PickUp(-1));
}

TEST_F(MailPageTest, AUnitIsClaimedOnceAcrossASaveAndALoad) {
    Mail(*record).items = {Bandages(3)};
    ui::Widget page("mail");
    MailPage mail(engine, page);
    ASSERT_TRUE(mail.PickUp(0));

    // The game state has to exist before the objects are saved and the state is updated, and both
    // must happen before it is turned into text; otherwise the text would miss the claim made
    // above.
    PlayerInformationStatic::gameState = std::make_unique<GameState>(GameState::Create(false));
    SevedObjectInventory::sevedObjects = {record->mail};
    SevedObjectInventory::SaveObjects();
    PlayerInformationStatic::gameState->Update();
    // Going through text and back shows that the claim survives in the written form and not just
    // in memory.
    auto loaded = JsonCore::JsonHelper::JsonStringToClass<GameState>(
        JsonCore::JsonHelper::ClassToJsonString(*PlayerInformationStatic::gameState));
    ASSERT_TRUE(loaded) << loaded.error();

    // A second engine stands for the next session, while the first record stays alive for
    // comparison.
    Engine next;
    InventoryScript& nextCatalogue = next.CreateObject("InventoryScript").AddComponent<InventoryScript>();
    ASSERT_TRUE(nextCatalogue.Load());
    PlayerInformationStatic& restored = PlayerInformationStatic::Create(next);
    CompletePlayerRecord(restored);
    loaded->playerStatic.Load(restored);
    // The mail is restored by its own call, apart from the player's record, so the two must agree:
    // 3 units less the claimed one leave 2.
    loaded->GetSevedObjectInventory(*restored.mail);
    EXPECT_EQ(Units(Mail(restored).items), 2);
    EXPECT_EQ(Units(Inventory(restored).items) - Units(Inventory(*record).items), 0) << "the claimed unit is in the load";

    // The page is given an engine and a widget but no record, so the restored one is published
    // before the page is used.
    Core::pis = &restored;
    ui::Widget nextPage("mail");
    MailPage nextMail(next, nextPage);
    EXPECT_TRUE(nextMail.PickUp(0));
    EXPECT_TRUE(nextMail.PickUp(0));
    // One claim before the save and two after it use up the three units, so a fourth attempt finds
    // nothing.
    EXPECT_FALSE(nextMail.PickUp(0));
    EXPECT_EQ(Units(Inventory(restored).items), Units(Inventory(*record).items) + 2);
}

}  // namespace
}  // namespace hd
