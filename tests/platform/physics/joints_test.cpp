// Joints: holding, breaking above their force, hinges and joints between two bodies.
#include "physics_fixture.h"

#include "platform/core/log.h"

namespace hd::test {
namespace {

// Builds small scenes of balls and boxes, ties them with joints, runs Steps so the world advances
// 0.02 s per frame, and judges the joints by where the bodies end up. BreakCase varies only the
// force limit in one shared hanging-ball scene. Where a joint may be removed, a Ref taken
// beforehand tells whether it still exists, which the plain reference cannot do.
struct BreakCase {
    const char* name;
    float breakForce;  // in units of the hanging ball's weight
    bool breaks;
};

class JointBreakTest : public PhysicsTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(JointBreakTest, HangingBallBreaksOnlyAboveTheJointsForce) {
    const float mass = 2, weight = mass * 9.81f;
    Rigidbody& ball = Ball("Ball", {0, 5, 0}, 0.5f, mass);
    auto& joint = ball.gameObject().AddComponent<FixedJoint>();
    joint.SetAnchor({0, 0.5f, 0});
    joint.SetBreakForce(GetParam().breakForce * weight);
    Ref<Joint> ref(joint);
    Steps(50);
    // A freed ball falls for 50 frames, one second, and drops about 4.9 from y = 5, well past 3.
    // The weight is 2 * 9.81 = 19.62, so the half-weight case sets a limit of 9.81 and the joint
    // tears.
    EXPECT_EQ(ball.transform().position().y < 3, GetParam().breaks);
    EXPECT_EQ(ref == nullptr, GetParam().breaks) << "a broken joint is removed";
}

INSTANTIATE_TEST_SUITE_P(Forces, JointBreakTest,
                         ::testing::Values(BreakCase{"Unbreakable", kUnlimitedDistance, false},
                                           BreakCase{"TwiceTheWeight", 2, false},
                                           BreakCase{"HalfTheWeight", 0.5f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, LoweringTheBreakForceLetsASmallPushTearTheJoint) {
    Rigidbody& ball = Ball("Limb", {0, 5, 0});
    ball.SetUseGravity(false);
    auto& joint = ball.gameObject().AddComponent<CharacterJoint>();
    Ref<Joint> ref(joint);
    Steps(5);
    ball.AddForce({0, 0, 3}, ForceMode::Impulse);
    Steps(5);
    // Ends the test if the joint is already gone, because the code below calls it through a plain
    // reference.
    ASSERT_TRUE(ref);
    EXPECT_NEAR(ball.transform().position().z, 0, 0.05f);
    joint.SetBreakForce(10);
    // The push gives a mass of 1 a speed of 3; stopping that within one 0.02 s step takes a force
    // near 150, far above 10.
    ball.AddForce({0, 0, 3}, ForceMode::Impulse);
    Steps(5);
    EXPECT_FALSE(ref);
    EXPECT_GT(ball.transform().position().z, 0.1f);
}

TEST_F(PhysicsTest, HingeSwingsAboutItsAxisKeepingItsLength) {
    Rigidbody& bob = Ball("Bob", {2, 5, 0}, 0.2f);
    auto& hinge = bob.gameObject().AddComponent<HingeJoint>();
    hinge.SetAnchor({-2, 0, 0});  // pivot at (0, 5, 0)
    hinge.SetAxis({0, 0, 1});
    Steps(20);
    const Vec3 p = bob.transform().position();
    // The bob starts level with its pivot, so it first drops almost freely: about 0.78 in 0.4 s,
    // which passes 4.5.
    EXPECT_LT(p.y, 4.5f) << "swung down";
    EXPECT_NEAR(glm::length(p - Vec3(0, 5, 0)), 2, 0.05f);
    EXPECT_NEAR(p.z, 0, 0.01f) << "stays in the hinge's plane";
}

TEST_F(PhysicsTest, FixedJointCarriesTheConnectedBody) {
    Rigidbody& a = Ball("A", {0, 0, 0});
    Rigidbody& b = Ball("B", {1, 0, 0});
    a.SetUseGravity(false);
    b.SetUseGravity(false);
    auto& joint = b.gameObject().AddComponent<FixedJoint>();
    joint.SetConnectedBody(&a);
    Steps(2);
    a.AddForce({0, 0, 2}, ForceMode::VelocityChange);
    Steps(25);
    // The pair moves as one: its middle carries half the push, and the bodies keep their distance.
    EXPECT_GT(b.transform().position().z, 0.05f);
    // A gains a speed of 2, which two equal masses share as 1, giving 0.5 after 25 steps. The push
    // is off the pair's centre and also turns it, so the middle is checked.
    EXPECT_NEAR((a.transform().position().z + b.transform().position().z) / 2, 0.5f, 0.05f);
    EXPECT_NEAR(glm::length(b.transform().position() - a.transform().position()), 1, 0.02f);
}

TEST_F(PhysicsTest, RagdollLimbsGoLimpTogetherWhenNoLongerKinematic) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& torso = Object("Torso", {0, 2, 0}, 9);
    GameObject& arm = Object("Arm", {0.7f, 2, 0}, 9);
    arm.transform().SetParent(&torso.transform());
    auto& armBody = arm.AddComponent<Rigidbody>();  // the child's body first, the harder order
    auto& torsoBody = torso.AddComponent<Rigidbody>();
    torso.AddComponent<BoxCollider>().SetSize({0.6f, 1, 0.3f});
    arm.AddComponent<CapsuleCollider>().SetDirection(0);
    auto& shoulder = arm.AddComponent<CharacterJoint>();
    shoulder.SetConnectedBody(&torsoBody);
    // Places the joint at x = 0.7 - 0.4 = 0.3, on the side face of the 0.6 wide torso.
    shoulder.SetAnchor({-0.4f, 0, 0});
    for (Rigidbody* part : {&torsoBody, &armBody}) {
        part->SetIsKinematic(true);
        part->SetMass(0.5f);
    }
    Steps(20);
    EXPECT_NEAR(arm.transform().position().y, 2, 1e-4f) << "kinematic parts hold their pose";
    const float reach = glm::length(arm.transform().position() - torso.transform().position());
    for (Rigidbody* part : {&torsoBody, &armBody}) {
        part->SetIsKinematic(false);
        part->gameObject().SetLayer(18);
    }
    Steps(10);
    // Ten steps drop the torso about 0.2. The arm's transform is a child of the torso's, so adding
    // the parent's move to its own body's would double its drop and exceed the tolerance.
    EXPECT_NEAR(2 - arm.transform().position().y, 2 - torso.transform().position().y, 0.05f)
        << "the arm falls with the torso, not twice as fast";
    EXPECT_NEAR(glm::length(arm.transform().position() - torso.transform().position()), reach, 0.05f);
    Steps(100);
    // The ground's top is at y = 0, so a torso 1 tall has its centre at 0.5 when upright and lower
    // when lying.
    EXPECT_LT(torso.transform().position().y, 0.6f) << "fell to the ground";
    EXPECT_LT(arm.transform().position().y, 0.6f);
    EXPECT_NEAR(glm::length(arm.transform().position() - torso.transform().position()), reach, 0.1f)
        << "the shoulder holds";
}

TEST_F(PhysicsTest, JointWithoutABodyIsReported) {
    log::Capture capture;
    Object("Hinge", {0, 0, 0}).AddComponent<HingeJoint>();
    Steps(1);
    EXPECT_TRUE(capture.Contains("Joint on \"Hinge\": needs a Rigidbody on the same object"));
}

}  // namespace
}  // namespace hd::test
