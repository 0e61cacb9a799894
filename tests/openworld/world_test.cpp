// The world loader on tiny maps from the real tool: loading steps, enemy lattice offline and in a
// room, a joining peer, a bad file, chunk streaming around the player.
#include "core/core.h"
#include "core/player_information_static.h"
#include "openworld/day_manager.h"
#include "openworld/monument_object.h"
#include "openworld/procedural_open_world.h"
#include "platform/core/log.h"
#include "platform/navigation/collider_source.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/resources/resources.h"
#include "tiny_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

namespace hd {
namespace {

// A room whose answers are plain fields, so a test can change the master, the map or the players
// between two frames. What the world sends to the room is collected in published and shared.
class FakeRoom final : public WorldNetwork {
public:
    // Must be set before the world loads, because InstantiateSceneObject creates its objects
    // through it.
    Engine* engine = nullptr;
    bool master = true;
    // Empty stands for a room that has not named its map yet; a joining peer waits as long as it
    // is.
    std::optional<int> map;
    float time = 0.25f;
    DayType type = DayType::Moon;
    std::vector<int> published;
    std::vector<std::string> shared;
    std::vector<Vec3> others;

    bool inRoom() const override { return true; }
    bool isMaster() const override { return master; }
    std::optional<int> Map() const override { return map; }
    float TimeOfDay() const override { return time; }
    DayType TypeDay() const override { return type; }
    // Only notes the index. It does not fill in map, so what a master publishes is not read back
    // from this room.
    void OnCreateOpenWorld(int indexMap) override { published.push_back(indexMap); }
    GameObject* InstantiateSceneObject(const std::string& resource, Vec3 position, Quat) override {
        shared.push_back(resource);
        // The caller gets a real engine object, as it would from a room, and the name is kept
        // apart so that tests can count by prefix.
        GameObject& o = engine->CreateObject(resource);
        o.transform().SetPosition(position);
        return &o;
    }
    void SetActiveMonument(int, bool) override {}
    std::vector<Vec3> OtherPlayers() const override { return others; }
};

// Stands in for the game around the world: it notes what the loader asks for and creates only the
// plain objects the loader needs back.
class RecordingHost final : public WorldHost {
public:
    WorldNetwork* net = nullptr;
    std::vector<std::string> statuses;
    std::vector<Vec3> enemies;
    std::vector<Vec3> spawns;
    std::vector<std::string> barrelsUnder;
    std::vector<int> barrelIds;
    // The number of monuments at the moment of the spawn. Comparing it with the final number shows
    // whether any were built afterwards.
    size_t monumentsAtSpawn = 0;
    // An empty failure means the load has not failed; Run reads it to know when to stop.
    std::string failure, carUnder;
    // Null until a test puts a player in, so a plain load runs without one.
    Transform* player = nullptr;

    WorldNetwork* network() override { return net; }
    void ShowStatusLoading(std::string_view key) override { statuses.emplace_back(key); }
    void WorldFailed(std::string_view message) override { failure = message; }
    void SpawnPlayer(Vec3 position, Quat) override {
        spawns.push_back(position);
        // The world is reached through Core because the spawn call does not pass it.
        if (ProceduralOpenWorld* w = Core::openWorldMap.get()) monumentsAtSpawn = w->monuments.size();
    }
    const Transform* LocalPlayer() override { return player; }
    GameObject* CreateEnemy(const std::string& name, Vec3 position, Quat, GameObject& parent) override {
        if (parent.name() == "Enemies") enemies.push_back(position);  // the lattice, not monument guards
        GameObject& o = parent.engine().CreateObject(name);
        o.transform().SetParent(&parent.transform(), false);
        // The position is written after the parent is set, so that attaching the object cannot
        // replace it.
        o.transform().SetPosition(position);
        return &o;
    }
    void CreateCar(Vec3, GameObject& parent) override { carUnder = parent.name(); }
    GameObject* CreateBarrel(Vec3, GameObject& parent, int id) override {
        barrelsUnder.push_back(parent.name());
        barrelIds.push_back(id);
        // No object is made for a barrel, so the loader has to go on with null.
        return nullptr;
    }
};

// The map files are made once for the whole suite, while the content, host and engine are new for
// each test. A test that edits the files or a setting has to put them back itself.
class WorldLoad : public ::testing::Test {
protected:
    static inline test::TinyWorld world;
    static void SetUpTestSuite() {
        // A chance of 1000 makes each enemy draw certain, so tests can compare exact sets of
        // squares instead of odds. One barrel for each kind of monument gives the barrel checks
        // something to count.
        world = test::MakeTinyWorld("load", 64, 40, 16, 3, [](nlohmann::json& content) {
            for (auto& kind : content["chunkObjects"])
                for (auto& enemy : kind["enemyObjects"]) enemy["spawnChance"] = 1000;
            for (auto& monument : content["monuments"]) monument["barrels"] = {{1, 0, 1}};
        });
    }
    void SetUp() override {
        Core::Clear();
        // The held map is static and would otherwise reach from one test into the next, hiding
        // whether this one read its file.
        ProceduralOpenWorld::ForgetMap();
        // The roots come first, because the content just below is looked up under them.
        resources::SetRoots({world.folder});
        auto loaded = LoadWorldContent("World/world");
        ASSERT_TRUE(loaded) << loaded.error();
        content = *loaded;
        engine.AddSystem<PhysicsWorld>(engine);
        UseCollidersForNavigation(engine);
    }
    void TearDown() override {
        ProceduralOpenWorld::ForgetMap();
        // The roots belong to the whole process, so tests outside this suite need the usual ones
        // back.
        resources::SetRoots({HD_CONTENT_DIR, HD_GENERATED_DIR});
    }
    // Builds the world with a sun and a day manager and runs it until it is ready, has failed or
    // has used up its frames. A small number of frames stops it midway, as the tests of a waiting
    // peer need.
    ProceduralOpenWorld& Start(int frames = 1000000) {
        GameObject& object = engine.CreateObject("ProceduralOpenWorld");
        auto& w = object.AddComponent<ProceduralOpenWorld>();
        // The fields are filled in before the first frame, since the loading steps run inside
        // engine frames and read them there.
        w.content = content;
        w.host = &host;
        // A fixed seed makes the draws of a load repeat from run to run.
        w.seed = 11;
        GameObject& sun = engine.CreateObject("Sun");
        auto& day = object.AddComponent<DayManager>();
        day.Light = &sun.AddComponent<DirectionalLight>();
        w.dayManager = &day;
        Run(w, frames);
        return w;
    }
    void Run(ProceduralOpenWorld& w, int frames) {
        // The conditions are checked before each frame, so a world that is already ready gets
        // none. The limit only matters when neither an end nor a failure comes.
        for (int i = 0; i < frames && !w.ready() && host.failure.empty(); ++i) engine.Frame();
    }
    /// Free lattice squares of the loaded grid.
    std::set<std::pair<int, int>> FreeLattice(const ProceduralOpenWorld& w, bool online) const {
        std::set<std::pair<int, int>> points;
        // One list of coordinates serves both axes, so n values give n * n points before the
        // occupied squares are left out.
        const std::vector<int> lattice = EnemyLattice(content->setting, online);
        for (int x : lattice)
            for (int z : lattice)
                if (!w.mapGrid.At(x, z).occupation) points.insert({x, z});
        return points;
    }

    /// A player at (2, 0, 2), chunks streamed within 8 squares (the setting is put back after).
    GameObject& PlayerAtTheCornerWithShortStreaming() {
        GameObject& player = engine.CreateObject("Player");
        player.transform().SetPosition({2, 0, 2});
        host.player = &player.transform();
        // The running world shares this content object, so the new length takes effect on its next
        // frame without a reload.
        const_cast<OpenWorldSetting&>(content->setting).updateChunkLength = 8;
        return player;
    }

    std::shared_ptr<const WorldContent> content;
    RecordingHost host;
    Engine engine;
};

TEST(EnemyLattice, DefaultsGiveTheDocumentedPoints) {
    OpenWorldSetting s;  // 1024, border 16, step 4
    // Points run from the border up to, but not including, 1024 - 16 = 1008. Offline that is 16 to
    // 1004 in steps of 4, (1004 - 16) / 4 + 1 = 248 values; in a room the step doubles to 8 and
    // the last value is 1000.
    const std::vector<int> offline = EnemyLattice(s, false), online = EnemyLattice(s, true);
    EXPECT_EQ(offline.front(), 16);
    EXPECT_EQ(offline[1], 20);
    EXPECT_EQ(offline.back(), 1004);
    EXPECT_EQ(offline.size(), 248u);
    EXPECT_EQ(online.front(), 16);
    EXPECT_EQ(online[1], 24);
    EXPECT_EQ(online.back(), 1000);
    // With a step of 0 a plain loop would never advance, so the call has to return, and with at
    // least one point.
    s.step = 0;  // a broken setting still ends
    EXPECT_FALSE(EnemyLattice(s, false).empty());
}

TEST_F(WorldLoad, OfflineLoadRunsItsStepsPlacesEnemiesOnFreeLatticePointsAndSpawnsOnce) {
    ProceduralOpenWorld& w = Start();
    ASSERT_TRUE(w.ready()) << host.failure;
    // The whole list is compared, so a step that is missing, repeated or out of order fails.
    EXPECT_EQ(host.statuses, (std::vector<std::string>{"OpenWorld.DownloadSave", "OpenWorld.DiggingGround",
                                                       "OpenWorld.UniteTheEarth", "OpenWorld.BuildingGrid",
                                                       "OpenWorld.BuildingMonuments", "OpenWorld.PlantTreesAndGrass",
                                                       "OpenWorld.SpawnEnemy", "OpenWorld.PreparingWorld"}));
    EXPECT_FALSE(Core::loading);
    ASSERT_EQ(host.spawns.size(), 1u);
    EXPECT_EQ(host.monumentsAtSpawn, w.monuments.size()) << "monuments exist before the spawn";
    EXPECT_FALSE(w.monuments.empty());
    // One entry for each barrel, holding the name of the monument it stands under. Both lists are
    // sorted below because only the numbers under each parent matter here.
    std::vector<std::string> barrelsExpected;
    for (const MonumentObject* m : w.monuments)
        barrelsExpected.insert(barrelsExpected.end(), content->monuments.at(m->textName()).barrels.size(), m->gameObject().name());
    std::sort(barrelsExpected.begin(), barrelsExpected.end());
    std::sort(host.barrelsUnder.begin(), host.barrelsUnder.end());
    EXPECT_EQ(host.barrelsUnder, barrelsExpected) << "each monument stands its kind's barrels";
    // Barrels are named by the order they are made in, the same on every peer.
    const int barrels = int(host.barrelIds.size());
    ASSERT_GT(barrels, 0);
    // The ids are checked in the order of the calls, without sorting: a peer that made barrels in
    // another order would give the same barrel another id.
    for (int i = 0; i < barrels; ++i) EXPECT_EQ(host.barrelIds[size_t(i)], i);
    std::set<std::pair<int, int>> placed;
    // Cutting the fraction off turns a place within a square into that square, so an enemy at 20.5
    // counts for 20.
    for (Vec3 p : host.enemies) placed.insert({int(p.x), int(p.z)});
    // Chance 1000: exactly one enemy on every free lattice point, none elsewhere.
    EXPECT_EQ(placed, FreeLattice(w, false));
    // A set swallows duplicates, so two enemies on one point would pass the comparison above; the
    // equal counts rule that out.
    EXPECT_EQ(host.enemies.size(), placed.size());
    EXPECT_EQ(w.currentChunks.size(), w.chunks.size()) << "every chunk starts active";
    for (size_t i = 0; i < w.chunks.size(); ++i) EXPECT_EQ(w.chunks[i]->go->name(), "Chunk " + std::to_string(i));
    EXPECT_TRUE(NavigationSystem::Of(engine).hasNavMesh());
    // Pointers are compared: Core must refer to the held map itself and not to a copy.
    EXPECT_EQ(Core::mapSerializable, ProceduralOpenWorld::HeldMap());
}

TEST_F(WorldLoad, ChunksFarFromThePlayerAreDeactivatedAndComeBackNearIt) {
    ProceduralOpenWorld& w = Start();
    ASSERT_TRUE(w.ready()) << host.failure;
    GameObject& player = PlayerAtTheCornerWithShortStreaming();
    // One frame is enough here. Every chunk starts active, so the near ones need no switching on
    // and the rest are switched off together.
    engine.Frame();
    const std::vector<Chunk*> near = w.GetChunkOnRadius({2, 0, 2}, 8);
    EXPECT_EQ(w.currentChunks, near);
    for (auto& c : w.chunks)
        EXPECT_EQ(c->go->activeSelf(), std::find(near.begin(), near.end(), c.get()) != near.end());
    // The ground collider, the edge walls, the shelter's entrance and the car belong to no chunk:
    // they stay when the chunks around them go.
    for (const char* name : {"GroundCollider", "WorldWall", "EntranceTrigger"}) {
        GameObject* fixed = engine.Find(name);
        ASSERT_TRUE(fixed) << name;
        EXPECT_TRUE(fixed->activeInHierarchy()) << name;
    }
    EXPECT_EQ(host.carUnder, w.gameObject().name());
    // Far away: the old chunks go at once, the new ones come in one a frame, nearest first.
    const_cast<OpenWorldSetting&>(content->setting).updateChunkLength = 24;
    const Vec3 there(44, 0, 44);
    player.transform().SetPosition(there);
    const std::vector<Chunk*> far = w.GetChunkOnRadius(there, 24);
    const std::set<Chunk*> farSet(far.begin(), far.end());
    // Chunks that lie in both areas stay active through the move, so the count starts from them
    // and not from zero.
    const size_t kept = std::count_if(near.begin(), near.end(), [&](Chunk* c) { return farSet.count(c) == 1; });
    // At least two chunks must come in, or the order check below would have no pair to compare.
    ASSERT_GT(far.size(), kept + 1);
    std::vector<Chunk*> cameIn;
    // With 1 chunk kept and 4 wanted, the three frames must end with 2, 3 and 4 active chunks.
    for (size_t frame = 1; kept + frame <= far.size(); ++frame) {
        engine.Frame();
        ASSERT_EQ(w.currentChunks.size(), kept + frame);
        // Holds from the first frame on, which shows that the old chunks outside the new area went
        // at once.
        for (Chunk* c : w.currentChunks) EXPECT_EQ(farSet.count(c), 1u);
        // A chunk that comes in is appended, so the last entry is the one this frame added.
        cameIn.push_back(w.currentChunks.back());
    }
    // Height is left out: the distance is measured on the ground, from the chunk's position to the
    // player at (44, 44).
    const auto distance = [&](const Chunk* c) { return glm::distance(Vec2(c->position.x, c->position.z), Vec2(44)); };
    for (size_t i = 1; i < cameIn.size(); ++i) EXPECT_LE(distance(cameIn[i - 1]), distance(cameIn[i])) << "nearest first";
    // One more frame shows that the set has settled and nothing is added past the wanted chunks.
    engine.Frame();
    EXPECT_EQ(std::set<Chunk*>(w.currentChunks.begin(), w.currentChunks.end()), farSet);
    const_cast<OpenWorldSetting&>(content->setting).updateChunkLength = 128;
}

TEST_F(WorldLoad, TheRoomMasterKeepsTheGroundAroundTheOtherPlayersActive) {
    FakeRoom room;
    room.engine = &engine;
    // The other player stands far from the local one at (2, 2), so the ground around each can be
    // told apart.
    room.others = {{60, 0, 60}};
    host.net = &room;
    ProceduralOpenWorld& w = Start();
    ASSERT_TRUE(w.ready()) << host.failure;
    PlayerAtTheCornerWithShortStreaming();
    const auto near = [&](Vec3 p, int side) {
        const std::vector<Chunk*> c = w.GetChunkOnRadius(p, side);
        return std::set<Chunk*>(c.begin(), c.end());
    };
    // The order matters. All chunks are active after the load, so the master's wider set is
    // reached by switching off alone, and losing the role then only takes more away. The other way
    // round, chunks would come in one a frame and a single frame would not do.
    for (bool master : {true, false}) {
        room.master = master;
        engine.Frame();
        std::set<Chunk*> wanted = near({2, 0, 2}, 8);
        // The ground around others is taken 30 squares wide, whatever the short local setting of 8
        // says. Merging leaves a chunk wanted by both in the set once.
        if (master) wanted.merge(near({60, 0, 60}, 30));
        EXPECT_EQ(std::set<Chunk*>(w.currentChunks.begin(), w.currentChunks.end()), wanted) << "master " << master;
        for (auto& c : w.chunks) EXPECT_EQ(c->go->activeSelf(), wanted.count(c.get()) == 1) << "master " << master;
    }
    const_cast<OpenWorldSetting&>(content->setting).updateChunkLength = 128;
}

TEST_F(WorldLoad, TheRoomMasterPublishesTheMapAndSharesAHalfDenseLattice) {
    FakeRoom room;
    room.engine = &engine;
    host.net = &room;
    ProceduralOpenWorld& w = Start();
    ASSERT_TRUE(w.ready()) << host.failure;
    // Exactly one call with index 0: the braces make a list holding the value 0, not an empty one.
    EXPECT_EQ(room.published, std::vector<int>{0});
    EXPECT_TRUE(host.enemies.empty()) << "no local enemies in a room";
    size_t lattice = 0;
    for (const std::string& name : room.shared)
        if (name.rfind("Enemy/", 0) == 0) ++lattice;
    // Monument guards are shared too; the lattice alone fills every free point of step 8.
    EXPECT_GE(lattice, FreeLattice(w, true).size());
}

TEST_F(WorldLoad, AJoiningPeerWaitsForTheMapTakesTheDayAndCreatesNoEnemies) {
    FakeRoom room;
    room.engine = &engine;
    room.master = false;
    host.net = &room;
    // Twenty frames without a map must leave the loader in its first waiting step, with no other
    // status shown.
    ProceduralOpenWorld& w = Start(20);
    EXPECT_FALSE(w.ready());
    EXPECT_EQ(host.statuses, std::vector<std::string>{"OpenWorld.WaitServer"});
    int refusals = 0;
    // The sink writes to a local counter, so it has to be removed before the test ends.
    const int sink = log::AddSink([&](log::Level, std::string_view line) {
        refusals += line.find("names no map") != std::string_view::npos;
    });
    room.map = 7;  // names no map: refused once, still waiting
    Run(w, 5);
    log::RemoveSink(sink);
    EXPECT_FALSE(w.ready());
    EXPECT_EQ(refusals, 1) << "logged once, not every frame";
    room.map = 0;
    // A single frame after the map is named is enough for the room's day to be taken over. The
    // time has a tolerance because the clock may run on within that frame.
    engine.Frame();
    EXPECT_EQ(w.dayManager->dayType, DayType::Moon);
    EXPECT_NEAR(w.dayManager->TimeOfDay, 0.25f, 0.01f);
    Run(w, 1000000);
    ASSERT_TRUE(w.ready()) << host.failure;
    // The master alone publishes the map and shares the enemies; a peer that did so too would
    // double them for everyone.
    EXPECT_TRUE(room.shared.empty());
    EXPECT_TRUE(host.enemies.empty());
    EXPECT_TRUE(room.published.empty());
    EXPECT_EQ(host.spawns.size(), 1u);
}

TEST_F(WorldLoad, ARoomsTimeOfDayOutsideZeroToOneIsRefusedAndLogged) {
    FakeRoom room;
    room.engine = &engine;
    room.master = false;
    room.map = 0;
    host.net = &room;
    int refusals = 0;
    const int sink = log::AddSink([&](log::Level, std::string_view line) {
        // Both phrases must stand in the same line, so other messages about the time of day are
        // not counted.
        refusals += line.find("time of day") != std::string_view::npos && line.find("refused") != std::string_view::npos;
    });
    struct Case { float time, starts; int refused; };
    // NaN is false in every comparison, so a check that only asks for less than 0 or more than 1
    // would let it through. The three bad values start the day at 0 with one refusal each, while
    // 0.5 is taken as it is with none.
    for (Case c : {Case{std::nanf(""), 0, 1}, {-2, 0, 1}, {7, 0, 1}, {0.5f, 0.5f, 0}}) {
        const int before = refusals;
        room.time = c.time;
        // Two frames are enough to reach the day, so these worlds need not finish loading.
        ProceduralOpenWorld& w = Start(2);
        EXPECT_FLOAT_EQ(w.dayManager->TimeOfDay, c.starts) << c.time;
        EXPECT_EQ(refusals - before, c.refused) << c.time;
        engine.Destroy(w.gameObject());
        // A frame runs between two worlds so that the next one does not start in the same frame as
        // the removal of the last.
        engine.Frame();
    }
    log::RemoveSink(sink);
}

TEST_F(WorldLoad, TheRecordsMapIndexIsDrawnOnceKeptAndAnotherIndexReadsItsMap) {
    // Both maps hold the same bytes, so the test can tell them apart only by the held map's name
    // and by the number of reads.
    for (const char* ext : {".json", ".records.bin"})
        std::filesystem::copy_file(world.folder / (std::string("Maps/Tiny") + ext),
                                   world.folder / (std::string("Maps/Other") + ext),
                                   std::filesystem::copy_options::overwrite_existing);
    const std::vector<std::string> maps{"Tiny", "Other"};
    const_cast<std::vector<std::string>&>(content->setting.maps) = maps;
    PlayerInformationStatic& record = PlayerInformationStatic::Create(engine);
    // Core only points at the record, which was created in this test's engine; the pointer is
    // cleared at the end so that it does not outlive the test.
    Core::pis = &record;
    int reads = 0;
    const int sink = log::AddSink([&](log::Level, std::string_view line) {
        if (line.find("Load file success") != std::string_view::npos) ++reads;
    });
    const auto load = [&](int saved) {
        record.indexMap = saved;
        ProceduralOpenWorld& w = Start();
        EXPECT_TRUE(w.ready()) << host.failure;
        const MapSerializable* held = ProceduralOpenWorld::HeldMap();
        // The world is destroyed but the map is not: it is held statically, which is why its
        // pointer can be returned and compared with the next load's.
        engine.Destroy(w.gameObject());
        engine.Frame();
        return held;
    };
    // An index of -1 names no map, so one is drawn and written to the record; the later loads
    // depend on that written index.
    const MapSerializable* first = load(-1);
    const int drawn = record.indexMap;
    ASSERT_TRUE(drawn == 0 || drawn == 1) << drawn;
    EXPECT_EQ(first->name, maps[size_t(drawn)]);
    // The same address again, together with the read count, shows that the map was kept rather
    // than read to an equal copy.
    EXPECT_EQ(load(drawn), first);
    EXPECT_EQ(reads, 1) << "the same index keeps the map read once";
    EXPECT_EQ(record.indexMap, drawn);
    // With two maps, 1 - drawn is the other index. The first pointer is not used from here on,
    // since another map is now held.
    EXPECT_EQ(load(1 - drawn)->name, maps[size_t(1 - drawn)]);
    EXPECT_EQ(reads, 2) << "another index reads its own map";
    // The number of reads is not checked after this load, because the draw may hit the map already
    // held or the other one.
    const MapSerializable* redrawn = load(7);  // a saved index this content no longer has
    ASSERT_TRUE(record.indexMap == 0 || record.indexMap == 1) << record.indexMap;
    EXPECT_EQ(redrawn->name, maps[size_t(record.indexMap)]);
    log::RemoveSink(sink);
    Core::pis = nullptr;
}

TEST_F(WorldLoad, DecorationChanceZeroPlantsNothingAndAThousandOnePieceOnEverySquare) {
    // Triangles the chunks draw beyond their placed pieces tell how many decoration pieces grew.
    auto& kinds = const_cast<std::vector<ChunkKind>&>(content->setting.chunkObjects);
    for (int chance : {0, 1000}) {
        size_t perSquare = 0;
        for (ChunkKind& kind : kinds) {
            ASSERT_FALSE(kind.enviromentObjectsNonCollider.empty());
            // All pieces are switched off first, so that only the first can grow and a square
            // holds either none or exactly one.
            for (Enviroment& e : kind.enviromentObjectsNonCollider) e.spawnChance = 0;
            kind.enviromentObjectsNonCollider[0].spawnChance = chance;
            perSquare = std::max(perSquare, kind.enviromentObjectsNonCollider[0].piece->mesh->triangleCount());
        }
        // Kinds are mixed over the map, so the expected total is a plain product only if their
        // pieces have equal triangle counts.
        ASSERT_TRUE(std::all_of(kinds.begin(), kinds.end(), [&](const ChunkKind& k) {
            return k.enviromentObjectsNonCollider[0].piece->mesh->triangleCount() == perSquare;
        })) << "the fixture wants one decoration piece size";
        ProceduralOpenWorld& w = Start();
        ASSERT_TRUE(w.ready()) << host.failure;
        size_t drawn = 0, placed = 0;
        for (const auto& chunk : w.chunks) {
            // The drawn mesh also contains the placed pieces, and the collider mesh counts those
            // alone, so the difference is the decoration. A chunk without a filter or mesh adds
            // nothing.
            if (const auto* f = chunk->nonColliderGO->GetComponent<MeshFilter>(); f && f->mesh) drawn += f->mesh->triangleCount();
            if (const auto* f = chunk->colliderGO->GetComponent<MeshFilter>(); f && f->mesh) placed += f->mesh->triangleCount();
        }
        // With a piece of 12 triangles, for example, chance 1000 must give 64 * 64 * 12 = 49152.
        // Occupied squares count too.
        EXPECT_EQ(drawn - placed, chance ? size_t(64 * 64) * perSquare : 0u) << "chance " << chance;
        engine.Destroy(w.gameObject());
        engine.Frame();
    }
}

TEST_F(WorldLoad, ABrokenMapFileIsRefusedNamingItAndNothingSpawns) {
    const auto file = world.folder / "Maps/Tiny.json";
    const std::string good = test::ReadText(file);
    std::string bad = good;
    const std::string key = "\"indexChunk\":";
    // Only the first character of the first chunk index is replaced, so a 0 becomes 9999 and the
    // file stays valid JSON. The refusal must then come from the range of the value, in grid[0].
    bad.replace(bad.find(key) + key.size(), 1, "9999");
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the loader reads it.
    std::ofstream(file, std::ios::binary) << bad;
    ProceduralOpenWorld& w = Start();
    // Put back before any check is made, because the whole suite shares these files.
    std::ofstream(file, std::ios::binary) << good;
    EXPECT_FALSE(w.ready());
    EXPECT_NE(host.failure.find("Maps/Tiny"), std::string::npos) << host.failure;
    EXPECT_NE(host.failure.find("grid[0].indexChunk"), std::string::npos) << host.failure;
    EXPECT_TRUE(host.spawns.empty());
    // A refused map must not be kept, or the next load could take it without reading the file.
    EXPECT_EQ(ProceduralOpenWorld::HeldMap(), nullptr);
}

}  // namespace
}  // namespace hd
