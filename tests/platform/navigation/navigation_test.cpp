/*
 * Drives one engine's navigation system through building a mesh, querying it and walking agents
 * over it. Geometry goes in through a direct build, which returns its result, or a worker build,
 * which hands back an operation that frames must finish before the mesh changes. Most tests share
 * the small floor and wall below, whose coordinates decide the expected lengths and positions. The
 * fixture supplies a new engine and log capture for each test, so a mesh has to be built before
 * agents can be given destinations. Time passes through explicit frames, counted for walking and
 * bounded by the real clock for worker builds.
 */
#include "platform/navigation/navigation.h"
#include "platform/core/log.h"
#include "platform/render/mesh.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace hd {
namespace {

Mat4 At(Vec3 p) {
    return glm::translate(Mat4(1), p);
}

/// A 20 x 20 floor (top at y = 0) split by a wall along z = 0 from x = -10 to x = 6,
/// so the way from z < 0 to z > 0 goes round the wall's end.
NavGeometry FloorWithWall() {
    NavGeometry g;
    g.AddBox(At({0, -0.5f, 0}), {20, 1, 20});
    // Centre x = -2 with width 16 covers -10 to 6, which leaves a gap 4 wide up to the floor's
    // edge at x = 10. The wall is 1 thick, so it fills z from -0.5 to 0.5; the crossing check in
    // the agent test uses these same numbers.
    g.AddBox(At({-2, 1.5f, 0}), {16, 3, 1});
    return g;
}

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Several tests provoke errors on purpose and look for them in the capture, so stderr is
        // muted here and must be turned on again in TearDown, because the switch is global and
        // outlives the fixture.
        log::SetStderr(false);
        nav = &NavigationSystem::Of(engine);
    }
    void TearDown() override { log::SetStderr(true); }

    NavMeshAgent& MakeAgent(std::string name, Vec3 at) {
        GameObject& o = engine.CreateObject(std::move(name));
        // The position is set before the agent component is added, since joining the mesh depends
        // on where the object stands. Tests check isOnNavMesh() right after this helper returns,
        // with no frame in between.
        o.transform().SetPosition(at);
        return o.AddComponent<NavMeshAgent>();
    }
    /// Runs frames until `done` or `seconds` of game time pass. Returns whether it got done.
    template <typename F>
    bool RunUntil(F done, float seconds) {
        // Counts 60 frames to a second, so 0.5 gives 30 frames. Passing a condition that is always
        // false turns this into a plain way to let a fixed time go by.
        for (int i = 0; i < int(seconds * 60); ++i) {
            if (done()) return true;
            engine.Frame();
        }
        // Asks once more after the loop, so a condition that became true in the last frame still
        // counts.
        return done();
    }
    /// Frames until the operation is applied, bounded in real time.
    void Await(const NavMeshBuildOperation& op) {
        // A frame count would be no bound here: frames can run far faster than a worker thread
        // builds. The short sleep in the loop leaves the worker some processor time.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!op.isDone && std::chrono::steady_clock::now() < limit) {
            engine.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A failed ASSERT returns from this helper but not from the test that called it, so the
        // caller goes on with an unfinished operation and its own checks fail too.
        ASSERT_TRUE(op.isDone);
    }

    // Members are built in this order and destroyed in reverse, so the capture goes away before
    // the engine does. The pointer stays null until SetUp.
    Engine engine;
    NavigationSystem* nav = nullptr;
    log::Capture logged;
};

// Leaves height out, because the mesh surface may lie a little above or below the floor; where
// height matters, tests check it separately with a tolerance of 0.25.
float FlatDistance(Vec3 a, Vec3 b) {
    return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z));
}

// --- building ---------------------------------------------------------------------------

TEST_F(NavigationTest, BadGeometryFailsWithTheLabelAndNoMesh) {
    NavGeometry vertical;  // a single wall standing up: nothing to walk on
    vertical.AddTriangles({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}, {0, 1, 2});
    struct Case {
        const char* name;
        NavGeometry geometry;
        const char* reason;
    } cases[] = {
        {"empty", {}, "no geometry"},
        {"vertical", vertical, "no walkable surface"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The label must come back both in the returned error and in the log, so a failure can be
        // traced to the level piece that caused it.
        auto result = nav->Build(c.geometry, {}, "Floor 7");
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error().find("Floor 7"), std::string::npos) << result.error();
        EXPECT_NE(result.error().find(c.reason), std::string::npos) << result.error();
        EXPECT_FALSE(nav->hasNavMesh());
        EXPECT_TRUE(logged.Contains("Floor 7"));
    }
}

TEST_F(NavigationTest, TrianglesWithIndicesPastTheVerticesAreSkipped) {
    NavGeometry g;
    // Six indices name two triangles over three vertices. The second one uses index 9, so it is
    // dropped alone and the first survives.
    g.AddTriangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2, 0, 1, 9});
    EXPECT_EQ(g.triangleCount(), 1u);
}

TEST_F(NavigationTest, MeshesAddedTogetherGiveWhatAddingThemOneByOneGives) {
    // Side by side, each mesh's vertices and each sub-mesh's whole triangles keep their order
    // and place; a triangle naming a missing vertex is left out as before.
    Mesh quad{"quad", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {}, {}, {}, {{0, 2, 1}, {0, 3, 2, 0, 1}}};
    // Nine indices in one sub-mesh: the middle triangle names vertex 7 of 3 and is left out, while
    // the ones before and after it stay, giving two triangles.
    Mesh broken{"broken", {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}}, {}, {}, {}, {{0, 1, 2, 0, 1, 7, 2, 1, 0}}};
    Mesh empty{"empty", {}, {}, {}, {}, {}};
    // The empty mesh sits between two filled ones, and the same quad appears twice with different
    // transforms. A wrong offset after a skipped triangle or an empty mesh would shift the last
    // quad and show up in the comparison.
    const std::vector<std::pair<const Mesh*, Mat4>> meshes{
        {&quad, At({5, 0, 0})}, {&broken, glm::rotate(At({0, 1, 0}), 0.5f, Vec3(0, 1, 0))}, {&empty, At({})}, {&quad, At({-3, 0, 2})}};
    NavGeometry together, oneByOne;
    together.AddBox(At({0, -1, 0}), {1, 1, 1});  // what was there before stays first
    oneByOne.AddBox(At({0, -1, 0}), {1, 1, 1});
    together.AddMeshes(meshes);
    for (const auto& [mesh, toWorld] : meshes) oneByOne.AddMesh(*mesh, toWorld);
    EXPECT_EQ(together.vertices, oneByOne.vertices);
    EXPECT_EQ(together.indices, oneByOne.indices);
    // The box gives 12, each quad 2 and the broken mesh 2. A quad's second sub-mesh has five
    // indices, so one whole triangle counts and the two left over do not.
    EXPECT_EQ(together.triangleCount(), 12u + 2 + 2 + 2);
}

TEST_F(NavigationTest, AWorkerBuildOverTooLargeAnAreaFailsWithTheLabel) {
    NavGeometry huge;
    huge.AddTriangles({{0, 0, 0}, {2e5f, 0, 0}, {0, 0, 2e5f}}, {0, 2, 1});
    NavMeshBuildSettings tiny;
    // Cells of 0.05 along a side of 200,000 make 4,000,000 cells per axis, so the area is refused
    // for its size although the triangle itself is valid.
    tiny.cellSize = 0.05f;
    tiny.tileSize = 8;
    auto op = nav->BuildAsync(std::move(huge), tiny, "Floor 9");
    // A worker build has no return value to carry its failure, so the message has to arrive
    // through the operation once frames have finished it.
    Await(*op);
    EXPECT_FALSE(op->ok);
    EXPECT_NE(op->error.find("Floor 9"), std::string::npos) << op->error;
    EXPECT_NE(op->error.find("more tiles"), std::string::npos) << op->error;
    EXPECT_FALSE(nav->hasNavMesh());
}

TEST_F(NavigationTest, AsyncBuildAppliesOnTheMainThreadAndSignalsCompletion) {
    auto op = nav->BuildAsync(FloorWithWall(), {}, "Shelter");
    // The worker may be done already, but the mesh only changes when the main thread drains.
    EXPECT_FALSE(op->isDone);
    EXPECT_FALSE(nav->hasNavMesh());
    Await(*op);
    EXPECT_TRUE(op->ok) << op->error;
    EXPECT_FLOAT_EQ(op->progress, 1);
    EXPECT_TRUE(nav->hasNavMesh());
    // The first mesh to be applied brings the version to 1; starting the build must not have
    // counted by itself.
    EXPECT_EQ(nav->version(), 1u);
}

TEST_F(NavigationTest, AWorkerBuildCanBeMadeToEndAfterExactlyOneFrame) {
    // Runs that must not depend on how fast the workers are.
    nav->finishBuildsNextFrame = true;
    NavGeometry large = FloorWithWall();
    // Adds 40 slabs in rows of 8, three apart and three wide, so they touch. The division i / 8 is
    // meant to be whole: i = 39 lands at x = 21, z = 32. The extra work makes it unlikely that the
    // build ends in time by luck.
    for (int i = 0; i < 40; ++i) large.AddBox(At({float(i % 8) * 3, -0.5f, 20 + float(i / 8) * 3}), {3, 1, 3});
    auto op = nav->BuildAsync(std::move(large), {}, "floor");
    EXPECT_FALSE(op->isDone);
    // A single frame instead of Await, since the point is that this one frame finishes the build
    // however long the worker needs.
    engine.Frame();
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->ok) << op->error;
    EXPECT_TRUE(nav->hasNavMesh());
}

TEST_F(NavigationTest, NewerWholeBuildSupersedesAnOlderOne) {
    NavGeometry small;
    // Lies 50 units away from the other floor, so sampling one point on each tells which of the
    // two builds is in place.
    small.AddBox(At({50, -0.5f, 50}), {6, 1, 6});
    auto older = nav->BuildAsync(FloorWithWall(), {}, "old");
    auto newer = nav->BuildAsync(small, {}, "new");
    // The superseded operation must still end, with ok false and a reason; otherwise anyone
    // waiting for it would hang.
    Await(*older);
    Await(*newer);
    EXPECT_FALSE(older->ok);
    EXPECT_NE(older->error.find("newer build"), std::string::npos);
    EXPECT_TRUE(newer->ok) << newer->error;
    EXPECT_TRUE(nav->SamplePosition({50, 0, 50}, 0.5f));
    EXPECT_FALSE(nav->SamplePosition({-5, 0, -5}, 0.5f));
}

TEST_F(NavigationTest, ClearDropsAgentsAndBuildsStillRunning) {
    ASSERT_TRUE(nav->Build(FloorWithWall(), {}, "floor").ok());
    NavMeshAgent& agent = MakeAgent("zombie", {-5, 0, -5});
    ASSERT_TRUE(agent.isOnNavMesh());
    auto pending = nav->BuildAsync(FloorWithWall(), {}, "next floor");
    nav->Clear();
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(nav->hasNavMesh());
    // Clearing does not leave the operation hanging: frames still bring it to isDone, but its
    // result is thrown away and no mesh reappears.
    Await(*pending);
    EXPECT_FALSE(pending->ok) << "the level it was for is gone";
    EXPECT_FALSE(nav->hasNavMesh());
    EXPECT_FALSE(agent.SetDestination({5, 0, 5}));
}

TEST_F(NavigationTest, RegionRebuildPicksUpNewObstacle) {
    ASSERT_TRUE(nav->Build(FloorWithWall(), {}, "floor").ok());
    const Vec3 spot{5, 0, -6};
    // Confirms the spot is walkable beforehand, so the later miss can be put down to the rebuild.
    ASSERT_TRUE(nav->SamplePosition(spot, 0.3f));

    // The rebuild receives the whole changed level, not just the crate. The crate covers x 4 to 6
    // and z -7 to -5, the same footprint as the bounds passed with it.
    NavGeometry changed = FloorWithWall();
    changed.AddBox(At(spot + Vec3(0, 1.5f, 0)), {2, 3, 2});
    auto op = nav->RebuildRegionAsync(changed, Bounds{spot - Vec3(1), spot + Vec3(1)}, "crate");
    Await(*op);
    ASSERT_TRUE(op->ok) << op->error;
    EXPECT_FALSE(nav->SamplePosition(spot, 0.3f));
    EXPECT_TRUE(nav->SamplePosition({-5, 0, -5}, 0.3f)) << "the rest of the floor is kept";
}

TEST_F(NavigationTest, RegionRebuildWithoutAMeshFails) {
    auto op = nav->RebuildRegionAsync(FloorWithWall(), Bounds{Vec3(-1), Vec3(1)}, "door");
    // With no mesh to patch, the operation comes back already finished, without a single frame, so
    // callers must check isDone before they wait for a change.
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(op->ok);
    EXPECT_NE(op->error.find("door"), std::string::npos);
}

TEST_F(NavigationTest, SurfaceBuildsFromRenderersMarkedAsNavigationInput) {
    auto quad = std::make_shared<Mesh>();
    quad->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // This winding makes both triangle normals point up: for 0, 2, 1 the cross product of the
    // edges is along +y.
    quad->subMeshes = {{0, 2, 1, 0, 3, 2}};
    GameObject& generator = engine.CreateObject("Generator");
    struct Piece {
        const char* name;
        float x;
        bool marked, underGenerator;
    } pieces[] = {{"ground", 0, true, true}, {"decor", 40, false, true}, {"elsewhere", 80, true, false}};
    for (const auto& p : pieces) {
        GameObject& o = engine.CreateObject(p.name);
        if (p.underGenerator) o.transform().SetParent(&generator.transform());
        o.transform().SetPosition({p.x, 0, 0});
        o.AddComponent<MeshFilter>().mesh = quad;
        o.AddComponent<MeshRenderer>().navigationInput = p.marked;
    }
    // Collecting without a surface ignores the hierarchy: "ground" and "elsewhere" are marked and
    // give two triangles each, while "decor" is left out.
    EXPECT_EQ(nav->CollectGeometry().triangleCount(), 4u);
    auto& surface = generator.AddComponent<NavMeshSurface>();
    // Limits the build to objects under the generator, which leaves "ground" as the one piece that
    // is both marked and below it.
    surface.wholeLevel = false;
    auto op = surface.BuildNavMesh();
    Await(*op);
    ASSERT_TRUE(op->ok) << op->error;
    EXPECT_EQ(op->label, "Generator");
    EXPECT_TRUE(nav->SamplePosition({0, 0, 0}, 0.3f));
    EXPECT_FALSE(nav->SamplePosition({40, 0, 0}, 0.3f)) << "not marked as navigation input";
    EXPECT_FALSE(nav->SamplePosition({80, 0, 0}, 0.3f)) << "not under the surface";
}

// --- queries ------------------------------------------------------------------------------

TEST_F(NavigationTest, SamplePositionFindsNearestPointWithinDistance) {
    ASSERT_TRUE(nav->Build(FloorWithWall(), {}, "floor").ok());
    struct Case {
        Vec3 point;
        float maxDistance;
        bool found;
    } cases[] = {
        {{-5, 0, -5}, 0.5f, true},
        {{-5, 1, -5}, 1.5f, true},   // above the floor
        {{-5, 1, -5}, 0.5f, false},  // above, but further than asked
        {{40, 0, 40}, 5, false},     // off the floor
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z);
        auto hit = nav->SamplePosition(c.point, c.maxDistance);
        ASSERT_EQ(hit.has_value(), c.found);
        if (hit) {
            EXPECT_NEAR(hit->position.y, 0, 0.25f);
            EXPECT_LE(hit->distance, c.maxDistance);
        }
    }
}

TEST_F(NavigationTest, PathGoesRoundTheWallOrEndsNearAnUnreachableGoal) {
    NavGeometry g = FloorWithWall();
    // The floor ends at z = 10 and the island starts at z = 27, so both are in the mesh but
    // nothing joins them.
    g.AddBox(At({0, -0.5f, 30}), {6, 1, 6});  // an island nobody can walk to
    ASSERT_TRUE(nav->Build(g, {}, "floor").ok());

    NavPath round = nav->CalculatePath({-5, 0, -5}, {-5, 0, 5});
    ASSERT_EQ(round.status, NavPathStatus::Complete);
    // Going round the wall's end at x = 6 takes about 11.9 to reach it, 1 to pass it and 11.9
    // back, near 25 in total.
    EXPECT_GT(round.Length(), 20) << "straight through the wall would be 10";
    EXPECT_LT(FlatDistance(round.corners.back(), {-5, 0, 5}), 0.1f);

    NavPath partial = nav->CalculatePath({-5, 0, -5}, {0, 0, 30});
    EXPECT_EQ(partial.status, NavPathStatus::Partial);

    // Partial needs a goal on the mesh or near it; a point 190 units past the edge has none, so
    // the result is Invalid.
    EXPECT_EQ(nav->CalculatePath({-5, 0, -5}, {200, 0, 0}).status, NavPathStatus::Invalid);
}

// --- agents -------------------------------------------------------------------------------

TEST_F(NavigationTest, AgentWalksAroundTheWallToTheGoal) {
    ASSERT_TRUE(nav->Build(FloorWithWall(), {}, "floor").ok());
    NavMeshAgent& agent = MakeAgent("zombie", {-5, 0, -5});
    ASSERT_TRUE(agent.isOnNavMesh());
    const Vec3 goal{-5, 0, 5};
    ASSERT_TRUE(agent.SetDestination(goal));
    EXPECT_TRUE(agent.pathPending());
    EXPECT_NEAR(agent.remainingDistance(), 10, 0.1f) << "a straight-line estimate until the path is found";

    bool crossedWall = false;
    float maxRemaining = 0;
    const bool arrived = RunUntil(
        [&] {
            const Vec3 p = agent.transform().position();
            // Sampled in each frame: being within the wall's thickness while west of its end at x
            // = 6 means the agent went through it.
            crossedWall |= std::abs(p.z) < 0.5f && p.x < 6;
            // Waits for hasPath() so that the straight-line estimate of 10 stays out; a maximum
            // above 20 then shows that the distance follows the path.
            if (agent.hasPath()) maxRemaining = std::max(maxRemaining, agent.remainingDistance());
            return FlatDistance(p, goal) < 0.3f;
        },
        30);
    EXPECT_TRUE(arrived) << "ended at " << agent.transform().position().x << ","
                         << agent.transform().position().z;
    EXPECT_FALSE(crossedWall);
    EXPECT_GT(maxRemaining, 20);
    // The last leg runs west from the wall's end, and the agent turns to face it.
    EXPECT_LT(agent.transform().forward().x, -0.5f);
}

TEST_F(NavigationTest, StopHaltsAtOnceAndResumeWalksOn) {
    ASSERT_TRUE(nav->Build(FloorWithWall(), {}, "floor").ok());
    NavMeshAgent& agent = MakeAgent("raider", {-8, 0, -5});
    ASSERT_TRUE(agent.SetDestination({8, 0, -5}));
    RunUntil([] { return false; }, 1);
    agent.Stop();
    // One frame lets the stop take effect before the position is noted; from then on hardly any
    // drift is allowed, and the path must be kept so Resume needs no new destination.
    engine.Frame();
    const Vec3 held = agent.transform().position();
    RunUntil([] { return false; }, 1);
    EXPECT_LT(glm::distance(agent.transform().position(), held), 1e-3f);
    EXPECT_TRUE(agent.hasPath());
    agent.Resume();
    EXPECT_TRUE(RunUntil([&] { return FlatDistance(agent.transform().position(), {8, 0, -5}) < 0.3f; }, 20));
}

TEST_F(NavigationTest, AgentStopsAtItsStoppingDistance) {
    ASSERT_TRUE(nav->Build(FloorWithWall(), {}, "floor").ok());
    NavMeshAgent& agent = MakeAgent("raider", {-8, 0, -5});
    agent.stoppingDistance = 5;
    ASSERT_TRUE(agent.SetDestination({8, 0, -5}));
    // Runs the full 15 seconds without an early exit, so the agent must not just reach the point 5
    // short of the goal, 11 units along, but also stay there.
    RunUntil([] { return false; }, 15);
    const float left = FlatDistance(agent.transform().position(), {8, 0, -5});
    EXPECT_NEAR(left, 5, 0.3f);
}

TEST_F(NavigationTest, WarpSnapsToTheMeshOrReportsFailure) {
    ASSERT_TRUE(nav->Build(FloorWithWall(), {}, "floor").ok());
    struct Case {
        const char* name;
        Vec3 target;
        bool ok;
    } cases[] = {
        {"on the floor", {3, 0, 5}, true},
        {"hovering above it", {3, 2, 5}, true},
        {"just past the edge", {10.5f, 0, 5}, true},
        {"far away", {100, 0, 100}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshAgent& agent = MakeAgent(c.name, {-5, 0, -5});
        // Drops earlier messages, so the failed warp has to log its own; the agent carries the
        // case's name, which makes that message recognisable.
        logged.Clear();
        EXPECT_EQ(agent.Warp(c.target), c.ok);
        const Vec3 p = agent.transform().position();
        if (c.ok) {
            EXPECT_NEAR(p.y, 0, 0.25f);
            // The target past the edge is 0.5 outside the floor, so the snap has to move it at
            // least that far; 1.2 allows for a mesh that stops somewhat short of the edge.
            EXPECT_LT(FlatDistance(p, c.target), 1.2f);
            EXPECT_TRUE(nav->SamplePosition(p, 0.3f));
        } else {
            EXPECT_LT(FlatDistance(p, {-5, 0, -5}), 1e-3f) << "a failed warp leaves the agent alone";
            EXPECT_TRUE(logged.Contains(c.name));
        }
    }
}

TEST_F(NavigationTest, AgentsOffTheMeshRefuseDestinationsAndJoinWhenTheMeshArrives) {
    NavMeshAgent& early = MakeAgent("early", {-5, 0, -5});
    EXPECT_FALSE(early.isOnNavMesh());
    EXPECT_FALSE(early.SetDestination({0, 0, 0}));
    EXPECT_TRUE(logged.Contains("early"));

    ASSERT_TRUE(nav->Build(FloorWithWall(), {}, "floor").ok());
    // No frame runs between the build and this check, so waiting agents must join as part of the
    // build itself.
    EXPECT_TRUE(early.isOnNavMesh());
    NavMeshAgent& far = MakeAgent("far", {60, 0, 60});
    EXPECT_FALSE(far.isOnNavMesh()) << "only agents near the mesh join by themselves";
    EXPECT_TRUE(far.Warp({5, 0, 5}));
    EXPECT_TRUE(far.isOnNavMesh());
}

TEST_F(NavigationTest, DestroyedOrDisabledAgentsLeaveTheCrowd) {
    ASSERT_TRUE(nav->Build(FloorWithWall(), {}, "floor").ok());
    // More agents than the first crowd holds, so it grows while they walk.
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 70; ++i) {
        agents.push_back(
            &MakeAgent("a" + std::to_string(i), {-9 + 0.25f * float(i % 70), 0, -8 + float(i / 35)}));
        // Neighbours stand 0.25 apart; a radius of 0.1 keeps them from overlapping, and with
        // avoidance off the crowd cannot jam on its way to the shared goal.
        agents.back()->radius = 0.1f;
        agents.back()->avoidOthers = false;
    }
    for (NavMeshAgent* a : agents) ASSERT_TRUE(a->SetDestination({-5, 0, 5}));
    RunUntil([] { return false; }, 0.5f);

    NavMeshAgent& disabled = *agents[1];
    disabled.SetEnabled(false);
    const Vec3 held = disabled.transform().position();
    // Starts at 2 so that agent 0, the walker checked at the end, and agent 1, the disabled one,
    // survive. The pointers to the 34 destroyed agents must not be used after this.
    for (size_t i = 2; i < agents.size(); i += 2) engine.Destroy(agents[i]->gameObject());
    RunUntil([] { return false; }, 1);
    EXPECT_FALSE(disabled.isOnNavMesh());
    // Exact equality holds because a disabled agent must not be moved at all, not even slightly.
    EXPECT_EQ(disabled.transform().position(), held);
    EXPECT_TRUE(RunUntil(
        [&] {
            return FlatDistance(agents[0]->transform().position(), {-5, 0, 5}) < 0.5f;
        },
        30));
}

/// Destroys a target object in its Update when armed, and records where the target stood
/// before and after the frame's agent step.
class Destroyer : public Component {
public:
    // Update and LateUpdate read through this without a check, so it has to be set before the
    // first frame.
    Transform* target = nullptr;
    bool armed = false;
    Vec3 before{0}, after{0};
    void Update() override {
        before = target->position();
        // LateUpdate reads the target again in the same frame, so the test relies on Destroy
        // leaving the object in memory until then.
        if (armed) engine().Destroy(target->gameObject());
    }
    void LateUpdate() override { after = target->position(); }
};

TEST_F(NavigationTest, AgentOfAnObjectDestroyedThisFrameStopsAtOnce) {
    ASSERT_TRUE(nav->Build(FloorWithWall(), {}, "floor").ok());
    NavMeshAgent& agent = MakeAgent("zombie", {-8, 0, -5});
    auto& destroyer = engine.CreateObject("level").AddComponent<Destroyer>();
    destroyer.target = &agent.transform();
    ASSERT_TRUE(agent.SetDestination({8, 0, -5}));
    RunUntil([] { return false; }, 1);
    EXPECT_GT(glm::distance(destroyer.before, destroyer.after), 0) << "walking while alive";
    destroyer.armed = true;
    // Exactly one frame: the next one would read a target that may be gone. The two positions are
    // copies, so comparing them afterwards is fine.
    engine.Frame();
    EXPECT_EQ(destroyer.before, destroyer.after);
}

TEST_F(NavigationTest, RebuildingTheWholeMeshKeepsAgentsWalking) {
    ASSERT_TRUE(nav->Build(FloorWithWall(), {}, "floor").ok());
    NavMeshAgent& agent = MakeAgent("zombie", {-5, 0, -5});
    ASSERT_TRUE(agent.SetDestination({8, 0, -5}));
    RunUntil([] { return false; }, 0.5f);
    ASSERT_TRUE(nav->Build(FloorWithWall(), {}, "floor again").ok());
    EXPECT_TRUE(agent.isOnNavMesh());
    // No second SetDestination is given, so the agent must carry its goal over to the new mesh.
    EXPECT_TRUE(RunUntil([&] { return FlatDistance(agent.transform().position(), {8, 0, -5}) < 0.3f; }, 20));
}

}  // namespace
}  // namespace hd
