// Rooms at run time: waking, entering, locking and counting enemies.
#include "shelter_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace hd::shelter {
namespace {

using test::EnemyHost;
using test::FakeEnemy;
using test::FakePlayer;

// Drives the rooms of a generated floor through entry, locking, sleeping and enemy counting, with
// fake players and enemies standing in for the real ones. The fixture builds one floor from a
// fixed seed on a host without a network, and its helpers pick rooms and measure how many cells
// lie between them. Tests then call the room's own methods directly and compare which rooms are
// active, where doors stand and who is counted. The last two tests do without the fixture, because
// their host needs a fake network set before any room acts.
class RoomsAtRunTime : public ::testing::Test {
protected:
    void SetUp() override {
        generator = &test::RunFloor(engine, "Shelter1", 1, &host);
        ASSERT_TRUE(generator->ready());
        engine.Frame();  // doors register with their rooms
    }
    // Rounds to the nearest cell instead of truncating, so float noise cannot move a room into the
    // next cell: with a step of 20, x = 39.99 gives 2, not 1.
    IVec2 Cell(const ProceduralRoom& r) const {
        const float step = generator->settings->offsetLeafs;
        return {int(std::lround(r.leaf->position().x / step)), int(std::lround(r.leaf->position().y / step))};
    }
    // Counts steps along the two axes, so diagonal rooms are not neighbours: cells (0,0) and (1,1)
    // are 2 apart.
    int Steps(const ProceduralRoom& a, const ProceduralRoom& b) const {
        const IVec2 d = Cell(a) - Cell(b);
        return std::abs(d.x) + std::abs(d.y);
    }
    bool Active(const ProceduralRoom& r) const { return r.Content->activeSelf(); }
    // Returns the first match in the generator's order, or null when no room fits, so callers
    // assert on the result before using it.
    ProceduralRoom* RoomWhere(const std::function<bool(ProceduralRoom&)>& test) {
        for (ProceduralRoom* r : generator->rooms)
            if (test(*r)) return r;
        return nullptr;
    }
    // Copies the pointers out, so a test can kill the enemies one by one while enemyOnRoom itself
    // shrinks.
    std::vector<FakeEnemy*> EnemiesOf(ProceduralRoom& room) {
        std::vector<FakeEnemy*> out;
        for (auto& e : room.enemyOnRoom) out.push_back(e->GetComponent<FakeEnemy>());
        return out;
    }
    // Also true for a room without doors, which is why the locking test first asserts that its
    // room has some.
    bool AllDoors(ProceduralRoom& room, StatusDoor status) {
        return std::all_of(room.proceduralDoors.begin(), room.proceduralDoors.end(),
                           [&](ProceduralDoor* d) { return d->curentStatus == status; });
    }

    EnemyHost host;  // outlives the engine, whose generator calls it when destroyed
    Engine engine;
    ProceduralGenerate* generator = nullptr;
};

TEST_F(RoomsAtRunTime, TheLocalPlayerIsLockedInUntilTheLastEnemyDies) {
    ProceduralRoom* armed = RoomWhere([](ProceduralRoom& r) { return !r.enemiesBuffer.empty(); });
    ASSERT_NE(armed, nullptr);
    armed->SetActive(true);
    ASSERT_FALSE(armed->proceduralDoors.empty());
    auto& player = engine.CreateObject("Player").AddComponent<FakePlayer>();
    armed->PlayerEntered(player);
    EXPECT_TRUE(armed->isOpened);
    EXPECT_EQ(player.room, armed);
    EXPECT_EQ(player.targets.size(), armed->enemyOnRoom.size());
    EXPECT_TRUE(AllDoors(*armed, StatusDoor::close));
    std::vector<FakeEnemy*> enemies = EnemiesOf(*armed);
    for (size_t k = 0; k < enemies.size(); ++k) {
        enemies[k]->Kill();
        engine.Frame();
        // The two sides must agree after each death: with three enemies the doors may not all be
        // open after the first or second, and must all be open after the third.
        EXPECT_EQ(AllDoors(*armed, StatusDoor::open), k + 1 == enemies.size()) << "after " << k + 1 << " deaths";
    }
}

TEST_F(RoomsAtRunTime, EnteringAnEmptyRoomLeavesItOpenAndWakesItsNeighbours) {
    ProceduralRoom* start = generator->rooms.front();
    auto& player = engine.CreateObject("Player").AddComponent<FakePlayer>();
    start->PlayerEntered(player);
    engine.Frame();
    EXPECT_TRUE(AllDoors(*start, StatusDoor::open));
    for (ProceduralRoom* r : generator->rooms) {
        if (r == start) continue;
        // Checks both directions at once: a room one step away must be awake and one further off
        // asleep, so (1,0) wakes while (1,1) and (2,0) do not.
        EXPECT_EQ(Active(*r), Steps(*r, *start) == 1) << r->gameObject().name();
    }
}

TEST_F(RoomsAtRunTime, WakingFollowsTheCellsAndSparesRoomsWithPlayers) {
    ProceduralRoom* start = generator->rooms.front();
    // At two steps or more the room is no neighbour of the start room, so only the player inside
    // can be what keeps it awake.
    ProceduralRoom* far = RoomWhere([&](ProceduralRoom& r) { return Steps(r, *start) >= 2; });
    ASSERT_NE(far, nullptr);
    // A team-mate stands in a distant room; the local player walks into the start room.
    auto& mate = engine.CreateObject("Mate").AddComponent<FakePlayer>();
    mate.local = false;
    far->SetActive(true);
    // Set directly instead of through PlayerEntered, so that no entry logic runs for the team-mate
    // and the local player's entry alone decides which rooms wake.
    mate.room = far;
    auto& player = engine.CreateObject("Player").AddComponent<FakePlayer>();
    start->PlayerEntered(player);
    EXPECT_TRUE(Active(*far)) << "a room holding a player is never put to sleep";
    EXPECT_TRUE(Active(*start)) << "the entered room is left as it was";
    for (ProceduralRoom* r : generator->rooms) {
        if (r == start || r == far) continue;
        EXPECT_EQ(Active(*r), Steps(*r, *start) == 1) << r->gameObject().name();
    }
    // The team-mate leaves: entering another room now puts the distant one to sleep.
    mate.room = nullptr;
    // Entering the same room again makes it decide anew who sleeps. Since far is at least two
    // steps off, the next line expects it inactive.
    start->PlayerEntered(player);
    EXPECT_EQ(Active(*far), Steps(*far, *start) == 1);
}

TEST_F(RoomsAtRunTime, ATeamMateEnteringADistantRoomLeavesTheLocalPlayersNeighboursAwake) {
    ProceduralRoom* start = generator->rooms.front();
    // Three steps keep the two neighbourhoods apart: each neighbour of far is at least two steps
    // from start, so it would show up below if the team-mate's entry woke it.
    ProceduralRoom* far = RoomWhere([&](ProceduralRoom& r) { return Steps(r, *start) >= 3; });
    ASSERT_NE(far, nullptr);
    auto& player = engine.CreateObject("Player").AddComponent<FakePlayer>();
    start->PlayerEntered(player);
    auto& mate = engine.CreateObject("Mate").AddComponent<FakePlayer>();
    mate.local = false;
    far->SetActive(true);
    far->PlayerEntered(mate);
    for (ProceduralRoom* r : generator->rooms) {
        if (r == far) continue;
        // Zero steps is the start room itself, which must stay awake along with its neighbours.
        EXPECT_EQ(Active(*r), Steps(*r, *start) <= 1) << r->gameObject().name();
    }
}

TEST_F(RoomsAtRunTime, AnEnemyCountedByTwoRoomsLeavesBothWhenItDies) {
    ProceduralRoom* a = generator->rooms[0];
    ProceduralRoom* b = generator->rooms[1];
    GameObject& o = engine.CreateObject("Wanderer");
    auto& enemy = o.AddComponent<FakeEnemy>();
    a->AddRoomObject(o);
    // The repeated call is deliberate: adding an object the room already holds must not count it
    // twice.
    a->AddRoomObject(o);
    b->AddRoomObject(o);
    EXPECT_EQ(a->enemyOnRoom.size(), 1u) << "counted once per room";
    EXPECT_EQ(b->enemyOnRoom.size(), 1u);
    EXPECT_EQ(enemy.room, b) << "the last room it entered";
    // No frame runs after this, so both rooms must drop the enemy from within the listeners that
    // Kill calls.
    enemy.Kill();
    EXPECT_TRUE(a->enemyOnRoom.empty());
    EXPECT_TRUE(b->enemyOnRoom.empty());
    GameObject& corpse = engine.CreateObject("Corpse");
    corpse.AddComponent<FakeEnemy>().alive = false;
    a->AddRoomObject(corpse);
    EXPECT_TRUE(a->enemyOnRoom.empty()) << "a dead enemy is not counted";
}

TEST(RoomsOnTheMaster, ATeamMateEnteringASleepingRoomWakesItAndItsNeighboursForTheirEnemies) {
    test::RoomProperties props;
    test::FakeNetwork net(props, true);
    EnemyHost host;
    // Set before RunFloor, so that generation already sees a network on which this peer is the
    // master.
    host.net = &net;
    Engine engine;
    ProceduralGenerate& generator = test::RunFloor(engine, "Shelter1", 1, &host);
    ASSERT_TRUE(generator.ready());
    engine.Frame();
    const float step = generator.settings->offsetLeafs;
    const auto steps = [&](const ProceduralRoom& a, const ProceduralRoom& b) {
        const Point pa = a.leaf->position(), pb = b.leaf->position();
        return std::abs(int(std::lround(float(pa.x - pb.x) / step))) + std::abs(int(std::lround(float(pa.y - pb.y) / step)));
    };
    ProceduralRoom* start = generator.rooms.front();
    ProceduralRoom* far = nullptr;
    // There is no break, so the last room at least three steps away is the one kept.
    for (ProceduralRoom* r : generator.rooms)
        if (steps(*r, *start) >= 3) far = r;
    ASSERT_NE(far, nullptr);
    auto& player = engine.CreateObject("Player").AddComponent<FakePlayer>();
    start->PlayerEntered(player);
    // Without this precondition the checks after the team-mate's entry could pass with far having
    // been awake all along.
    ASSERT_FALSE(far->Content->activeSelf());
    // The team-mate walks into the far room, which sleeps on the master.
    auto& mate = engine.CreateObject("Mate").AddComponent<FakePlayer>();
    mate.local = false;
    far->PlayerEntered(mate);
    for (ProceduralRoom* r : generator.rooms)
        EXPECT_EQ(r->Content->activeSelf(), steps(*r, *start) <= 1 || steps(*r, *far) <= 1) << r->gameObject().name();
    EXPECT_TRUE(far->enemiesGenerated) << "its enemies are made for the team-mate";
}

TEST(RoomsOnAnotherPeer, ANonMasterPeerMakesNoEnemiesOfItsOwn) {
    test::RoomProperties props;
    test::FakeNetwork net(props, false);
    EnemyHost host;
    Engine engine;
    host.net = &net;
    auto& generator = engine.CreateObject("Generator").AddComponent<ProceduralGenerate>();
    generator.host = &host;
    auto& room = engine.CreateObject("Room").AddComponent<ProceduralRoom>();
    room.generator = &generator;
    // One name and one position are buffered by hand, so there is an enemy to make and the empty
    // lists below come from the peer not being master.
    room.enemiesBuffer = {"Zombie"};
    room.enemiesPosBuffer = {Vec3(0)};
    room.GenerateEnemyinActive();
    EXPECT_TRUE(host.created.empty());
    EXPECT_TRUE(net.shared.empty()) << "the master's shared objects stand for them";
    EXPECT_TRUE(room.enemyOnRoom.empty());
}

}  // namespace
}  // namespace hd::shelter
