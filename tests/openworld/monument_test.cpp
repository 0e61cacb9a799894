// Monument refreshes against the saved record and the network time, and what is saved.
#include "core/player_information_static.h"
#include "core/time_manager.h"
#include "openworld/monument_object.h"

#include <gtest/gtest.h>

#include <chrono>

namespace hd {
namespace {

using namespace std::chrono;

class CountingHost final : public WorldHost {
public:
    int enemies = 0;
    int loot = 0;
    GameObject* CreateEnemy(const std::string& name, Vec3, Quat, GameObject& parent) override {
        ++enemies;
        GameObject& o = parent.engine().CreateObject(name);
        o.transform().SetParent(&parent.transform(), false);
        return &o;
    }
    GameObject* CreateLoot(const std::string& name, Vec3, Quat, GameObject& parent) override {
        ++loot;
        GameObject& o = parent.engine().CreateObject(name);
        o.transform().SetParent(&parent.transform(), false);
        return &o;
    }
};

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

class Monuments : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerInformationStatic::gameState = std::make_unique<GameState>();
        TimeManager::DataNet = local_days{2026y / 3 / 10} + hours(15);
    }
    void TearDown() override {
        PlayerInformationStatic::gameState.reset();
        MonumentObject::monuments.clear();
    }
    MonumentObject& Make(bool once) {
        GameObject& o = engine.CreateObject("Camp");
        auto& m = o.AddComponent<MonumentObject>();
        m.Setup(Camp(once), host);
        return m;
    }
    void Save(const std::string& date, int alive) {
        PlayerInformationStatic::gameState->AddMonumentStatic({"Camp0", date, alive});
    }
    Engine engine;
    CountingHost host;
};

TEST_F(Monuments, RefreshFollowsTheSavedRecordAndTheNetworkTime) {
    struct Case { const char* name; bool once; const char* date; int alive; bool refreshed; };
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
        PlayerInformationStatic::gameState = std::make_unique<GameState>();
        if (c.date) Save(c.date, c.alive);
        host.enemies = host.loot = 0;
        MonumentObject& m = Make(c.once);
        m.Init();
        EXPECT_EQ(host.enemies, c.refreshed ? 3 : 0) << c.name;
        EXPECT_EQ(host.loot, c.refreshed ? 2 : 0) << c.name;
        if (c.refreshed) {
            EXPECT_EQ(m.timeNext, TimeManager::DataNet + (c.once ? hours(12) : hours(24))) << c.name;
        }
        engine.Destroy(m.gameObject());
        engine.Frame();
    }
}

TEST_F(Monuments, AClearedMonumentDoesNotRefillOnReturnBeforeASave) {
    Save("01/01/2025", 2);  // saved with guards alive: refreshes at load
    MonumentObject& m = Make(false);
    m.Init();
    ASSERT_EQ(host.enemies, 3);
    for (auto& e : m.enemiesInWorld) engine.Destroy(*e);
    engine.Frame();
    m.Init();  // brought back into view: the live state counts, not the old record
    EXPECT_EQ(host.enemies, 3);
}

TEST_F(Monuments, SaveObjectsStoresIdDateWithoutTimeAndLivingGuards) {
    MonumentObject& m = Make(false);
    MonumentObject::monuments = {&m};
    m.idObject = 4;
    m.Init();
    engine.Destroy(*m.enemiesInWorld[0]);
    engine.Frame();
    MonumentObject::SaveObjects();
    const MonumentsStatic* saved = PlayerInformationStatic::gameState->GetSavedMonumentObjet("Camp4");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->timeLast, "03/11/2026");
    EXPECT_EQ(saved->countEmeny, 2);
}

TEST_F(Monuments, EmptyKindsOrSpotsWithPositiveCountsSpawnNothing) {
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

}  // namespace
}  // namespace hd
