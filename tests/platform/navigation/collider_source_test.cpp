#include "platform/navigation/collider_source.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

GameObject& Box(Engine& engine, Vec3 at, Vec3 size) {
    GameObject& o = engine.CreateObject("Box");
    o.transform().SetPosition(at);
    o.AddComponent<BoxCollider>().SetSize(size);
    return o;
}

TEST(ColliderNavigation, StaticCollidersShapeTheMeshTriggersAndBodiesDoNot) {
    Engine engine;
    engine.AddSystem<PhysicsWorld>(engine);
    UseCollidersForNavigation(engine);
    UseCollidersForNavigation(engine);  // once is enough
    Box(engine, {0, -0.5f, 0}, {20, 1, 20});                // floor
    Box(engine, {0, 1, 0}, {1, 2, 14});                     // wall across the middle, gaps at both ends
    GameObject& trigger = Box(engine, {0, 1, 9}, {1, 2, 2});  // a trigger in one gap blocks nothing
    trigger.GetComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject& crate = Box(engine, {0, 1, -9}, {1, 2, 2});   // a dynamic crate in the other gap neither
    crate.AddComponent<Rigidbody>();
    Box(engine, {0, 1, -7.5f}, {1, 2, 1}).GetComponent<BoxCollider>()->navigationInput = false;  // nor a door

    NavigationSystem& nav = NavigationSystem::Of(engine);
    ASSERT_TRUE(nav.Build(nav.CollectGeometry(), {}, "colliders").ok());
    NavPath path = nav.CalculatePath({-5, 0, 0}, {5, 0, 0});
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_GT(path.Length(), 12.0f) << "the path goes around the wall";
    EXPECT_FALSE(nav.SamplePosition({0, 2, 0}, 0.5f).has_value()) << "no walkable top on a thin wall";
}

}  // namespace
}  // namespace hd
