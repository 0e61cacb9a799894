#include "platform/core/log.h"
#include "platform/navigation/navigation.h"
#include "shelter_test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace hd::shelter {
namespace {

std::vector<uint8_t> LayoutBytes(const std::string& floor, uint64_t seed) {
    test::RecordingHost host;
    Engine engine;
    ProceduralGenerate& generator = test::RunFloor(engine, floor, seed, &host);
    EXPECT_TRUE(generator.ready()) << floor;
    return ToByteArray(generator.PublishedList());
}

TEST(ShelterGenerate, TheSameSeedGivesTheSameLayoutByteForByte) {
    for (const char* floor : {"Shelter1", "Shelter3"}) {
        EXPECT_EQ(LayoutBytes(floor, 42), LayoutBytes(floor, 42)) << floor;
        EXPECT_NE(LayoutBytes(floor, 42), LayoutBytes(floor, 43)) << floor;
    }
}

TEST(ShelterGenerate, OfflineLoadingShowsItsStepsAndSpawnsThePlayerInTheStartRoom) {
    test::RecordingHost host;
    Engine engine;
    ProceduralGenerate& generator = test::RunFloor(engine, "Shelter1", 5, &host);
    ASSERT_TRUE(generator.ready());
    EXPECT_EQ(host.statuses, (std::vector<std::string>{"OpenWorld.BuildingGrid", "OpenWorld.BuildingRooms"}));
    EXPECT_EQ(host.loading, false);
    EXPECT_EQ(host.navigationBuilds, 1);
    ASSERT_EQ(host.spawns.size(), 1u);
    ProceduralRoom& start = *generator.rooms.front();
    EXPECT_EQ(start.leaf->roomContainer.indexConfig, kStartConfig);
    EXPECT_EQ(host.spawns[0], start.center * 5.0f);
    // Only the start room stays awake.
    for (size_t k = 0; k < generator.rooms.size(); ++k)
        EXPECT_EQ(generator.rooms[k]->Content->activeSelf(), k == 0) << k;
    // The spawn handler ran once and let go of the event.
    host.RaiseSpawnPlayer();
    EXPECT_EQ(host.spawns.size(), 1u);
}

/// Master and follower in one test room, each with its own engine.
/// A host whose navigation is built on worker threads and finishes when the test says so.
class WorkerNavigationHost : public test::RecordingHost {
public:
    std::shared_ptr<NavMeshBuildOperation> StartNavigation(GameObject&) override {
        ++navigationBuilds;
        return build;
    }
    void ShowLoadingProgress(float fraction) override { progress.push_back(fraction); }
    std::shared_ptr<NavMeshBuildOperation> build = std::make_shared<NavMeshBuildOperation>();
    std::vector<float> progress;
};

TEST(ShelterGenerate, ThePlayerIsSpawnedOnlyOnTheFinishedNavigationMesh) {
    WorkerNavigationHost host;
    Engine engine;
    ProceduralGenerate& generator = test::RunFloor(engine, "Shelter3", 2, &host, 10);
    EXPECT_EQ(host.navigationBuilds, 1);
    EXPECT_TRUE(host.spawns.empty()) << "spawned before the navigation mesh was built";
    EXPECT_NE(host.loading, false) << "loading ended before the navigation mesh was built";
    EXPECT_FALSE(generator.ready());
    host.build->progress = 0.5f;
    engine.Frame();
    ASSERT_FALSE(host.progress.empty());
    EXPECT_EQ(host.progress.back(), 0.5f);
    EXPECT_EQ(host.statuses, (std::vector<std::string>{"OpenWorld.BuildingGrid", "OpenWorld.BuildingRooms"}));

    host.build->isDone = true;  // as the navigation system sets it when the tiles are in
    for (int frame = 0; frame < 3 && !generator.ready(); ++frame) engine.Frame();
    ASSERT_TRUE(generator.ready());
    EXPECT_EQ(host.loading, false);
    EXPECT_EQ(host.spawns.size(), 1u);
}

/// Triangle count of the collision meshes, by the object that holds them.
std::map<std::string, size_t> CollisionTriangles(const test::RecordingHost& host) {
    std::map<std::string, size_t> out;
    for (const auto& c : host.colliders)
        if (c.mesh) out[c.owner] += c.mesh->triangleCount();
    return out;
}

/// The corners of every wall, in world space, as the floor's collision meshes hold them.
std::vector<Vec3> WallCorners(const test::RecordingHost& host) {
    std::vector<Vec3> out;
    for (const auto& c : host.colliders)
        if (c.mesh && c.owner == "Walls")
            for (const Vec3& v : c.mesh->vertices) out.push_back(Vec3(c.toWorld * Vec4(v, 1)));
    return out;
}

class ShelterPeers : public ::testing::Test {
protected:
    void RunMaster(uint64_t seed) {
        masterHost.net = &masterNet;
        master = &test::RunFloor(masterEngine, "Shelter2", seed, &masterHost);
        ASSERT_TRUE(master->ready());
    }
    ProceduralGenerate& StartFollower(uint64_t seed, int frames) {
        followerHost.net = &followerNet;
        return test::RunFloor(followerEngine, "Shelter2", seed, &followerHost, frames);
    }

    test::RoomProperties props;
    test::FakeNetwork masterNet{props, true}, followerNet{props, false};
    test::RecordingHost masterHost, followerHost;
    Engine masterEngine, followerEngine;
    ProceduralGenerate* master = nullptr;
};

TEST_F(ShelterPeers, AFollowerWaitsForThePublishedLayoutAndRebuildsTheSameFloor) {
    ProceduralGenerate& early = StartFollower(99, 5);
    EXPECT_FALSE(early.ready());
    EXPECT_EQ(followerHost.statuses, (std::vector<std::string>{"OpenWorld.WaitServer"}));
    RunMaster(17);
    ASSERT_EQ(props.isCreated, true);
    for (int frame = 0; frame < 10 && !early.ready(); ++frame) followerEngine.Frame();
    ASSERT_TRUE(early.ready());
    EXPECT_EQ(ToByteArray(early.PublishedList()), ToByteArray(master->PublishedList()))
        << "same rooms, corridors and recorded objects";
    // The follower shows the same objects and keeps every room awake.
    ASSERT_EQ(early.rooms.size(), master->rooms.size());
    for (ProceduralRoom* room : early.rooms) EXPECT_TRUE(room->Content->activeSelf());
    // In the same order: what takes the first room for the start finds it on both.
    for (size_t k = 0; k < early.rooms.size(); ++k) {
        EXPECT_EQ(early.rooms[k]->leaf->position(), master->rooms[k]->leaf->position()) << "room " << k;
        EXPECT_EQ(early.rooms[k]->leaf->roomContainer.indexConfig, master->rooms[k]->leaf->roomContainer.indexConfig);
    }
    EXPECT_EQ(early.rooms.front()->leaf->roomContainer.indexConfig, kStartConfig);
    EXPECT_EQ(followerHost.spawns.size(), 1u);
    // The rooms' contents are as solid on one peer as on the other (litter has no collider on
    // either).
    EXPECT_EQ(CollisionTriangles(followerHost)["Models"], CollisionTriangles(masterHost)["Models"]);
    // The walls look the same too, though the follower's own generator has another seed.
    const std::vector<Vec3> walls = WallCorners(masterHost);
    ASSERT_FALSE(walls.empty());
    EXPECT_EQ(WallCorners(followerHost), walls);
}

TEST_F(ShelterPeers, ARoomPublishedWithoutObjectsIsGeneratedAgainOnTheFollower) {
    RunMaster(23);
    auto list = RoomContainerListFromBytes(*props.rooms);
    ASSERT_TRUE(list.ok());
    size_t emptied = list->roomContainers.size();
    for (size_t k = 0; k < list->roomContainers.size(); ++k)
        if (!list->roomContainers[k].roomObjects.empty() && k > 0) {
            list->roomContainers[k].roomObjects.clear();
            emptied = k;
            break;
        }
    ASSERT_LT(emptied, list->roomContainers.size());
    props.rooms = ToByteArray(*list);
    ProceduralGenerate& follower = StartFollower(5, 10);
    ASSERT_TRUE(follower.ready());
    const auto rebuilt = follower.PublishedList();
    for (size_t k = 0; k < list->roomContainers.size(); ++k) {
        const auto& got = rebuilt.roomContainers[k].roomObjects;
        if (k == emptied)
            EXPECT_FALSE(got.empty()) << "room " << k << " was filled again";
        else
            EXPECT_EQ(got, list->roomContainers[k].roomObjects) << "room " << k;
    }
}

TEST_F(ShelterPeers, SharedObjectsAreCreatedThroughTheNetworkAndNotRecorded) {
    // A catalogue whose crates are shared room objects.
    auto content = std::make_shared<ShelterContent>(*test::Content());
    for (ObjectRoom& e : content->catalogue.objectsRoom) e.networkObject = e.name == "Crate";
    content->catalogue.SetIndexObjects();
    masterHost.net = &masterNet;
    auto& generator = masterEngine.CreateObject("Generator").AddComponent<ProceduralGenerate>();
    generator.content = content;
    generator.settings = test::Content()->Floor("Shelter2");
    generator.seed = 31;
    generator.host = &masterHost;
    for (int frame = 0; frame < 20 && !generator.ready(); ++frame) masterEngine.Frame();
    ASSERT_TRUE(generator.ready());
    const int crate = content->catalogue.GetEntry("Crate")->index;
    for (const auto& room : generator.PublishedList().roomContainers)
        for (const ProceduralObject& o : room.roomObjects) EXPECT_NE(o.index, crate);
    ASSERT_FALSE(masterNet.shared.empty());
    for (const auto& name : masterNet.shared) EXPECT_EQ(name.rfind("Loot/CrateWood", 0), 0u) << name;
}

TEST_F(ShelterPeers, ABadPublishedListIsRejectedWithAMessage) {
    struct Case {
        const char* name;
        std::optional<std::vector<uint8_t>> rooms;
        const char* message;
    };
    RoomContainerList outside;
    outside.roomContainers.resize(1);
    outside.roomContainers[0].width = 6;
    outside.roomContainers[0].height = 6;
    outside.roomContainers[0].position = {5000, 2};
    outside.roomContainers[0].completly = true;
    const Case cases[] = {
        {"missing", std::nullopt, "\"Rooms\" is missing"},
        {"undecodable", std::vector<uint8_t>{1, 2, 3}, "do not decode"},
        {"room outside the grid", ToByteArray(outside), "not inside"},
    };
    for (const Case& c : cases) {
        props = {};
        props.isCreated = true;
        props.rooms = c.rooms;
        followerHost.failures.clear();
        Engine engine;
        followerHost.net = &followerNet;
        ProceduralGenerate& follower = test::RunFloor(engine, "Shelter2", 1, &followerHost, 5);
        EXPECT_FALSE(follower.ready()) << c.name;
        ASSERT_EQ(followerHost.failures.size(), 1u) << c.name;
        EXPECT_NE(followerHost.failures[0].find(c.message), std::string::npos)
            << c.name << ": " << followerHost.failures[0];
    }
}

TEST(ShelterGenerate, AFloorWithoutAPossibleLayoutFailsClearly) {
    FloorSettings hopeless = *test::Content()->Floor("Shelter1");
    hopeless.size = {1, 1};
    hopeless.roomsCount = {1, 1};
    test::RecordingHost host;
    Engine engine;
    auto& generator = engine.CreateObject("Generator").AddComponent<ProceduralGenerate>();
    generator.content = test::Content();
    generator.settings = &hopeless;
    generator.host = &host;
    for (int frame = 0; frame < 5; ++frame) engine.Frame();
    EXPECT_FALSE(generator.ready());
    ASSERT_TRUE(generator.failure().has_value());
    EXPECT_NE(generator.failure()->find("10000 attempts"), std::string::npos) << *generator.failure();
    EXPECT_EQ(host.failures.size(), 1u);
}

TEST(ShelterGenerate, AFloorWhoseRoomListRunsDryStillLoads) {
    struct Case {
        const char* name;
        bool once;
        int weight;
        const char* logged;
    };
    const Case cases[] = {
        {"every weight zero", false, 0, "using \"Storage\""},
        {"one-time entries only", true, 100, "the room stays empty"},
    };
    for (const Case& c : cases) {
        FloorSettings floor = *test::Content()->Floor("Shelter2");
        floor.roomConfigs = {{&test::Content()->rooms.at("Storage"), c.weight, c.once}};
        test::RecordingHost host;
        Engine engine;
        log::Capture capture;
        auto& generator = engine.CreateObject("Generator").AddComponent<ProceduralGenerate>();
        generator.content = test::Content();
        generator.settings = &floor;
        generator.seed = 3;
        generator.host = &host;
        for (int frame = 0; frame < 10 && !generator.ready(); ++frame) engine.Frame();
        ASSERT_TRUE(generator.ready()) << c.name;
        EXPECT_TRUE(capture.Contains(c.logged)) << c.name;
        EXPECT_TRUE(ValidateRoomContainerList(generator.PublishedList(), generator.Limits()).ok()) << c.name;
    }
}

TEST(ShelterLayoutDump, PrintsThePublishedRoomListAsJson) {
    struct Case {
        std::vector<std::string_view> args;
        int code;
        const char* errorText;
    };
    const Case cases[] = {
        {{"--dump-shelter-layout", "--seed", "12"}, 0, ""},
        {{"--dump-shelter-layout", "--seed", "12", "--floor", "Shelter3"}, 0, ""},
        {{"--dump-shelter-layout"}, 2, "needs --seed"},
        {{"--dump-shelter-layout", "--seed", "twelve"}, 2, "not a whole number"},
        {{"--dump-shelter-layout", "--seed", "1", "--floor", "Attic"}, 2, "unknown shelter floor"},
        {{"--dump-shelter-layout", "--seed", "1", "--fast"}, 2, "unexpected argument"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(RunShelterLayoutDump(c.args, out, err), c.code) << c.args.size();
        EXPECT_NE(err.str().find(c.errorText), std::string::npos) << err.str();
        if (c.code != 0) continue;
        const auto json = nlohmann::ordered_json::parse(out.str());
        auto list = RoomContainerListFromJson(json);
        ASSERT_TRUE(list.ok()) << list.error();
        bool anyObjects = false, anyOrdinary = false;
        for (const auto& room : list->roomContainers) {
            EXPECT_TRUE(room.completly);
            anyObjects |= !room.roomObjects.empty();
            anyOrdinary |= room.indexConfig >= kFirstOrdinaryConfig;
        }
        EXPECT_TRUE(anyObjects && anyOrdinary) << "generated through the room settings";
    }
    EXPECT_TRUE(WantsShelterLayoutDump(cases[0].args));
    EXPECT_FALSE(WantsShelterLayoutDump(std::vector<std::string_view>{"--headless"}));
}

}  // namespace
}  // namespace hd::shelter

namespace hd::shelter {
namespace {

std::pair<int, std::string> RunProgram(const std::string& args) {
    const std::string out = testing::TempDir() + "hd-shelter-dump-" + std::to_string(::getpid());
    const std::string command =
        std::string("timeout 60 ") + HD_GAME_PROGRAM + " " + args + " >" + out + " 2>/dev/null";
    const int status = std::system(command.c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(out.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

TEST(ShelterLayoutDump, TheGameProgramPrintsTheSameLayoutForTheSameSeed) {
    const auto first = RunProgram("--dump-shelter-layout --seed 77 --floor Shelter2");
    const auto second = RunProgram("--dump-shelter-layout --seed 77 --floor Shelter2");
    ASSERT_EQ(first.first, 0);
    EXPECT_EQ(first.second, second.second) << "byte-identical";
    auto inProcess = DumpShelterLayout(77, "Shelter2");
    ASSERT_TRUE(inProcess.ok());
    EXPECT_EQ(first.second, *inProcess + "\n");
    EXPECT_EQ(RunProgram("--dump-shelter-layout --seed 77 --floor Cellar").first, 2);
}

}  // namespace
}  // namespace hd::shelter
