// Mesh colliders whose collision trees are built on the worker thread: they join the world
// once built, and a collider changed or removed meanwhile never gets a stale tree.
#include "physics_fixture.h"

#include <functional>

namespace hd::test {
namespace {

struct WorkerTreeCase {
    const char* name;
    std::function<void(MeshCollider&)> meanwhile;  // right after the build has been queued
    bool hitExpected;
    float hitY;  // where a ray down the middle meets the floor
};

class WorkerTreeTest : public PhysicsTest, public ::testing::WithParamInterface<WorkerTreeCase> {};

TEST_P(WorkerTreeTest, ColliderJoinsTheWorldWithTheTreeOfItsCurrentState) {
    const WorkerTreeCase& c = GetParam();
    GameObject& floor = Object("Floor", {0, 0, 0});
    auto& collider = floor.AddComponent<MeshCollider>();
    collider.buildOnWorker = true;
    collider.SetMesh(GroundMesh(5));
    world->SyncTransforms();  // queues the build
    c.meanwhile(collider);
    Steps(1);  // a destroyed object goes at the end of its frame
    world->FinishBuilds();
    EXPECT_FALSE(world->BuildsPending());
    const auto hit = world->Raycast({0, 10, 0}, {0, -1, 0}, 20, layers::kAll);
    ASSERT_EQ(hit.has_value(), c.hitExpected);
    if (hit) {
        EXPECT_NEAR(hit->point.y, c.hitY, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkerTreeTest,
    ::testing::Values(
        WorkerTreeCase{"Untouched", [](MeshCollider&) {}, true, 0},
        WorkerTreeCase{"Moved", [](MeshCollider& m) { m.transform().SetPosition({0, 2, 0}); }, true, 2},
        WorkerTreeCase{"NewMesh",
                       [](MeshCollider& m) {
                           auto mesh = GroundMesh(5);
                           for (Vec3& v : mesh->vertices) v.y = 3;
                           m.SetMesh(mesh);
                       },
                       true, 3},
        WorkerTreeCase{"Scaled",
                       [](MeshCollider& m) {
                           // The ray passes beside the unscaled square and through the scaled one.
                           m.transform().SetPosition({8, 0, 0});
                           m.transform().SetLocalScale({2, 1, 2});
                       },
                       true, 0},
        WorkerTreeCase{"Disabled", [](MeshCollider& m) { m.SetEnabled(false); }, false, 0},
        WorkerTreeCase{"Destroyed", [](MeshCollider& m) { m.engine().Destroy(m.gameObject()); }, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, BallLandsOnAWorkerBuiltFloor) {
    GameObject& floor = Object("Floor", {0, 0, 0});
    auto& collider = floor.AddComponent<MeshCollider>();
    collider.buildOnWorker = true;
    collider.SetMesh(GroundMesh(5));
    world->SyncTransforms();
    world->FinishBuilds();
    Rigidbody& ball = Ball("Ball", {0, 3, 0});
    Steps(150);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace hd::test
