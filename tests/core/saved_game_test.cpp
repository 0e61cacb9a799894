/*
 * Checks the saved-game records and the path between them and the running game. The records are
 * turned into JSON and read back, with key names, key order and number forms pinned because stored
 * games depend on them. The later tests go through PlayerInformationStatic::gameState: containers
 * store their items and renewal date there and restore from it at the next level, and a player
 * snapshot is loaded into a second record. Dates travel as month-first text, so the clock is set
 * by hand wherever a comparison depends on it.
 */
#include "core/core.h"
#include "core/core_templates.h"
#include "core/player_information_static.h"
#include "core/saved_game.h"
#include "core/seved_object_inventory.h"
#include "persistence/compact_json.h"
#include "persistence/record_reader.h"
#include "platform/template/template.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

namespace hd {
namespace {

using namespace std::chrono;

// Gives the keys in the order the document holds them, so comparing with a list checks order as
// well as spelling.
std::vector<std::string> Keys(const Json& json) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    return keys;
}

TEST(SavedGameRecords, KeysAreTheFieldNamesInOrder) {
    // These strings are the stored format. Renaming or moving a field in the record changes what
    // is written, and this list then fails.
    const std::vector<std::string> player = {
        "nickName",   "health",     "food",       "water",     "coins",      "defibrillator", "tutorialCompleted",
        "countKills", "timeAlive",  "countItems", "countScore", "level",     "score",         "ability",
        "boostTime",  "abilities",  "equipItem",  "items",     "blueprints", "currentScene",  "energy",
        "scene",      "playerPositionOnWorld",    "MapFog",    "indexMap"};
    EXPECT_EQ(Keys(Json(PlayerStatic())), player);
    EXPECT_EQ(Keys(Json(GameState())),
              (std::vector<std::string>{"date", "playerStatic", "objectsStatics", "monumentsStatics"}));
    EXPECT_EQ(Keys(Json(ObjectsStatic())), (std::vector<std::string>{"id", "timeLast", "items"}));
    EXPECT_EQ(Keys(Json(MonumentsStatic())), (std::vector<std::string>{"id", "timeLast", "countEmeny"}));
    // The empty item is written out in full, with -1 for index and type but a count of 1, so a
    // count alone does not tell an empty slot.
    EXPECT_EQ(Json(FastItem::none).dump(), R"({"index":-1,"type":-1,"count":1,"status":0.0,"identification":0})");
    // Coordinates are stored as whole numbers cut towards zero: -1.7 becomes -1, not -2, and 2.9
    // becomes 2. A saved position therefore loses its fraction.
    EXPECT_EQ(Json(BrimVector(-1.7f, 2.9f, 0.5f)).dump(), R"({"x":-1,"y":2,"z":0})");
}

TEST(SavedGameRecords, NewPlayerDefaults) {
    const PlayerStatic fresh;
    // rfind with position 0 can match at the very start alone, which makes it a prefix test.
    EXPECT_EQ(fresh.nickName.rfind("Player", 0), 0u);
    // Skips the six letters of "Player"; stoi throws if no digits follow, which also fails the
    // test.
    const int number = std::stoi(fresh.nickName.substr(6));
    EXPECT_GE(number, 0);
    EXPECT_LE(number, 998);
    EXPECT_EQ(fresh.boostTime, "01/01/0001 00:00:00");
    EXPECT_EQ(fresh.scene, "Store");
    EXPECT_EQ(fresh.currentScene, "OpenWorld");
    EXPECT_EQ(fresh.level, 1);
}

TEST(SavedGameRecords, ReadingCompletesMissingFieldsAndRefusesWrongTypes) {
    // Just the date and one player field are present, so level 1 and health 100 below must come
    // from the defaults of the records.
    auto partial = ReadRecordJson<GameState>(R"({"date":"12/22/2026 10:00:00","playerStatic":{"coins":5}})");
    ASSERT_TRUE(partial) << partial.error();
    EXPECT_EQ(partial->playerStatic.coins, 5);
    EXPECT_EQ(partial->playerStatic.level, 1);
    EXPECT_FLOAT_EQ(partial->playerStatic.health, 100);
    EXPECT_TRUE(partial->objectsStatics.empty());

    // In turn: text where a number belongs, a number where a list belongs, a list as the whole
    // document, and text that breaks off. Each must give an error and not a half-filled state.
    for (const char* bad : {R"({"playerStatic":{"coins":"many"}})", R"({"objectsStatics":7})", "[]", "{"}) {
        EXPECT_FALSE(ReadRecordJson<GameState>(bad)) << bad;
    }
}

TEST(SavedGameRecords, WholeStateRoundTrips) {
    GameState state;
    state.date = "12/22/2026 10:00:00";
    state.playerStatic.items = {FastItem(4, 1, 1, 55.5f, 1234), FastItem(7, 2, 3, 100, 99)};
    state.playerStatic.equipItem = std::vector<FastItem>(8, FastItem::none);
    // The equipped item is a full copy of the listed one, identity number included, which is how
    // loading later matches the two.
    state.playerStatic.equipItem[0] = state.playerStatic.items[0];
    state.playerStatic.MapFog = {0, 1, 1, 0};
    state.AddObjectStatic({"1_20", "12/23/2026", {FastItem(61, 5, 40, 100, 5)}});
    state.AddMonumentStatic({"tower", "12/24/2026", 3});
    auto read = ReadRecordJson<GameState>(WriteJson(Json(state), false));
    ASSERT_TRUE(read) << read.error();
    // Compares the written text rather than single fields, so a field lost or altered by reading
    // shows up without being named here.
    EXPECT_EQ(WriteJson(Json(*read), false), WriteJson(Json(state), false));
}

TEST(SavedGameRecords, DirectCompactWriterGivesTheDocumentWritersBytes) {
    // Saved states of every size, from a new game to a long run, with arbitrary numbers.
    std::mt19937 random(7);
    // The status takes arbitrary bits, so it can be a huge, tiny, infinite or not-a-number value.
    // Both writers get the same item, so the order in which the arguments are drawn does not
    // matter.
    auto item = [&] {
        return FastItem(int(random() % 200) - 1, int(random() % 12) - 1, int(random() % 500),
                        std::bit_cast<float>(uint32_t(random())), int(random()));
    };
    // The untouched state covers empty lists and default values, which the random rounds seldom
    // hit together.
    const GameState fresh;
    EXPECT_EQ(WriteCompactJson(fresh), WriteJson(Json(fresh), false));
    for (int round = 0; round < 40; ++round) {
        GameState state;
        state.date = "12/22/2026 10:00:00";
        PlayerStatic& p = state.playerStatic;
        p.health = float(random() % 10000) / 100;
        p.timeAlive = std::bit_cast<float>(uint32_t(random()));
        // The conversion to int can give negative numbers too, so signs are covered.
        p.coins = int(random());
        // Rounds 0, 3, 6 and so on use a name with a non-ASCII letter and quotes, to compare how
        // the two writers escape text.
        p.nickName = round % 3 ? "Player" + std::to_string(round) : "N\u00e9o \"quoted\"";
        for (size_t i = random() % 300; i > 0; --i) p.items.push_back(item());
        p.equipItem = std::vector<FastItem>(8, FastItem::none);
        for (size_t i = random() % 40; i > 0; --i) p.blueprints.push_back(item());
        p.abilities.assign(12, int(random() % 10));
        p.MapFog.assign(random() % 5000, 1);
        p.playerPositionOnWorld = BrimVector(float(random() % 1024), 0, float(random() % 1024));
        // The counter leads the id, as in "3_17" and "2_17", so ids never repeat within a state
        // and no container replaces another.
        for (int c = int(random() % 60); c > 0; --c) {
            ObjectsStatic container{std::to_string(c) + "_" + std::to_string(random() % 100), "12/23/2026", {}};
            for (size_t i = random() % 20; i > 0; --i) container.items.push_back(item());
            state.AddObjectStatic(std::move(container));
        }
        for (int m = int(random() % 30); m > 0; --m)
            state.AddMonumentStatic({"monument_" + std::to_string(m), "12/24/2026", int(random() % 5)});
        // Compares text and not records, since a not-a-number value would differ from itself.
        // ASSERT stops at the first bad round, as one mismatch can print a very long text.
        ASSERT_EQ(WriteCompactJson(state), WriteJson(Json(state), false)) << "round " << round;
    }
}

TEST(FastItemRecord, EqualityIdentityAndTheEmptyItem) {
    EXPECT_EQ(FastItem(), FastItem::none);
    EXPECT_TRUE(FastItem().IsNone());
    // With just index and type given, count is 1, status is 100 and an identity number is drawn.
    const FastItem axe(4, 1);
    EXPECT_EQ(axe.count, 1);
    EXPECT_FLOAT_EQ(axe.status, 100);
    EXPECT_GE(axe.identification, 1);
    EXPECT_LT(axe.identification, 999999);
    EXPECT_EQ(axe.Clone(), axe);
    // Half a point of wear is enough to make two items unequal, because status takes part in the
    // comparison.
    FastItem worn = axe.Clone();
    worn.status = 99.5f;
    EXPECT_NE(worn, axe);
    // The new identity comes from 1 to 998, a narrower range than the one checked for a newly made
    // item.
    const FastItem other = axe.CloneWithOtherId();
    EXPECT_GE(other.identification, 1);
    EXPECT_LE(other.identification, 998);
    const FastItem a(4, 1, 1, 50, 10), b(4, 1, 1, 50, 11);
    EXPECT_NE(a, b);  // same kind, other identity: a different entry
    // The hash joins the five fields with exclusive or; here 1, 2, 4, 0 and 8 share no bits and
    // give 15.
    EXPECT_EQ(FastItem(1, 2, 4, 0, 8).GetHashCode(), 1 ^ 2 ^ 4 ^ 0 ^ 8);
    // Status enters the hash as its raw float bits, not as a rounded number: 1.0f has the bits
    // 0x3F800000.
    EXPECT_EQ(FastItem(0, 0, 0, 1.0f, 0).GetHashCode(), 0x3F800000);

    FastItem coins(61, kCoinType, 1, 100, 1), bread(12, 2, 1, 100, 2);
    // The upper bound is excluded, so the draws are 10, 11 or 12. Fifty of them make a wrong bound
    // likely to show.
    for (int draw = 0; draw < 50; ++draw) {
        coins.SetRandomCountCoint(10, 13);
        EXPECT_GE(coins.count, 10);
        EXPECT_LT(coins.count, 13);
    }
    // The same call leaves an item of another type alone, so the count stays 1.
    bread.SetRandomCountCoint(10, 13);
    EXPECT_EQ(bread.count, 1);
}

TEST(GameStateRecords, StoredContainersAndMonumentsAreKeptOncePerId) {
    GameState state;
    state.AddObjectStatic({"a", "12/01/2026", {}});
    state.AddObjectStatic({"b", "12/02/2026", {}});
    // Adding a known id removes the old entry and appends the new one: a, b, a ends as b, a with
    // the later date.
    state.AddObjectStatic({"a", "12/03/2026", {FastItem(1, 7, 2, 100, 3)}});
    ASSERT_EQ(state.objectsStatics.size(), 2u);
    EXPECT_EQ(state.objectsStatics[0].id, "b");
    EXPECT_EQ(state.objectsStatics[1].timeLast, "12/03/2026");
    state.AddObjectStatic({"A", "12/04/2026", {}});  // ids compare by their exact text
    EXPECT_EQ(state.objectsStatics.size(), 3u);

    // The date is an output argument: a found container overwrites it with its stored date.
    DateTime date = MinDateTime();
    EXPECT_EQ(state.getItemsObject("a", date).size(), 1u);
    EXPECT_EQ(date, local_days{year{2026} / December / 3});
    // Set back first, so that the check below can tell an untouched date from the one written by
    // the previous lookup.
    date = MinDateTime();
    EXPECT_TRUE(state.getItemsObject("missing", date).empty());
    EXPECT_EQ(date, MinDateTime());

    state.AddMonumentStatic({"m", "12/05/2026", 4});
    // Monuments follow the same rule as containers: the second entry replaces the first, so the
    // count read back is 1 and not 4 or 5.
    state.AddMonumentStatic({"m", "12/06/2026", 1});
    ASSERT_EQ(state.monumentsStatics.size(), 1u);
    ASSERT_NE(state.GetSavedMonumentObjet("m"), nullptr);
    EXPECT_EQ(state.GetSavedMonumentObjet("m")->countEmeny, 1);
    EXPECT_EQ(state.GetSavedMonumentObjet("x"), nullptr);
}

// The result is true when the first date is strictly later, so equal dates give false. In the
// fourth row 1 February at midnight beats 31 January 23:00 by one hour; read day first, it would
// be 2 January and lose.
TEST(GameStateRecords, CompareDataReadsTheInvariantForm) {
    struct Case {
        const char* first;
        const char* second;
        bool later;
    };
    const Case cases[] = {
        {"12/22/2026 10:00:01", "12/22/2026 10:00:00", true},
        {"12/22/2026 10:00:00", "12/22/2026 10:00:00", false},
        {"01/02/2026 00:00:00", "12/31/2025 23:59:59", true},  // month first, not day first
        {"02/01/2026", "01/31/2026 23:00:00", true},           // short dates read as midnight
        {"22.12.2026 10:00:00", "01/01/0001 00:00:00", false}, // other cultures read as the smallest
        {"12/22/2026 10:00:00", "garbage", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameState::CompareData(c.first, c.second), c.later) << c.first << " vs " << c.second;
}

// Gives the container and player tests a record, an empty game state and a clock at noon on 22
// December 2026. These live in statics, so they are set up and taken down for each test.
class SavedContainerTest : public ::testing::Test {
protected:
    SavedContainerTest() : record(PlayerInformationStatic::Create(engine)) {
        Core::Clear();
        Core::pis = &record;
        PlayerInformationStatic::gameState = std::make_unique<GameState>();
        TimeManager::DataNet = local_days{year{2026} / December / 22} + hours{12};
    }
    // sevedObjects holds plain pointers to containers owned by the engine. The list is emptied
    // here, while the engine member still exists, so the next test does not meet dangling entries.
    ~SavedContainerTest() override {
        PlayerInformationStatic::gameState.reset();
        SevedObjectInventory::sevedObjects.clear();
        TimeManager::Reset();
        Core::Clear();
    }
    // Makes a container with daily renewal on. The tests call WaitStart themselves, so they can
    // check it without running a frame.
    SevedObjectInventory& Container(const std::string& id) {
        auto& container = engine.CreateObject("Crate").AddComponent<SevedObjectInventory>();
        container.idObject = id;
        container.updateTime = true;
        container.waitStart = true;
        return container;
    }

    Engine engine;
    PlayerInformationStatic& record;
};

TEST_F(SavedContainerTest, DailyRenewalAndItsStoredDate) {
    SevedObjectInventory& crate = Container("1_5");
    // With no stored entry initGenerate stays false, which marks the container as due for new
    // contents, and the next renewal is set 24 hours ahead.
    crate.WaitStart();  // nothing stored: due at once
    EXPECT_FALSE(crate.initGenerate);
    EXPECT_EQ(crate.timeLast, TimeManager::DataNet + days{1});

    crate.items = {FastItem(3, 2, 1, 100, 42)};
    SevedObjectInventory::SaveObjects();
    ASSERT_EQ(PlayerInformationStatic::gameState->objectsStatics.size(), 1u);
    // Saving keeps the day and drops the time: 23 December 12:00 is written as "12/23/2026".
    EXPECT_EQ(PlayerInformationStatic::gameState->objectsStatics[0].timeLast, "12/23/2026");

    // The next level: the container restores midnight of the next day, so it is not renewed.
    SevedObjectInventory& again = Container("1_5");
    // The clock still shows noon on the 22nd, before the stored midnight, so the saved items come
    // back and initGenerate becomes true.
    again.WaitStart();
    EXPECT_TRUE(again.initGenerate);
    EXPECT_EQ(again.timeLast, local_days{year{2026} / December / 23});
    EXPECT_EQ(again.items, crate.items);

    // From that midnight on it is renewed again.
    TimeManager::DataNet = local_days{year{2026} / December / 23};
    SevedObjectInventory& later = Container("1_5");
    later.WaitStart();
    EXPECT_FALSE(later.initGenerate);
}

TEST_F(SavedContainerTest, NothingRestoresBeforeAGameIsLoaded) {
    // Removes the state made by the fixture, as before a game is loaded. Restoring and both ways
    // of saving must then do nothing instead of following a null pointer.
    PlayerInformationStatic::gameState.reset();
    SevedObjectInventory& crate = Container("1_6");
    crate.WaitStart();
    EXPECT_TRUE(SevedObjectInventory::sevedObjects.empty());
    SevedObjectInventory::SaveObjects();  // no state: nothing happens
    PlayerInformationStatic::SaveLocal();
}

TEST_F(SavedContainerTest, PlayerSnapshotAndRestore) {
    // The axe and the coat are carried and worn; the third item stays out of the list, to be
    // slipped into the snapshot as an equipped item without a matching entry.
    const FastItem axe(4, 1, 1, 60, 11), coat(9, 4, 1, 80, 12), lost(5, 1, 1, 70, 13);
    record.inventory->Items() = {axe, coat};
    record.inventory->Equipment()[0] = axe;
    record.inventory->Equipment()[4] = coat;
    record.level = 3;
    record.abilities.damageMeleeeUpAbility.curent = 2;
    // Takes a copy, so the edits below change the snapshot and leave the source record as it was.
    PlayerStatic saved = PlayerStatic::From(record);
    EXPECT_EQ(saved.scene, "Store");  // no level yet
    EXPECT_EQ(saved.abilities.size(), 12u);
    EXPECT_TRUE(saved.MapFog.empty());

    saved.equipItem[1] = lost;  // not in the item list: the slot stays empty
    saved.nickName = "";
    saved.indexMap = 3;
    // A second record starts from its own defaults, so values found in it after Load must have
    // come from the snapshot.
    PlayerInformationStatic& other = PlayerInformationStatic::Create(engine);
    saved.Load(other);
    EXPECT_EQ(other.inventory->Equipment()[0], axe);
    EXPECT_EQ(other.inventory->Equipment()[1], FastItem::none);
    EXPECT_EQ(other.inventory->Equipment()[4], coat);
    EXPECT_EQ(other.level, 3);
    // This number is not among the stored keys; loading works it out again from level 3.
    EXPECT_EQ(other.scoreNextLevel, 280);
    EXPECT_EQ(other.abilities.damageMeleeeUpAbility.curent, 2);
    EXPECT_EQ(other.nickName.rfind("Player", 0), 0u);
    EXPECT_EQ(other.indexMap, -1) << "world fields load only after the intro";
}

TEST_F(SavedContainerTest, ALevelTemplatePlacesASavedContainerThatRestoresItself) {
    // The stored date lies after the fixture's clock, so the container is restored and not
    // renewed.
    PlayerInformationStatic::gameState->AddObjectStatic({"2_17", "12/30/2026", {FastItem(3, 2, 1, 100, 42)}});
    Registry registry;
    // Makes the component name in the JSON below known to the registry; the template is parsed
    // against it.
    RegisterCoreTemplates(registry);
    auto crate = Template::FromJson(
        Json::parse(R"({"name": "Crate", "components": [{"type": "SevedObjectInventory", "idObject": "2_17",
                        "updateTime": true}]})"),
        "crate test", registry);
    ASSERT_TRUE(crate) << crate.error();
    auto object = (*crate)->Instantiate(engine);
    ASSERT_TRUE(object) << object.error();
    engine.Frame();  // Start restores it
    auto* container = (*object)->GetComponent<SevedObjectInventory>();
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(container->initGenerate);
    EXPECT_EQ(container->items, std::vector<FastItem>{FastItem(3, 2, 1, 100, 42)});
    // A restored container enters itself in the shared list that SaveObjects works from.
    EXPECT_EQ(SevedObjectInventory::sevedObjects, std::vector<SevedObjectInventory*>{container});
    engine.Destroy(**object);
    // The frame lets the destruction take place. The container must then have left the list, or a
    // later save would follow a pointer to a destroyed object.
    engine.Frame();
    EXPECT_TRUE(SevedObjectInventory::sevedObjects.empty());
}

}  // namespace
}  // namespace hd
