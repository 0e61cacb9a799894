/*
 * Checks the shelter's doors alone, inside a room, on a generated floor and when built from a
 * template. A door reports to the outside through two callbacks, one for animation triggers and
 * one that makes its collider passable. The tests put recorders in their place and compare what
 * was recorded with curentStatus. What a door does by itself, such as following the player or its
 * room, happens during engine frames, while Open, Close and BugDoor act at once.
 */
#include "platform/template/template.h"
#include "shelter_test_support.h"

#include <gtest/gtest.h>

namespace hd::shelter {
namespace {

class DoorTest : public ::testing::Test {
protected:
    // Builds a door whose callbacks write into the fixture. They are installed before any frame
    // runs, so what the door reports in its first frame is recorded too.
    ProceduralDoor& MakeDoor(GameObject* parent = nullptr) {
        GameObject& o = engine.CreateObject("door");
        if (parent) o.transform().SetParent(&parent->transform(), false);
        auto& door = o.AddComponent<ProceduralDoor>();
        door.fireTrigger = [this](std::string_view t) { triggers.emplace_back(t); };
        door.setColliderTrigger = [this](bool t) { colliderIsTrigger = t; };
        return door;
    }
    Engine engine;
    std::vector<std::string> triggers;
    // Empty until the door first reports, so a door that never sets its collider cannot be
    // mistaken for one that set it to false.
    std::optional<bool> colliderIsTrigger;
};

TEST_F(DoorTest, OnlyRealChangesFireTheAnimation) {
    ProceduralDoor& door = MakeDoor();
    door.loftDoor = true;
    engine.Frame();
    struct Step {
        void (ProceduralDoor::*action)();
        std::vector<std::string> triggers;
        StatusDoor status;
        bool passable;
    };
    // The trigger lists are cumulative. The door starts open, so the first Open adds nothing, and
    // neither does the second Close. BugDoor plays its animation but leaves the door closed and
    // blocking.
    const Step steps[] = {
        {&ProceduralDoor::Open, {}, StatusDoor::open, true},
        {&ProceduralDoor::Close, {"Close"}, StatusDoor::close, false},
        {&ProceduralDoor::Close, {"Close"}, StatusDoor::close, false},
        {&ProceduralDoor::BugDoor, {"Close", "Bug"}, StatusDoor::close, false},
        {&ProceduralDoor::Open, {"Close", "Bug", "Open"}, StatusDoor::open, true},
    };
    for (const Step& s : steps) {
        (door.*s.action)();
        EXPECT_EQ(triggers, s.triggers);
        EXPECT_EQ(door.curentStatus, s.status);
        EXPECT_EQ(colliderIsTrigger, s.passable);
    }
}

TEST_F(DoorTest, AFakeOpeningShowsTheDoorOpenWhileItStillBlocks) {
    ProceduralDoor& door = MakeDoor();
    door.loftDoor = true;
    engine.Frame();
    door.Close();
    // Forgets the "Close" just fired, so the list below holds only what the fake opening does.
    triggers.clear();
    door.StartRoutine(door.FakeOpenDoor());
    // No frame has run since the routine was started, so its first part, up to the first wait,
    // runs immediately.
    EXPECT_EQ(triggers, (std::vector<std::string>{"Open"}));
    // 540 frames are nine seconds and 120 more make eleven, so the closing animation must come
    // somewhere between the two.
    for (int frame = 0; frame < 60 * 9; ++frame) engine.Frame();
    EXPECT_EQ(triggers.size(), 1u) << "still open after 9 seconds";
    EXPECT_EQ(door.curentStatus, StatusDoor::close);
    EXPECT_EQ(colliderIsTrigger, false);
    for (int frame = 0; frame < 60 * 2; ++frame) engine.Frame();
    EXPECT_EQ(triggers, (std::vector<std::string>{"Open", "Close"}));
}

TEST_F(DoorTest, ADefaultDoorFollowsThePlayersDistance) {
    ProceduralDoor& door = MakeDoor();
    door.loftDoor = true;
    door.defoltDoor = true;
    GameObject& player = engine.CreateObject("player");
    // The door asks for the player through this callback, which lets the test move a plain object
    // instead of a full character.
    door.localPlayer = [&player] { return &player.transform(); };
    // The limit is strict: 14.9 opens and 15 closes. The order alternates between far and near, so
    // every row needs a change of state.
    const std::pair<float, StatusDoor> cases[] = {
        {20, StatusDoor::close}, {14.9f, StatusDoor::open}, {15, StatusDoor::close}, {3, StatusDoor::open}};
    for (auto [distance, status] : cases) {
        player.transform().SetPosition({distance, 0, 0});
        engine.Frame();
        EXPECT_EQ(door.curentStatus, status) << distance;
    }
}

TEST_F(DoorTest, ARoomDoorRegistersWithItsRoomAndMovesUnderIt) {
    GameObject& roomObject = engine.CreateObject("Room 0");
    auto& room = roomObject.AddComponent<ProceduralRoom>();
    GameObject& walls = engine.CreateObject("Walls");
    // The door is placed two levels below the room, so it has to search upwards past the walls to
    // find it.
    walls.transform().SetParent(&roomObject.transform(), false);
    ProceduralDoor& door = MakeDoor(&walls);
    // Registration and the move from the walls to the room both happen in this first frame.
    engine.Frame();
    ASSERT_EQ(room.proceduralDoors.size(), 1u);
    EXPECT_EQ(room.proceduralDoors[0], &door);
    EXPECT_EQ(door.transform().parent(), &roomObject.transform());
    EXPECT_TRUE(triggers.empty()) << "an open door starts open without replaying the animation";
    EXPECT_EQ(colliderIsTrigger, true);
    // With no enemy counted the room keeps its doors open.
    door.Close();
    // The room's own update undoes the manual Close within one frame.
    engine.Frame();
    EXPECT_EQ(door.curentStatus, StatusDoor::open);
}

}  // namespace
}  // namespace hd::shelter

namespace hd::shelter {
namespace {

TEST(ShelterRoomDoors, TheBossRoomFakesItsDoorsAndKnowsItsExits) {
    test::RecordingHost host;
    Engine engine;
    ProceduralGenerate& generator = test::RunFloor(engine, "Shelter1", 9, &host);
    ASSERT_TRUE(generator.ready());
    ProceduralRoom& room = *generator.rooms.front();
    ASSERT_FALSE(room.proceduralDoors.empty());
    std::vector<std::string> triggers;
    // The recorders are installed after the floor has been generated, so earlier triggers are not
    // counted.
    for (ProceduralDoor* door : room.proceduralDoors)
        door->fireTrigger = [&triggers](std::string_view t) { triggers.emplace_back(t); };
    room.OpenFakeDoors();
    // One "Open" for each door: the fake opening must reach all doors of the room.
    EXPECT_EQ(triggers.size(), room.proceduralDoors.size());
    for (const auto& t : triggers) EXPECT_EQ(t, "Open");
    // One exit point per corridor entry, at its centre in world units.
    const auto exits = room.GetPointsExit();
    ASSERT_EQ(exits.size(), room.leaf->halls().size());
    // Entry centres are in tile units and world positions are five times as large, so a centre at
    // 3 lies at 15. The exits must also come in the same order as the halls.
    for (size_t k = 0; k < exits.size(); ++k) EXPECT_EQ(exits[k], room.leaf->halls()[k].GetCenter() * 5.0f);
}

}  // namespace
}  // namespace hd::shelter

namespace hd::shelter {
namespace {

TEST(ShelterTemplates, ADoorFromATemplateOpensAndClosesByName) {
    Registry registry;
    // The template finds "ProceduralDoor" and its fields by name in this registry, so the types
    // must be registered before the JSON is read.
    RegisterShelterTypes(registry);
    auto door = Template::FromJson(nlohmann::ordered_json::parse(R"({
        "name": "Door leaf",
        "components": [{"type": "ProceduralDoor", "speed": 2, "loftDoor": true, "curentStatus": "close"}]
    })"),
                                   "door test", registry);
    ASSERT_TRUE(door.ok()) << door.error();
    Engine engine;
    auto made = (*door)->Instantiate(engine);
    ASSERT_TRUE(made.ok()) << made.error();
    auto* component = (*made)->GetComponent<ProceduralDoor>();
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->speed, 2);
    // A door is open by default, so a closed one shows that the template's value was applied.
    EXPECT_EQ(component->curentStatus, StatusDoor::close);
    // Invoke looks the method up by its name. No callbacks are installed in this test and no frame
    // runs, so the change of status comes from the call alone.
    ASSERT_TRUE(registry.Invoke(*component, "Open").ok());
    EXPECT_EQ(component->curentStatus, StatusDoor::open);
    ASSERT_TRUE(registry.Invoke(*component, "Close").ok());
    EXPECT_EQ(component->curentStatus, StatusDoor::close);
}

}  // namespace
}  // namespace hd::shelter
