// Monument refreshes against the saved record and the network time, and what is saved.
#include "core/core.h"
#include "core/player_information_static.h"
#include "core/time_manager.h"
#include "openworld/monument_object.h"
#include "openworld/procedural_open_world.h"
#include "shelter/room_members.h"

#include <gtest/gtest.h>

#include <chrono>

namespace hd {
namespace {

using namespace std::chrono;

/// A guard that can die in place, as real enemies do: the body stays, the listeners hear of it.
class Guard final : public Component, public shelter::RoomEnemy {
public:
    std::vector<std::function<void(GameObject&)>> listeners;
    bool alive = true;
    // The flag falls before the listeners run, so a listener that asks IsAlive already gets false.
    // The object itself is not destroyed. A listener must not add another one during the call, as
    // that could move the vector being walked.
    void Die() {
        alive = false;
        for (auto& l : listeners) l(gameObject());
    }
    GameObject& RoomEnemyObject() override { return gameObject(); }
    bool IsAlive() const override { return alive; }
    shelter::ProceduralRoom* CurentRoom() const override { return nullptr; }
    void SetCurentRoom(shelter::ProceduralRoom*) override {}
    void AddRemoveListener(std::function<void(GameObject&)> l) override { listeners.push_back(std::move(l)); }
    bool IndividualHP() const override { return false; }
    void ShowBar() override {}
};

// Stands in for the world's spawning and counts the calls, so a test can tell a refresh from none.
// The counts add up until a test resets them.
class CountingHost final : public WorldHost {
public:
    int enemies = 0;
    int loot = 0;
    GameObject* CreateEnemy(const std::string& name, Vec3, Quat, GameObject& parent) override {
        ++enemies;
        GameObject& o = parent.engine().CreateObject(name);
        o.transform().SetParent(&parent.transform(), false);
        // The guard component is what lets the monument ask whether this enemy still lives; loot
        // gets no such component.
        o.AddComponent<Guard>();
        return &o;
    }
    GameObject* CreateLoot(const std::string& name, Vec3, Quat, GameObject& parent) override {
        ++loot;
        GameObject& o = parent.engine().CreateObject(name);
        o.transform().SetParent(&parent.transform(), false);
        return &o;
    }
};

// One refresh of this camp makes 3 enemies, all from the single spawn point, and 2 pieces of loot,
// since 5 are wanted but there are only two spots. The tests below rely on these two numbers.
MonumentKind Camp(bool once) {
    MonumentKind k;
    k.textName = "Camp";
    k.onceEnemy = once;
    k.enemyes = {"Zombie"};
    k.PointSpawnEnemy = {{0, 0, 0}};
    k.countEnemy = 3;
    k.lootPref = {"Crate"};
    k.pointslootSpawn = {{1, 0, 0}, {2, 0, 0}};
    k.countLoot = 5;  // more than the spots: one per spot
    return k;
}

// The game state, the network time and the monument list are static and outlive a test, so the
// fixture sets up the first two each time and clears the state and the list afterwards.
class Monuments : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerInformationStatic::gameState = std::make_unique<GameState>();
        // The hour matters: at 15:00 on 10 March a date of 03/10/2026, read as midnight, has
        // already passed, while 03/11/2026 is still 9 hours away.
        TimeManager::DataNet = local_days{2026y / 3 / 10} + hours(15);
    }
    void TearDown() override {
        PlayerInformationStatic::gameState.reset();
        // The list holds plain pointers to monuments owned by this test's engine, so leaving them
        // in would hand the next test dangling ones.
        MonumentObject::monuments.clear();
    }
    // Setup is done here but Init is left to the test, which can first save a record, change the
    // lists or set the id.
    MonumentObject& Make(bool once) {
        GameObject& o = engine.CreateObject("Camp");
        auto& m = o.AddComponent<MonumentObject>();
        m.Setup(Camp(once), host);
        return m;
    }
    void Save(const std::string& date, int alive) {
        // The record's key is the kind's text name followed by the object's id, here 0; the save
        // test sets id 4 and looks up Camp4.
        PlayerInformationStatic::gameState->AddMonumentStatic({"Camp0", date, alive});
    }
    Engine engine;
    CountingHost host;
};

TEST_F(Monuments, RefreshFollowsTheSavedRecordAndTheNetworkTime) {
    struct Case { const char* name; bool once; const char* date; int alive; bool refreshed; };
    // Guards alive at the save bring a refresh whatever the date. A cleared monument refreshes
    // once its date has come, or when the date cannot be read, but a one-time monument never does
    // after being cleared.
    const Case cases[] = {
        {"never saved", false, nullptr, 0, true},
        {"alive at save, date ahead", false, "03/12/2026", 1, true},
        {"cleared, date ahead", false, "03/11/2026", 0, false},
        {"cleared, due today (midnight)", false, "03/10/2026", 0, true},
        {"cleared, past", false, "01/01/2025", 0, true},
        {"one-time, cleared", true, "01/01/2025", 0, false},
        {"one-time, guards left", true, "03/12/2026", 2, true},
        {"unreadable date, cleared", false, "someday", 0, true},
    };
    for (const Case& c : cases) {
        // A fresh state drops the record of the case before; a null date then leaves the monument
        // without any record.
        PlayerInformationStatic::gameState = std::make_unique<GameState>();
        if (c.date) Save(c.date, c.alive);
        host.enemies = host.loot = 0;
        MonumentObject& m = Make(c.once);
        m.Init();
        EXPECT_EQ(host.enemies, c.refreshed ? 3 : 0) << c.name;
        EXPECT_EQ(host.loot, c.refreshed ? 2 : 0) << c.name;
        if (c.refreshed) {
            // From 15:00 on 10 March this is 03:00 on the 11th for a one-time camp and 15:00 on
            // the 11th for the other.
            EXPECT_EQ(m.timeNext, TimeManager::DataNet + (c.once ? hours(12) : hours(24))) << c.name;
        }
        // The old camp goes before the next case makes its own, and the frame lets the engine
        // carry out the removal.
        engine.Destroy(m.gameObject());
        engine.Frame();
    }
}

TEST_F(Monuments, AClearedMonumentDoesNotRefillOnReturnBeforeASave) {
    Save("01/01/2025", 2);  // saved with guards alive: refreshes at load
    MonumentObject& m = Make(false);
    m.Init();
    ASSERT_EQ(host.enemies, 3);
    // All three guards are gone, yet the saved record still says 2 alive, which by itself would
    // call for a refresh.
    for (auto& e : m.enemiesInWorld) engine.Destroy(*e);
    engine.Frame();
    m.Init();  // brought back into view: the live state counts, not the old record
    // A refill would bring the count to 6.
    EXPECT_EQ(host.enemies, 3);
}

TEST_F(Monuments, SaveObjectsStoresIdDateWithoutTimeAndLivingGuards) {
    MonumentObject& m = Make(false);
    // SaveObjects is static and works from this list, so the monument is entered here by hand, and
    // it is the only one saved.
    MonumentObject::monuments = {&m};
    m.idObject = 4;
    m.Init();
    engine.Destroy(*m.enemiesInWorld[0]);
    // A guard killed but still lying there as a body is not living either.
    GameObject* body = m.enemiesInWorld[1].get();
    body->GetComponent<Guard>()->Die();
    engine.Frame();
    // The body must still exist here; otherwise the count below would only show that destroyed
    // guards are left out, not that dead ones are.
    ASSERT_NE(body->GetComponent<Guard>(), nullptr);
    MonumentObject::SaveObjects();
    const MonumentsStatic* saved = PlayerInformationStatic::gameState->GetSavedMonumentObjet("Camp4");
    ASSERT_NE(saved, nullptr);
    // The next refresh is at 15:00 on 11 March, but only the day is stored, so once loaded it
    // counts from midnight of that day.
    EXPECT_EQ(saved->timeLast, "03/11/2026");
    // Of three guards one is destroyed and one is dead, which leaves 1.
    EXPECT_EQ(saved->countEmeny, 1);
}

TEST_F(Monuments, EmptyKindsOrSpotsWithPositiveCountsSpawnNothing) {
    // The counts stay at 3 and 5 throughout. First the kinds are empty while the spots remain,
    // then the kinds return and the enemy spots are empty; picking from either empty list would
    // read past its end. SpawnEnemy is called directly to reach the second state without depending
    // on Init's refresh decision.
    MonumentObject& m = Make(false);
    m.enemyes.clear();
    m.lootPref.clear();
    m.Init();
    m.PointSpawnEnemy.clear();
    m.enemyes = {"Zombie"};
    m.SpawnEnemy();
    EXPECT_EQ(host.enemies, 0);
    EXPECT_EQ(host.loot, 0);
}

/// The room as a monument's visibility sees it: requests to the master are recorded.
class VisibilityRoom final : public WorldNetwork {
public:
    bool master = true;
    std::vector<std::pair<int, bool>> sent;
    bool inRoom() const override { return true; }
    bool isMaster() const override { return master; }
    std::optional<int> Map() const override { return 0; }
    float TimeOfDay() const override { return 0; }
    DayType TypeDay() const override { return DayType::Sun; }
    void OnCreateOpenWorld(int) override {}
    GameObject* InstantiateSceneObject(const std::string&, Vec3, Quat) override { return nullptr; }
    // The request is only written down and never delivered, so a test can tell sending it from the
    // change made when it arrives.
    void SetActiveMonument(int index, bool value) override { sent.emplace_back(index, value); }
};

class VisibilityHost final : public WorldHost {
public:
    // Null means offline; a test enters a room by pointing this at one.
    WorldNetwork* net = nullptr;
    WorldNetwork* network() override { return net; }
};

class MonumentVisibility : public Monuments {
protected:
    void SetUp() override {
        // The base goes first, because the monuments made below expect the game state and the
        // network time to be in place.
        Monuments::SetUp();
        // The world object is never started: only its monument list and counts are used.
        world = &engine.CreateObject("World").AddComponent<ProceduralOpenWorld>();
        world->host = &worldHost;
        for (int i = 0; i < 2; ++i) world->monuments.push_back(&Make(false));
    }
    void TearDown() override {
        Core::Clear();
        Monuments::TearDown();
    }
    bool Active(int i) const { return world->monuments[size_t(i)]->gameObject().activeSelf(); }
    VisibilityHost worldHost;
    VisibilityRoom room;
    ProceduralOpenWorld* world = nullptr;
};

TEST_F(MonumentVisibility, TheMasterCountsRequestsAndShowsAMonumentWhileAnyPeerWantsIt) {
    struct Case { const char* name; std::vector<bool> requests; int count; bool active; };
    // A show adds one and a hide takes one away, never below zero, and the monument is active
    // while the count is above zero. The last row runs 1, 0, 0, 1; without the stop at zero it
    // would run 1, 0, -1, 0 and hide a monument that a peer wants.
    const Case cases[] = {
        {"first hide", {false}, 0, false},
        {"first show", {true}, 1, true},
        {"two shows, one hide", {true, true, false}, 1, true},
        {"more hides than shows stop at zero", {true, false, false}, 0, false},
        {"shown again after falling to zero", {true, false, false, true}, 1, true},
    };
    for (const Case& c : cases) {
        // Only the counts are reset. The object keeps the active state the previous case left, so
        // the first show also has to switch on what was hidden.
        world->CountActiveMonument.clear();
        for (bool value : c.requests) world->_SetActiveMonument(1, value);
        MonumentObject* m = world->monuments[1];
        EXPECT_EQ(world->CountActiveMonument[m], c.count) << c.name;
        EXPECT_EQ(Active(1), c.active) << c.name;
        EXPECT_TRUE(Active(0)) << c.name << ": another monument changed";
    }
    // A peer's index outside the list is refused.
    for (int bad : {-1, 2, 1 << 30}) world->_SetActiveMonument(bad, false);
    // The refused indexes are one below the list, the first past its two entries, and a very large
    // one. Each asks to hide, so that a request landing on monument 0 would be seen here.
    EXPECT_TRUE(Active(0));
}

TEST_F(MonumentVisibility, OfflineSetsTheObjectAndInARoomAsksTheMaster) {
    world->SetActiveMonument(*world->monuments[1], false);
    EXPECT_FALSE(Active(1)) << "offline: at once";
    world->SetActiveMonument(*world->monuments[1], true);
    EXPECT_TRUE(Active(1));
    worldHost.net = &room;
    world->SetActiveMonument(*world->monuments[1], false);
    // Were the master to act at once as well, its request would not go through the same count as
    // those of its peers.
    EXPECT_TRUE(Active(1)) << "the master waits for its own request to arrive";
    room.master = false;
    world->SetActiveMonument(*world->monuments[0], false);
    EXPECT_FALSE(Active(0)) << "another peer also hides it locally";
    // Only the two calls made in the room appear, in order; the offline ones sent nothing.
    EXPECT_EQ(room.sent, (std::vector<std::pair<int, bool>>{{1, false}, {0, false}}));
}

}  // namespace
}  // namespace hd
