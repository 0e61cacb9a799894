// Rigid bodies: falling and resting, kinematic bodies, constraints, forces and explosions.
#include "physics_fixture.h"

#include "platform/core/log.h"
#include "platform/render/mesh.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

namespace hd::test {
namespace {

struct RestCase {
    const char* name;
    std::function<void(GameObject&)> addShape;  // on the falling object
    float restHeight;                           // of the object's origin above the ground top
    bool meshGround;
};

class RestTest : public PhysicsTest, public ::testing::WithParamInterface<RestCase> {};

// Drops each shape from a height of 3 and gives it 150 steps of 0.02 s, three seconds, to land and
// settle. The sideways and speed checks catch a shape that ends at the right height but is still
// sliding or bouncing.
TEST_P(RestTest, FallsAndRestsOnGround) {
    const RestCase& c = GetParam();
    if (c.meshGround) {
        GameObject& ground = Object("Ground", {0, 0, 0});
        ground.AddComponent<MeshFilter>().mesh = GroundMesh(5);
        ground.AddComponent<MeshCollider>();
    } else {
        // Centred at -0.5 and 1 high, the box has its top at y 0, so a case's rest height is
        // directly the world y expected.
        Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    }
    GameObject& faller = Object("Faller", {0, 3, 0});
    auto& body = faller.AddComponent<Rigidbody>();
    c.addShape(faller);

    Steps(150);
    EXPECT_NEAR(faller.transform().position().y, c.restHeight, 0.05f);
    EXPECT_NEAR(faller.transform().position().x, 0, 0.05f);
    EXPECT_LT(glm::length(body.velocity()), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RestTest,
    ::testing::Values(
        RestCase{"SphereOnBox", [](GameObject& o) { o.AddComponent<SphereCollider>().SetRadius(0.5f); }, 0.5f,
                 false},
        RestCase{"BoxOnBox",
                 [](GameObject& o) {
                     // Half of the height 2 puts the origin 1 above the ground.
                     o.AddComponent<BoxCollider>().SetSize({1, 2, 1});
                 },
                 1.0f, false},
        RestCase{"CapsuleOnBox",
                 [](GameObject& o) {
                     auto& c = o.AddComponent<CapsuleCollider>();
                     c.SetRadius(0.3f);
                     // The height takes in the round ends. If it were only the straight part, the
                     // origin would rest at 1.3 and not at 1.
                     c.SetHeight(2);
                 },
                 1.0f, false},
        RestCase{"OffsetSphereOnBox",
                 [](GameObject& o) {
                     auto& s = o.AddComponent<SphereCollider>();
                     // The shape hangs 1 below the origin, so the object rests at 1 plus the
                     // radius of 0.5.
                     s.SetCenter({0, -1, 0});
                 },
                 1.5f, false},
        RestCase{"SphereOnMesh", [](GameObject& o) { o.AddComponent<SphereCollider>(); }, 0.5f, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ColliderOnChildMovesWithParentBody) {
    Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    GameObject& root = Object("Root", {0, 3, 0});
    root.AddComponent<Rigidbody>();
    GameObject& foot = Object("Foot", {0, 2, 0});
    // Foot keeps its world position when it is attached, which puts it 1 below the root. The body
    // is on the root and the only shape is on the child, so the root stays up only if the child's
    // collider counts as part of the body.
    foot.transform().SetParent(&root.transform());
    foot.AddComponent<BoxCollider>().SetSize({1, 1, 1});
    Steps(150);
    // The child's box rests on the ground, holding the root one unit above it.
    EXPECT_NEAR(foot.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(root.transform().position().y, 1.5f, 0.05f);
}

TEST_F(PhysicsTest, ColliderOnChildFollowsTheBodyItIsMovedTo) {
    // Carried by one body, then handed to another: it must move with the new one.
    GameObject& first = Object("First", {0, 0, 0});
    GameObject& second = Object("Second", {10, 0, 0});
    first.AddComponent<Rigidbody>().SetIsKinematic(true);
    second.AddComponent<Rigidbody>().SetIsKinematic(true);
    GameObject& part = Object("Part", {0, 0, 0});
    part.transform().SetParent(&first.transform());
    BoxCollider& box = part.AddComponent<BoxCollider>();
    Steps(2);
    // With false the local position is kept instead of the world one. It is zero here, so the part
    // jumps from the first body's origin to the second's, from x 0 to x 10.
    part.transform().SetParent(&second.transform(), false);
    Steps(2);
    // The two bodies are sent to opposite sides, so a box still tied to the first would turn up at
    // -x. No other collider exists, which is why that side must be entirely empty. The second
    // round checks that the box goes on following after its first move.
    for (float x : {20.f, 30.f}) {
        second.transform().SetPosition({x, 0, 0});
        first.transform().SetPosition({-x, 0, 0});
        Steps(2);
        const auto near = world->OverlapSphere({x, 0, 0}, 0.4f);
        EXPECT_NE(std::find(near.begin(), near.end(), &box), near.end()) << "at x " << x;
        EXPECT_TRUE(world->OverlapSphere({-x, 0, 0}, 0.4f).empty());
    }
}

struct SupportCase {
    const char* name;
    std::function<void(BoxCollider&)> takeAway;
};

class SupportTest : public PhysicsTest, public ::testing::WithParamInterface<SupportCase> {};

// The ball sleeps on Ground, whose top is at 0, and must wake and drop to Floor, whose top is at
// -5; with a radius of 0.5 it comes to rest at -4.5.
TEST_P(SupportTest, SleepingBodyFallsWhenItsSupportGoes) {
    BoxCollider& ground = Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    Box("Floor", {0, -5.5f, 0}, {10, 1, 10});
    Rigidbody& ball = Ball("Ball", {0, 0.5f, 0});
    Steps(200);
    // Needed for the test to mean anything: a ball still awake would fall without having to be
    // woken.
    ASSERT_TRUE(ball.IsSleeping());
    GetParam().takeAway(ground);
    Steps(100);
    EXPECT_NEAR(ball.transform().position().y, -4.5f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SupportTest,
    ::testing::Values(SupportCase{"Destroyed", [](BoxCollider& g) { g.engine().Destroy(g.gameObject()); }},
                      SupportCase{"Disabled", [](BoxCollider& g) { g.SetEnabled(false); }},
                      SupportCase{"MadeTrigger", [](BoxCollider& g) { g.SetIsTrigger(true); }},
                      SupportCase{"MovedAway",
                                  [](BoxCollider& g) {
                                      // The box is 10 wide, so at x 30 it covers 25 to 35 and is
                                      // no longer under the ball.
                                      g.transform().SetPosition({30, 0, 0});
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

struct RestingChangeCase {
    const char* name;
    std::function<void(Rigidbody&, PhysicsWorld&)> change;  // made once the whole world sleeps
    // Only x and y are compared; the changes in the table leave z alone.
    Vec3 settlesAt;
};

class RestingChangeTest : public PhysicsTest, public ::testing::WithParamInterface<RestingChangeCase> {};

TEST_P(RestingChangeTest, ASleepingBodyInAWorldAtRestNoticesWhatIsDoneToIt) {
    Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    // Floor reaches 20 to either side while Ground ends at 5, so a ball teleported to x 15 misses
    // Ground and lands on Floor at -4.5.
    Box("Floor", {0, -5.5f, 0}, {40, 1, 40}, 3);
    Rigidbody& ball = Ball("Ball", {0, 0.5f, 0});
    Steps(200);
    ASSERT_TRUE(ball.IsSleeping());
    Steps(5);  // a few steps with nothing moving at all
    GetParam().change(ball, *world);
    Steps(200);
    const Vec3 at = ball.transform().position();
    EXPECT_NEAR(at.x, GetParam().settlesAt.x, 0.05f);
    EXPECT_NEAR(at.y, GetParam().settlesAt.y, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RestingChangeTest,
    ::testing::Values(
        RestingChangeCase{"Teleported", [](Rigidbody& b, PhysicsWorld&) { b.transform().SetPosition({15, 3, 0}); },
                          {15, -4.5f, 0}},
        RestingChangeCase{"ThrownUp", [](Rigidbody& b, PhysicsWorld&) { b.SetVelocity({0, 6, 0}); }, {0, 0.5f, 0}},
        RestingChangeCase{"MovedToALayerTheGroundIgnores",
                          [](Rigidbody& b, PhysicsWorld& w) {
                              // Only the pair of layers 0 and 5 stops colliding. The ball then
                              // drops through Ground and still lands on Floor.
                              w.IgnoreLayerCollision(0, 5);
                              b.gameObject().SetLayer(5);
                          },
                          {0, -4.5f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

/// Destroys itself on its first contact, as a bullet does.
class DestroyOnHit : public Component {
public:
    void OnCollisionEnter(const Collision&) override { engine().Destroy(gameObject()); }
};

struct TouchingCase {
    const char* name;
    // Takes bodies out of a sleeping pile of three boxes (bottom, middle, top) on the ground.
    std::function<void(Engine&, std::vector<Rigidbody*>&)> takeAway;
    float topRestsAt;  // height of the top box's centre once it has settled again
};

class TouchingSleepersTest : public PhysicsTest, public ::testing::WithParamInterface<TouchingCase> {};

// Builds three unit boxes with their centres at 0.5, 1.5 and 2.5, lets them fall asleep, removes
// something and checks where the top box ends up. Each box taken from under it lowers it by 1; a
// result of 2.5 means that its support stayed.
TEST_P(TouchingSleepersTest, DestroyingBodiesTouchingSleepingOnesWakesWhatTheyHeld) {
    Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    std::vector<Rigidbody*> pile;
    for (int i = 0; i < 3; ++i) {
        GameObject& box = Object(fmt::format("Box{}", i), {0, 0.5f + float(i), 0});
        pile.push_back(&box.AddComponent<Rigidbody>());
        box.AddComponent<BoxCollider>().SetSize({1, 1, 1});
    }
    Steps(200);
    // All three must sleep before anything is removed, since an awake neighbour would notice the
    // loss by itself.
    for (Rigidbody* body : pile) ASSERT_TRUE(body->IsSleeping()) << body->gameObject().name();
    // Kept as a Ref so that the check after the steps can tell whether the top box still exists;
    // the plain pointers in the pile cannot tell that for bodies that were destroyed.
    Ref<Rigidbody> top = pile[2];
    GetParam().takeAway(engine, pile);
    Steps(200);
    ASSERT_TRUE(top);
    EXPECT_NEAR(top->transform().position().y, GetParam().topRestsAt, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TouchingSleepersTest,
    ::testing::Values(
        TouchingCase{"MiddleObject",
                     [](Engine& e, std::vector<Rigidbody*>& p) { e.Destroy(p[1]->gameObject()); },
                     1.5f},
        TouchingCase{"MiddleCollider",
                     [](Engine& e, std::vector<Rigidbody*>& p) {
                         // The middle object and its body remain but have no shape left, so the
                         // top box falls through to the bottom one.
                         e.Destroy(*p[1]->gameObject().GetComponent<BoxCollider>());
                     },
                     1.5f},
        TouchingCase{"MiddleBodyLeavesAStaticBox",
                     [](Engine& e, std::vector<Rigidbody*>& p) { e.Destroy(*p[1]); }, 2.5f},
        TouchingCase{"BottomAndMiddleInOneFrame",
                     [](Engine& e, std::vector<Rigidbody*>& p) {
                         // Both go before the next step runs, so the top box has to be woken
                         // although its neighbour and the box below that vanish together. It falls
                         // by 2, to 0.5.
                         e.Destroy(p[0]->gameObject());
                         e.Destroy(p[1]->gameObject());
                     },
                     0.5f},
        TouchingCase{"MiddleWhileTheBottomIsRebuilt",
                     [](Engine& e, std::vector<Rigidbody*>& p) {
                         // Changing the depth by 0.01 gives the bottom box a new shape in the same
                         // frame in which the middle one goes. The height stays 1, so the top box
                         // still ends at 1.5.
                         p[0]->gameObject().GetComponent<BoxCollider>()->SetSize({1, 1, 1.01f});
                         e.Destroy(p[1]->gameObject());
                     },
                     1.5f},
        TouchingCase{"BulletsThatHitThePile",
                     [](Engine& e, std::vector<Rigidbody*>&) {
                         // Fast bullets strike the sleeping boxes and vanish on contact.
                         for (int i = 0; i < 3; ++i) {
                             GameObject& o = e.CreateObject(fmt::format("Bullet{}", i));
                             // Each bullet flies level with the centre of one box, which is why
                             // gravity is switched off for it below.
                             o.transform().SetPosition({-3, 0.5f + float(i), 0});
                             auto& body = o.AddComponent<Rigidbody>();
                             body.SetMass(0.01f);
                             body.SetUseGravity(false);
                             // At 60 units a second a bullet covers 1.2 per step, more than the
                             // width of a box, so without continuous collision it could pass
                             // through between two steps.
                             body.SetContinuousCollision(true);
                             body.SetVelocity({60, 0, 0});
                             o.AddComponent<SphereCollider>().SetRadius(0.05f);
                             o.AddComponent<DestroyOnHit>();
                         }
                     },
                     2.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ScalingABodyScalesItsShape) {
    Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    Rigidbody& ball = Ball("Ball", {0, 0.5f, 0});
    Steps(20);
    // The radius grows from 0.5 to 1.5 while the centre is still at 0.5, so the ball suddenly
    // reaches 1 below the ground's top and has to be pushed out until it rests at 1.5.
    ball.transform().SetLocalScale(Vec3(3));
    Steps(100);
    EXPECT_NEAR(ball.transform().position().y, 1.5f, 0.05f);
}

TEST_F(PhysicsTest, GravityCanBeSwitchedOffAndOn) {
    Rigidbody& ball = Ball("Ball", {0, 5, 0});
    ball.SetUseGravity(false);
    // Half a second: enough for a fall of about 1.2 units at 9.81, so gravity left on would show
    // clearly here, and the later check for a height below 4 has room to pass.
    Steps(25);
    EXPECT_NEAR(ball.transform().position().y, 5, 1e-3f);
    ball.SetUseGravity(true);
    Steps(25);
    EXPECT_LT(ball.transform().position().y, 4);
}

TEST_F(PhysicsTest, KinematicBodyFollowsTransformAndPushesDynamicBodies) {
    GameObject& pusher = Object("Pusher", {-3, 0.5f, 0});
    auto& body = pusher.AddComponent<Rigidbody>();
    body.SetIsKinematic(true);
    pusher.AddComponent<BoxCollider>();
    Rigidbody& ball = Ball("Ball", {0, 0.5f, 0});
    ball.SetUseGravity(false);
    for (int i = 0; i < 50; ++i) {
        // One step follows each small move, so the box advances by 0.1 at a time and meets the
        // ball from outside. The last round has i at 49, which gives -3 + 4.9 = 1.9.
        pusher.transform().SetPosition({-3 + 0.1f * i, 0.5f, 0});
        Steps(1);
    }
    EXPECT_NEAR(pusher.transform().position().x, 1.9f, 1e-4f);  // kinematic bodies never move their Transform
    EXPECT_GT(ball.transform().position().x, 2.0f);             // pushed ahead of the box
}

TEST_F(PhysicsTest, MovingTheTransformTeleportsADynamicBody) {
    Rigidbody& ball = Ball("Ball", {0, 5, 0});
    ball.SetUseGravity(false);
    ball.SetVelocity({1, 0, 0});
    Steps(5);
    // Set straight on the Transform and not through the body. The next step has to start from here
    // and keep the velocity: 10 + 1 * 0.02 = 10.02.
    ball.transform().SetPosition({10, 0, 0});
    Steps(1);
    EXPECT_NEAR(ball.transform().position().x, 10.02f, 1e-3f);
    EXPECT_NEAR(ball.velocity().x, 1, 1e-3f);
}

struct ConstraintCase {
    const char* name;
    uint32_t constraints;
    Vec3 push;         // velocity change applied
    Vec3 spin;         // angular velocity change applied
    Vec3 expectMoved;  // 1 where the body should move along/about the axis
    // Selects what is compared on each axis: angular velocity if true, position if false.
    bool rotationChecked;
};

class ConstraintTest : public PhysicsTest, public ::testing::WithParamInterface<ConstraintCase> {};

TEST_P(ConstraintTest, FrozenAxesStayStill) {
    const ConstraintCase& c = GetParam();
    Rigidbody& ball = Ball("Ball", {0, 0, 0});
    ball.SetUseGravity(false);
    ball.SetConstraints(c.constraints);
    ball.AddForce(c.push, ForceMode::VelocityChange);
    ball.SetAngularVelocity(c.spin);
    // At speed 1 a free axis travels about 0.2 in ten steps, far above the threshold of 0.001 used
    // below.
    Steps(10);
    const Vec3 p = ball.transform().position();
    for (int axis = 0; axis < 3; ++axis) {
        if (c.rotationChecked) {
            EXPECT_EQ(std::abs(ball.angularVelocity()[axis]) > 1e-3f, c.expectMoved[axis] > 0)
                << "axis " << axis;
        } else {
            // Comparing the two truth values checks both directions at once: a frozen axis that
            // moves fails, and so does a free one that stays still.
            EXPECT_EQ(std::abs(p[axis]) > 1e-3f, c.expectMoved[axis] > 0) << "axis " << axis;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Axes, ConstraintTest,
    ::testing::Values(
        ConstraintCase{"FreeMoves", kConstraintsNone, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, false},
        ConstraintCase{"FreezeY", kFreezePositionY, {1, 1, 1}, {0, 0, 0}, {1, 0, 1}, false},
        ConstraintCase{"FreezePosition", kFreezePosition, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, false},
        ConstraintCase{
            "FreezeRotationXZ", kFreezeRotationX | kFreezeRotationZ, {0, 0, 0}, {1, 1, 1}, {0, 1, 0}, true},
        ConstraintCase{"FreezeAll", kFreezeAll, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ForceCase {
    const char* name;
    ForceMode mode;
    float expectedSpeed;  // after one step, body of mass 2 given 10 along X
};

class ForceModeTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, ChangesVelocityByMode) {
    Rigidbody& ball = Ball("Ball", {0, 0, 0}, 0.5f, 2);
    ball.SetUseGravity(false);
    Steps(1);
    ball.AddForce({10, 0, 0}, GetParam().mode);
    Steps(1);
    EXPECT_NEAR(ball.velocity().x, GetParam().expectedSpeed, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 10.0f / 2 * 0.02f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 10 * 0.02f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 5},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ForceOffCentreSpinsTheBody) {
    Rigidbody& ball = Ball("Ball", {0, 0, 0});
    ball.SetUseGravity(false);
    Steps(1);
    // The arm (1, 0, 0) crossed with the push (0, 0, 1) gives (0, -1, 0), hence the negative spin
    // about Y. No step follows, so an impulse must show in the velocities at once.
    ball.AddForceAtPosition({0, 0, 1}, ball.worldCenterOfMass() + Vec3(1, 0, 0), ForceMode::Impulse);
    EXPECT_NEAR(ball.velocity().z, 1, 1e-3f);
    EXPECT_LT(ball.angularVelocity().y, -0.1f);  // pushing +Z at +X turns it clockwise seen from above
}

TEST_F(PhysicsTest, CentreOfMassDefaultsToCollidersAndCanBeSet) {
    GameObject& o = Object("Body", {0, 0, 0});
    auto& body = o.AddComponent<Rigidbody>();
    o.AddComponent<SphereCollider>().SetCenter({0, 1, 0});
    Steps(1);
    // The only collider sits 1 above the origin, so the default centre of mass is there too.
    EXPECT_NEAR(body.centerOfMass().y, 1, 1e-4f);
    body.SetCenterOfMass({0, -0.5f, 0});
    // Compared with the current position because the body has gravity and has already moved a
    // little in the step above.
    EXPECT_NEAR(body.worldCenterOfMass().y, o.transform().position().y - 0.5f, 1e-4f);
}

TEST_F(PhysicsTest, ExplosionPushesBodiesAwayStrongerNearTheCentre) {
    const Vec3 centre{0, 0, 0};
    struct Placed {
        Vec3 at;
        Rigidbody* body;
    };
    std::vector<Placed> balls;
    // The distances are 2, 4, 3, 6 and 20. The first four form two pairs, near and far, compared
    // at the end; the last lies outside the explosion radius of 10.
    for (Vec3 at : {Vec3(2, 0, 0), Vec3(-4, 0, 0), Vec3(0, 0, 3), Vec3(0, 0, -6), Vec3(20, 0, 0)}) {
        balls.push_back({at, &Ball("Ball", at)});
        balls.back().body->SetUseGravity(false);
    }
    Steps(1);
    for (auto& b : balls) b.body->AddExplosionForce(500, centre, 10, 0, ForceMode::Impulse);
    for (auto& b : balls) {
        const Vec3 v = b.body->velocity();
        if (glm::length(b.at) > 10) {
            EXPECT_LT(glm::length(v), 1e-4f) << "outside the radius";
            continue;
        }
        // The part of the velocity pointing outward must exceed 99 percent of the whole, which
        // allows a deviation of about 8 degrees. The comparison is strict, so a body that was not
        // pushed at all fails as well.
        EXPECT_GT(glm::dot(v, glm::normalize(b.at - centre)), 0.99f * glm::length(v))
            << "pushed straight away";
    }
    EXPECT_GT(glm::length(balls[0].body->velocity()), glm::length(balls[1].body->velocity()));
    EXPECT_GT(glm::length(balls[2].body->velocity()), glm::length(balls[3].body->velocity()));

    Rigidbody& lifted = Ball("Lifted", {3, 0, 0});
    lifted.SetUseGravity(false);
    Steps(1);
    // The body is level with the centre, so a plain push would run along X only and any upward
    // speed comes from the modifier of 2.
    lifted.AddExplosionForce(100, centre, 10, 2, ForceMode::Impulse);
    EXPECT_GT(lifted.velocity().y, 0.1f) << "the upward modifier lifts";
}

TEST_F(PhysicsTest, ComponentsWithoutAWorldReportIt) {
    Engine bare;
    // Capturing starts before the components are added, so a message is caught whether it is
    // logged on adding, on the call to AddForce or during the frame.
    log::Capture capture;
    GameObject& o = bare.CreateObject("Lonely");
    auto& body = o.AddComponent<Rigidbody>();
    o.AddComponent<BoxCollider>();
    body.AddForce({1, 0, 0});
    bare.Frame();
    EXPECT_TRUE(capture.Contains("Rigidbody on \"Lonely\": the engine has no PhysicsWorld"));
    EXPECT_TRUE(capture.Contains("Collider on \"Lonely\""));
}

TEST_F(PhysicsTest, DestroyedBodyStopsAtOnce) {
    Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    Rigidbody& ball = Ball("Ball", {0, 3, 0});
    Steps(5);
    engine.Destroy(ball.gameObject());
    Steps(5);
    // The ray runs straight down through the path of the falling ball and would meet it before the
    // ground if its shape were still in the world.
    auto hit = world->Raycast({0, 10, 0}, {0, -1, 0}, 20, layers::kAll);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Ground");
}

}  // namespace
}  // namespace hd::test
