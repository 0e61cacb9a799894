// Spawn points, the ways out of a level and the revival point on a downed team-mate.
#include "combat_fixture.h"

#include "core/event_manager.h"
#include "core/game_manager.h"
#include "core/online_manager.h"
#include "platform/render/outline.h"
#include "player/level_exits.h"
#include "player/level_spawn.h"
#include "player/revival_point.h"
#include "shelter/procedural_door.h"

namespace hd::testing {
namespace {

/// A room of several players: level requests go to the controller, which records them.
class RoomService : public OnlineService {
public:
    bool offlineMode() const override { return false; }
    bool inRoom() const override { return true; }
    bool isMasterClient() const override { return true; }
    // Level loading does nothing here, so a test sees a departure as a name in the controller's
    // list and not as a changed scene.
    void LoadLevelForRoom(const std::string&) override {}
    void SetRoomVisible(bool) override {}
    void InstantiateRoomObject(const std::string&, Vec3, Quat) override {}
};
class RecordingController : public OnlineGame {
public:
    // Names in the order they were asked for, with repeats kept, so that one request can be told
    // from two.
    std::vector<std::string> asked;
    void WaitOtherPlayer(const std::string& level) override { asked.push_back(level); }
    void RemoveWaitingPlayer(const std::string&) override {}
};
class PromptHud : public RecordingHud {
public:
    std::vector<std::string> prompts;
    // Returning true reports that the prompt was shown. The caller then has to wait for the
    // player's answer instead of leaving.
    bool ShowNextFloorMenu(const std::string& level) override {
        prompts.push_back(level);
        return true;
    }
};

// Adds a game manager to the combat fixture. Its player factory builds nothing: it notes the
// position asked for and hands back the fixture's own player, so the length of `spawned` is the
// number of spawns.
class LevelWaysTest : public PlayerCombatTest {
protected:
    GameManager* manager = nullptr;
    std::vector<Vec3> spawned;

    void SetUp() override {
        PlayerCombatTest::SetUp();
        manager = &engine.CreateObject("GameManager").AddComponent<GameManager>(GameOptions{});
        Core::gameManager = manager;
        manager->playerFactory = [this](Engine&, Vec3 position, bool) -> LocalPlayer* {
            spawned.push_back(position);
            return player;
        };
        Frames(1);  // the manager starts its run, which lets go of the current player
        // Put back after that frame, because the tests and the code under test reach the local
        // player through this pointer.
        Core::player = player;
    }
    // Builds a new room with two points 10 units apart, so 0 and 1 are the valid indexes. The
    // engine owns the room, and the reference is good until its object is destroyed.
    SpawnPlayer& Spawner(bool spawnRadius) {
        GameObject& room = engine.CreateObject("StartRoom");
        auto& spawn = room.AddComponent<SpawnPlayer>();
        spawn.spawnRadius = spawnRadius;
        for (Vec3 at : {Vec3(10, 0, 10), Vec3(20, 0, 10)}) {
            GameObject& point = engine.CreateObject("Point");
            point.transform().SetPosition(at);
            spawn.pointsSpawn.push_back({&point, {}});
        }
        return spawn;
    }
    /// A room with its level requests recorded.
    RecordingController& InRoom() {
        // The service has to be in place before the frame runs. The list is cleared after it, so
        // requests made while things start up do not count in the test.
        Core::online = &engine.CreateObject("Online").AddComponent<RoomService>();
        auto& controller = engine.CreateObject("Controller").AddComponent<RecordingController>();
        Core::onlineGame = &controller;
        Frames(1);
        controller.asked.clear();
        return controller;
    }
    /// Runs frames for `seconds` of game time.
    void Play(double seconds) {
        // Measured on the game clock in whole frames, so it can run over by part of a frame but
        // never falls short. Play(9.5) followed by Play(0.6) covers at least 10.1 seconds.
        const double end = engine.time().time + seconds;
        while (engine.time().time < end) engine.Frame();
    }
    // Dereferenced without a check, so the character must have a capsule collider.
    Collider& Body(Player& p) { return *p.gameObject().GetComponent<CapsuleCollider>(); }
};

TEST_F(LevelWaysTest, SpawnPointsTheirOffsetsAndIndexesFromOutside) {
    Core::loading = true;  // nothing spawns on its own before the floor is ready
    struct Case {
        const char* what;
        bool spawnRadius;
        int index;
        bool spawns;
        Vec3 point;
    } cases[] = {
        {"first point", false, 0, true, {10, 0, 10}},
        {"second point", false, 1, true, {20, 0, 10}},
        {"negative index", false, -1, false, {}},
        {"index past the list", false, 2, false, {}},
        {"with an offset", true, 1, true, {20, 0, 10}},
    };
    for (const Case& c : cases) {
        spawned.clear();
        // Each case needs a new spawner, because one that has spawned refuses to do so again.
        SpawnPlayer& spawn = Spawner(c.spawnRadius);
        Frames(1);
        EXPECT_EQ(spawn._Spawn(c.index), c.spawns) << c.what;
        ASSERT_EQ(spawned.size(), c.spawns ? 1u : 0u) << c.what;
        // A refused index leaves `spawned` empty, so there is no position to compare below.
        if (!c.spawns) continue;
        const Vec3 offset = spawned[0] - c.point;
        if (!c.spawnRadius) {
            EXPECT_EQ(offset, Vec3(0)) << c.what;
        }
        // The offset is horizontal only. A change in height would start the player above or below
        // the floor.
        EXPECT_EQ(offset.y, 0) << c.what;
        EXPECT_FALSE(spawn._Spawn(c.index)) << c.what << ": a second spawn on the same level";
        engine.Destroy(spawn.gameObject());
    }
    // Offsets are whole units from −2 to 1, and every one of them turns up.
    SpawnPlayer& spawn = Spawner(true);
    // Four whole values on each of two axes make 4 × 4 = 16 pairs. With even odds, 400 draws miss
    // one of them about once in ten thousand million runs.
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 400; ++i) {
        const Vec3 o = spawn.Offset(engine.random());
        EXPECT_EQ(o, glm::round(o));
        ASSERT_TRUE(o.x >= -2 && o.x <= 1 && o.z >= -2 && o.z <= 1) << o.x << ", " << o.z;
        seen.insert({int(o.x), int(o.z)});
    }
    EXPECT_EQ(seen.size(), 16u);
}

TEST_F(LevelWaysTest, TheLevelSpawnsItsPlayerOnceWhenItIsReady) {
    Core::loading = true;
    Spawner(false);
    Frames(2);
    EXPECT_TRUE(spawned.empty()) << "spawned while the level was still being built";
    Core::loading = false;
    // Raised twice on purpose: the second event finds the spawner already used and must add
    // nothing.
    EventManager::OnSpawnPlayer();
    EventManager::OnSpawnPlayer();
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0], Vec3(10, 0, 10));
    // Without a player record nothing is spawned.
    spawned.clear();
    // Loading is over by now, so the loading flag cannot be what holds the new spawner back.
    Core::pis = nullptr;
    Spawner(false);
    Frames(2);
    EXPECT_TRUE(spawned.empty());
}

TEST_F(LevelWaysTest, ASavedOpenWorldPositionIsUsedOnlyWhenItIsReal) {
    // A position of all zeros counts as nothing saved. Height -1 is still accepted and -1.5 is
    // not, so the lower limit lies between them. Outside the open world even a good position is
    // ignored.
    const struct {
        Vec3 saved;
        bool openWorld;
        bool used;
    } cases[] = {
        {{5, 0, 3}, true, true},    {{5, -1, 3}, true, true},  {{0, 0, 0}, true, false},
        {{5, -1.5f, 3}, true, false}, {{5, 0, 3}, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpawnPlayer::UsesWorldPosition(c.saved, c.openWorld), c.used)
            << c.saved.x << ", " << c.saved.y << ", " << c.saved.z << (c.openWorld ? " in the open world" : "");
}

TEST_F(LevelWaysTest, TheWayDownAsksLeavesOrLeavesOnEntering) {
    RecordingController& room = InRoom();
    // The trigger methods are called by hand below, so it does not matter that this body stands 30
    // units away.
    auto mate = CreatePlayerCharacter(engine, {30, 0, 0});
    ASSERT_TRUE(mate);
    (*mate)->remoteCopy = true;
    Frames(2);
    GameObject& way = engine.CreateObject("WayDown");
    auto& teleport = way.AddComponent<Teleport>();
    teleport.nameLevel = "Shelter2";
    Frames(1);

    teleport.OnTriggerEnter(Body(**mate));
    EXPECT_TRUE(room.asked.empty()) << "a remote copy's body took the way down";
    // With neither flag set, walking in only puts the way down on the player's list of usable
    // objects. Leaving the trigger has to take it off again.
    teleport.OnTriggerEnter(Body(*player));
    EXPECT_TRUE(room.asked.empty()) << "left without being used";
    EXPECT_EQ(std::count(player->nearObjects.begin(), player->nearObjects.end(), &teleport), 1);
    teleport.OnTriggerExit(Body(*player));
    EXPECT_EQ(std::count(player->nearObjects.begin(), player->nearObjects.end(), &teleport), 0);

    teleport.Use();
    EXPECT_EQ(room.asked, std::vector<std::string>{"Shelter2"});
    room.asked.clear();
    teleport.nextTeleport = true;
    teleport.OnTriggerEnter(Body(*player));
    EXPECT_EQ(room.asked, std::vector<std::string>{"Shelter2"}) << "walking in did not leave at once";

    // Asking: a HUD with the prompt shows it and nothing leaves until it is confirmed; a HUD
    // without one leaves at once.
    room.asked.clear();
    // The first use runs with the fixture's HUD, which shows no prompt, so the request goes out at
    // once. The second runs with PromptHud and must stop at the prompt.
    teleport.ask = true;
    teleport.nextTeleport = false;
    teleport.Use();
    EXPECT_EQ(room.asked.size(), 1u);
    room.asked.clear();
    auto& prompt = engine.CreateObject("PromptHud").AddComponent<PromptHud>();
    Core::hud = &prompt;
    teleport.Use();
    EXPECT_TRUE(room.asked.empty());
    EXPECT_EQ(prompt.prompts, std::vector<std::string>{"Shelter2"});
}

TEST_F(LevelWaysTest, TheDoorOfAWayDownFollowsThePlayersDistance) {
    GameObject& way = engine.CreateObject("WayDown");
    auto& teleport = way.AddComponent<Teleport>();
    auto& door = engine.CreateObject("Door").AddComponent<shelter::ProceduralDoor>();
    // Set by hand so that the first step starts from a known state.
    door.curentStatus = shelter::StatusDoor::close;
    teleport.door = &door;
    // The steps run in order on one door: closed at 12, opened at 9.5, closed again at 10.5. The
    // switch therefore lies between 9.5 and 10.5 in both directions.
    const struct {
        float distance;
        shelter::StatusDoor status;
    } steps[] = {{12, shelter::StatusDoor::close}, {9.5f, shelter::StatusDoor::open}, {10.5f, shelter::StatusDoor::close}};
    for (const auto& s : steps) {
        // Kinematic, so physics does not carry the player off the distance being tested. Body and
        // transform are moved together so that they agree during the frame.
        player->controller->SetIsKinematic(true);
        player->controller->MovePosition(Vec3(s.distance, 0, 0));
        player->transform().SetPosition(Vec3(s.distance, 0, 0));
        engine.Frame();
        EXPECT_EQ(door.curentStatus, s.status) << s.distance << " units away";
    }
}

TEST_F(LevelWaysTest, TheWayBackIsUsableAndHighlightedOnlyWithinReach) {
    RecordingController& room = InRoom();
    GameObject& way = engine.CreateObject("Ladder");
    way.transform().SetPosition({2.5f, 0, 0});
    auto& back = way.AddComponent<MoveTo>();
    back.nameLevel = "OpenWorld";
    Frames(2);
    EXPECT_EQ(std::count(player->nearObjects.begin(), player->nearObjects.end(), &back), 1);
    // The test adds no outline itself, so it has to come from MoveTo during the frames above. The
    // assertion guards the dereference that follows.
    ASSERT_NE(way.GetComponent<Outline>(), nullptr);
    EXPECT_TRUE(way.GetComponent<Outline>()->enabled());
    back.Use();
    EXPECT_EQ(room.asked, std::vector<std::string>{"OpenWorld"});
    // Moving the ladder and not the player changes the distance without involving the character's
    // physics. Reach ends somewhere between 2.5 and 3.5 units.
    way.transform().SetPosition({3.5f, 0, 0});
    Frames(1);
    EXPECT_EQ(std::count(player->nearObjects.begin(), player->nearObjects.end(), &back), 0);
    EXPECT_FALSE(way.GetComponent<Outline>()->enabled());
}

TEST_F(LevelWaysTest, ARevivalMarkerStaysInsideTheScreen) {
    const Vec2 screen(1280, 720);
    // A margin of 150 leaves x from 150 to 1280 - 150 = 1130 and y from 150 to 720 - 150 = 570. A
    // negative z is behind the camera: (100, 100) is mirrored to (1180, 620) and then clamped to
    // (1130, 570).
    const struct {
        const char* what;
        Vec3 point;
        Vec2 marker;
    } cases[] = {
        {"on screen", {600, 400, 5}, {600, 400}},
        {"off the left edge", {-300, 400, 5}, {150, 400}},
        {"off the right edge", {1500, 400, 5}, {1130, 400}},
        {"below the bottom", {600, -50, 5}, {600, 150}},
        {"above the top, in a corner", {2000, 900, 5}, {1130, 570}},
        {"behind the camera, mirrored", {100, 100, -5}, {1130, 570}},
    };
    for (const auto& c : cases) {
        const Vec2 at = HelpMarkerPoint(c.point, screen, 150);
        EXPECT_EQ(at, c.marker) << c.what;
    }
    // On a width of 200 the lowest x would be 150 and the highest 50, which is no range at all, so
    // each axis falls back to the middle of the screen.
    EXPECT_EQ(HelpMarkerPoint({10, 10, 1}, Vec2(200, 100), 150), Vec2(100, 50)) << "a screen narrower than both margins";
}

TEST_F(LevelWaysTest, ADownedTeamMateIsRevivedByATenSecondUseThatMovingCancels) {
    auto created = CreatePlayerCharacter(engine, {4, 0, 0});
    ASSERT_TRUE(created);
    Player& mate = **created;
    mate.remoteCopy = true;
    mate.correctPlayerPos = {4, 0, 0};  // where its owner's stream puts it
    Frames(2);
    mate.die = true;
    mate._WaitPlayers();
    mate._WaitPlayers();  // a repeat adds no second point
    Frames(2);
    auto* point = mate.gameObject().GetComponent<WaitOtherPlayer>();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(std::count(player->nearObjects.begin(), player->nearObjects.end(), point), 1) << "4 units is within reach";

    // Moving during the use cancels it.
    point->Use();
    EXPECT_EQ(player->PlayerStates(), States::Using);
    Play(5);
    EXPECT_EQ(player->PlayerStates(), States::Using);
    // The stick is held for two frames only. The 5 seconds before and 6 after add up to more than
    // ten, so a use that had survived the move would have woken the team-mate.
    JoystickManager::SetAxis("Move", Vec2(0, 1), true);
    Frames(2);
    JoystickManager::SetAxis("Move", Vec2(0), false);
    Play(6);
    EXPECT_TRUE(mate.wait);

    // Standing still for the whole ten seconds wakes the team-mate and takes the point away.
    player->controller->SetIsKinematic(true);
    // The stick moved the player, so it is put back at the origin, 4 units from the team-mate, and
    // held there.
    player->controller->MovePosition(Vec3(0));
    Frames(2);
    // Looked up again and not reused from before the cancelled use, since the component may have
    // been replaced meanwhile.
    point = mate.gameObject().GetComponent<WaitOtherPlayer>();
    ASSERT_NE(point, nullptr);
    point->Use();
    Play(9.5);
    EXPECT_TRUE(mate.wait) << "woke before ten seconds";
    Play(0.6);
    EXPECT_FALSE(mate.wait);
    Frames(2);
    EXPECT_EQ(mate.gameObject().GetComponent<WaitOtherPlayer>(), nullptr);
    EXPECT_TRUE(player->nearObjects.empty());
}

TEST_F(LevelWaysTest, ATeamMateDownOutOfReachIsNotUsable) {
    // Six units is out of reach where four was within it. The streamed position is set as well, or
    // the remote copy would drift away from the distance under test.
    auto created = CreatePlayerCharacter(engine, {6, 0, 0});
    ASSERT_TRUE(created);
    (*created)->remoteCopy = true;
    (*created)->correctPlayerPos = {6, 0, 0};
    Frames(2);
    (*created)->_WaitPlayers();
    Frames(2);
    EXPECT_TRUE(player->nearObjects.empty());
}

}  // namespace
}  // namespace hd::testing
