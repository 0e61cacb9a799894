/*
 * Checks how parent and child transforms combine, along with the angle and movement helpers they
 * rest on. The fixture supplies two unrelated objects, and each test links, moves or turns them
 * before reading world or local values back. Results are compared with a tolerance because
 * rotations go through floating-point quaternions.
 */
#include "platform/core/engine.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
protected:
    Engine engine;
    Transform& parent = engine.CreateObject("Parent").transform();
    Transform& child = engine.CreateObject("Child").transform();
};

TEST_F(TransformTest, ChildWorldPoseComposesParent) {
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale(Vec3(2));
    // With false the child's local values stay as they are and are now read relative to the
    // parent, so its world pose changes.
    child.SetParent(&parent, false);
    child.SetLocalPosition({0, 0, 1});
    // Yaw 90 turns local +Z (forward) into world +X; scale doubles the offset.
    ExpectNear(child.position(), {12, 0, 0});
    ExpectNear(child.forward(), {1, 0, 0});
    ExpectNear(child.lossyScale(), Vec3(2));
}

TEST_F(TransformTest, ReparentKeepingOrNotKeepingWorldPose) {
    parent.SetPosition({5, 1, 0});
    parent.SetEulerAngles({0, 45, 0});
    child.SetPosition({1, 2, 3});
    // With true the local values are recomputed to cancel the parent's offset and 45 degree turn,
    // leaving the world pose untouched.
    child.SetParent(&parent, true);
    ExpectNear(child.position(), {1, 2, 3});
    ExpectNear(child.eulerAngles(), {0, 0, 0});

    Transform& other = engine.CreateObject("Other").transform();
    child.SetLocalPosition({1, 0, 0});
    child.SetParent(&other, false);
    ExpectNear(child.localPosition(), {1, 0, 0});
    // The new parent sits unrotated at the origin, so local and world position agree.
    ExpectNear(child.position(), {1, 0, 0});
    EXPECT_TRUE(parent.children().empty());
    EXPECT_EQ(other.GetChild(0), &child);
}

TEST_F(TransformTest, MovingParentBumpsChildVersion) {
    child.SetParent(&parent);
    uint64_t before = child.version();
    parent.Translate({1, 0, 0});
    // The child's own values were not touched; its version must still rise, so that anyone
    // comparing versions notices the new world pose.
    EXPECT_GT(child.version(), before);
    ExpectNear(child.position(), {1, 0, 0});
}

TEST_F(TransformTest, InverseTransformUndoesTransform) {
    parent.SetPosition({3, -2, 7});
    parent.SetEulerAngles({10, 70, -20});
    // Uneven scale makes the order of undoing matter: a rotation and an uneven scale cannot be
    // swapped.
    parent.SetLocalScale({1, 2, 3});
    Vec3 p{0.5f, 4, -1};
    ExpectNear(parent.InverseTransformPoint(parent.TransformPoint(p)), p);
    ExpectNear(parent.InverseTransformDirection(parent.TransformDirection(p)), p);
}

TEST_F(TransformTest, LookAtFacesTarget) {
    parent.SetPosition({0, 0, 0});
    parent.LookAt({0, 0, -5});
    ExpectNear(parent.forward(), {0, 0, -1});
}

TEST_F(TransformTest, CannotParentToOwnDescendant) {
    child.SetParent(&parent);
    // Accepting this would close a loop between the two, so the call leaves both links as they
    // were.
    parent.SetParent(&child);
    EXPECT_EQ(parent.parent(), nullptr);
    EXPECT_EQ(child.parent(), &parent);
}

TEST(EulerAngles, RoundTripThroughQuaternion) {
    const Vec3 cases[] = {{0, 0, 0}, {0, 90, 0}, {30, 45, 10}, {0, 180, 0}, {-45, 270, 0}};
    for (Vec3 degrees : cases) {
        Quat q = math::EulerDegrees(degrees);
        Quat back = math::EulerDegrees(math::ToEulerDegrees(q));
        // Rotations are compared instead of angles, since different angle triples can describe the
        // same turn. The absolute value is needed because q and -q are the same rotation.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f) << degrees.x << "," << degrees.y << "," << degrees.z;
    }
}

TEST(MathHelpers, AnglesAndMoves) {
    // The short way round crosses 360: 20 degrees up, not 340 down.
    EXPECT_FLOAT_EQ(math::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(math::DeltaAngle(10, 350), -20);
    ExpectNear(math::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    // The target is only 1 away, so a step of 3 stops on it and does not overshoot.
    ExpectNear(math::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
}

}  // namespace
}  // namespace hd
