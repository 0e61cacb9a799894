// Ray casts, sphere casts and sphere overlaps: masks, layer 2, triggers, order and bad input.
#include "physics_fixture.h"

#include <cmath>
#include <limits>

namespace hd::test {
namespace {

// Checks what ray casts, sphere casts and overlaps report about static walls, a trigger and a body
// with child colliders. QueryTest lays out a row of boxes along +X, and FirstHit reduces a ray
// along that row to the name of the nearest hit, which the mask and trigger tests compare. Later
// tests use the plain fixture and build their own scenes. No frames are run here: queries follow
// directly on building the scene, and moved objects are passed on with SyncTransforms.
class QueryTest : public PhysicsTest {
protected:
    // Three walls across the +X axis at x = 2 (layer 0), 4 (layer 2) and 6 (layer 9), and a
    // trigger at x = 1 (layer 0).
    QueryTest() {
        // The boxes are 0.5 thick, so their near faces lie 0.25 before their centres, at 1.75,
        // 3.75 and 5.75; the distances expected below come from this.
        Box("Wall0", {2, 0, 0}, {0.5f, 4, 4}, 0);
        Box("Wall2", {4, 0, 0}, {0.5f, 4, 4}, layers::kIgnoreRaycast);
        Box("Wall9", {6, 0, 0}, {0.5f, 4, 4}, 9);
        Box("Volume", {1, 0, 0}, {0.5f, 4, 4}, 0).SetIsTrigger(true);
    }
    // Triggers are ignored by default because Volume stands in front of Wall0 and would otherwise
    // be the answer for masks with layer 0.
    std::string FirstHit(LayerMask mask, QueryTriggers triggers = QueryTriggers::Ignore) {
        auto hit = world->Raycast({0, 0, 0}, {1, 0, 0}, kUnlimitedDistance, mask, triggers);
        return hit ? hit->collider->gameObject().name() : "none";
    }
};

struct MaskCase {
    const char* name;
    LayerMask mask;
    const char* expected;
};

class RayMaskTest : public QueryTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(RayMaskTest, HitsFirstColliderOnAMaskedLayer) {
    EXPECT_EQ(FirstHit(GetParam().mask), GetParam().expected);
}

// Without layer 0 the default mask passes Wall0, and it already leaves out layer 2, so the ray
// reaches Wall9. A mask that names layer 2 does hit Wall2: the mask alone decides, not the layer.
INSTANTIATE_TEST_SUITE_P(
    Masks, RayMaskTest,
    ::testing::Values(MaskCase{"Default", layers::kDefaultRaycast, "Wall0"},
                      MaskCase{"DefaultWithoutLayer0", layers::kDefaultRaycast & ~layers::Mask(0), "Wall9"},
                      MaskCase{"OnlyLayer9", layers::Mask(9), "Wall9"},
                      MaskCase{"Layer2Named", layers::Mask(layers::kIgnoreRaycast), "Wall2"},
                      MaskCase{"Layer2AndNine", layers::Mask(2) | layers::Mask(9), "Wall2"},
                      MaskCase{"Nothing", 0, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, DefaultRaySkipsLayer2) {
    auto hits = world->RaycastAll({0, 0, 0}, {1, 0, 0});
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.collider->gameObject().name());
    EXPECT_THAT(names, ::testing::ElementsAre("Volume", "Wall0", "Wall9"));
}

TEST_F(QueryTest, TriggersFollowTheQueryOptionOrTheGlobalSetting) {
    EXPECT_EQ(FirstHit(layers::kAll, QueryTriggers::Collide), "Volume");
    EXPECT_EQ(FirstHit(layers::kAll, QueryTriggers::Ignore), "Wall0");
    EXPECT_EQ(FirstHit(layers::kAll, QueryTriggers::UseGlobal), "Volume");
    // The setting belongs to this test's own world, so it does not carry over to other tests.
    world->SetQueriesHitTriggers(false);
    EXPECT_EQ(FirstHit(layers::kAll, QueryTriggers::UseGlobal), "Wall0");
}

TEST_F(QueryTest, RaycastAllIsNearestFirstWithDistancesAndNormals) {
    // The direction has length 2 on purpose: distances must still come out in world units, 1.75
    // and not 0.875 for the first wall.
    auto hits = world->RaycastAll({0, 0, 0}, {2, 0, 0}, 100, layers::kAll, QueryTriggers::Ignore);
    // The loop indexes a table of three values, so a different count has to stop the test here.
    ASSERT_EQ(hits.size(), 3u);
    const float expected[] = {1.75f, 3.75f, 5.75f};
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_NEAR(hits[i].distance, expected[i], 1e-3f);
        EXPECT_NEAR(hits[i].point.x, expected[i], 1e-3f);
        EXPECT_NEAR(hits[i].normal.x, -1, 1e-3f);
        EXPECT_EQ(hits[i].rigidbody, nullptr);
    }
}

TEST_F(QueryTest, MaxDistanceStopsTheRay) {
    EXPECT_FALSE(world->Raycast({0, 0, 0}, {1, 0, 0}, 1.5f, layers::kAll, QueryTriggers::Ignore));
    EXPECT_TRUE(world->Raycast({0, 0, 0}, {1, 0, 0}, 1.8f, layers::kAll, QueryTriggers::Ignore));
}

TEST_F(QueryTest, BadInputFindsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each call spoils one argument: a zero direction, a NaN origin, a negative distance, a zero
    // radius and a NaN radius. Bad input gives an empty result.
    EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 0, 0}));
    EXPECT_FALSE(world->Raycast({nan, 0, 0}, {1, 0, 0}));
    EXPECT_FALSE(world->Raycast({0, 0, 0}, {1, 0, 0}, -1));
    EXPECT_FALSE(world->SphereCast({0, 0, 0}, 0, {1, 0, 0}));
    EXPECT_TRUE(world->OverlapSphere({0, 0, 0}, nan).empty());
}

TEST_F(QueryTest, SphereCastStopsWhereTheSphereTouches) {
    auto hit = world->SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, kUnlimitedDistance, layers::kAll,
                                 QueryTriggers::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Wall0");
    // The distance is how far the centre travels, 1.75 - 0.5 = 1.25, while the point is the
    // contact on the wall's face.
    EXPECT_NEAR(hit->distance, 1.25f, 0.02f);
    EXPECT_NEAR(hit->point.x, 1.75f, 0.02f);
    // A thin ray passing beside a wall misses it; a fat sphere along the same line does not.
    Box("Post", {10, 0, 1}, {0.5f, 4, 0.5f}, 3);
    // The post spans z from 0.75 to 1.25, so a ray at z = 0 misses it and a sphere of radius 1
    // reaches it.
    EXPECT_FALSE(world->Raycast({8, 0, 0}, {1, 0, 0}, 5, layers::Mask(3)));
    EXPECT_TRUE(world->SphereCast({8, 0, 0}, 1, {1, 0, 0}, 5, layers::Mask(3)));
    // A sphere that starts inside a collider (a character's own body) passes it and finds the next.
    auto beyond = world->SphereCast({2, 0, 0}, 0.3f, {1, 0, 0}, kUnlimitedDistance, layers::kAll,
                                    QueryTriggers::Ignore);
    ASSERT_TRUE(beyond);
    // The start at x = 2 is inside Wall0, which spans 1.75 to 2.25.
    EXPECT_EQ(beyond->collider->gameObject().name(), "Wall2");
}

TEST_F(QueryTest, OverlapSphereFindsTouchingCollidersOnMaskedLayers) {
    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found) out.push_back(c->gameObject().name());
        // Sorted so that the checks do not depend on the order in which overlaps are returned.
        std::sort(out.begin(), out.end());
        return out;
    };
    // The sphere spans x from 1.9 to 4.1 and reaches both walls but not Volume, which ends at
    // 1.25. Unlike a default ray, a default overlap includes layer 2.
    EXPECT_THAT(names(world->OverlapSphere({3, 0, 0}, 1.1f)), ::testing::ElementsAre("Wall0", "Wall2"));
    EXPECT_THAT(names(world->OverlapSphere({3, 0, 0}, 1.1f, layers::Mask(2))),
                ::testing::ElementsAre("Wall2"));
    EXPECT_THAT(names(world->OverlapSphere({1, 0, 0}, 0.3f, layers::kAll, QueryTriggers::Ignore)),
                ::testing::ElementsAre());
    EXPECT_THAT(names(world->OverlapSphere({1, 0, 0}, 0.3f)), ::testing::ElementsAre("Volume"));
}

TEST_F(PhysicsTest, RaysTellWhichColliderOfABodyTheyHit) {
    GameObject& body = Object("Body", {0, 0, 0});
    body.AddComponent<Rigidbody>().SetUseGravity(false);
    GameObject& head = Object("Head", {0, 2, 0}, 9);
    head.transform().SetParent(&body.transform());
    head.AddComponent<SphereCollider>();
    GameObject& legs = Object("Legs", {0, 0, 0}, 10);
    legs.transform().SetParent(&body.transform());
    legs.AddComponent<BoxCollider>();
    auto hit = world->Raycast({-5, 2, 0}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Head");
    // The head has no Rigidbody of its own, so the hit names the one on its parent.
    EXPECT_EQ(hit->rigidbody, body.GetComponent<Rigidbody>());
    hit = world->Raycast({-5, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Legs");
    // Each child keeps its own layer for masks.
    EXPECT_FALSE(world->Raycast({-5, 2, 0}, {1, 0, 0}, 20, layers::Mask(10)));
    EXPECT_TRUE(world->Raycast({-5, 0, 0}, {1, 0, 0}, 20, layers::Mask(10)));
}

TEST_F(PhysicsTest, ColliderBoundsCoverTheScaledTurnedShape) {
    BoxCollider& box = Box("Crate", {1, 2, 3}, {2, 1, 4});
    box.transform().SetLocalScale({2, 1, 1});
    box.transform().SetEulerAngles({0, 90, 0});  // the 4-long side now runs along X
    world->SyncTransforms();
    const Bounds b = box.bounds();
    // Scaling makes the 2-long side 4 long and the turn lays it along Z, so the bounds are 4 by 1
    // by 4.
    EXPECT_NEAR(b.size().x, 4, 0.1f);
    EXPECT_NEAR(b.size().y, 1, 0.1f);
    EXPECT_NEAR(b.size().z, 4, 0.1f);
    EXPECT_NEAR(b.center().x, 1, 1e-3f);
    EXPECT_NEAR(b.center().z, 3, 1e-3f);
}

TEST_F(PhysicsTest, QueriesSeeCollidersAddedThisFrameAndMovedOnSync) {
    BoxCollider& box = Box("Crate", {0, 0, 5}, {1, 1, 1});
    // No step or sync comes between adding the box and this ray, so a new collider must be visible
    // at once.
    EXPECT_TRUE(world->Raycast({0, 0, 0}, {0, 0, 1}));
    box.transform().SetPosition({0, 0, -5});
    world->SyncTransforms();
    EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(world->Raycast({0, 0, 0}, {0, 0, -1}));
}

}  // namespace
}  // namespace hd::test
