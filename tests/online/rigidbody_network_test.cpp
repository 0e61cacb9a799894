// How a copy of a physics body follows the stream: it jumps when it is farther than
// `speed` × send rate, else it closes in by the mode's own rule; kinematic copies stay put.
#include "online/rigidbody_network.h"
#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace hd {
namespace {

constexpr float kStep = 0.02f;
constexpr float kRate = 20;  // far beyond speed × 20 units

// Drives the follower without a network: a test hands a state to ReadState, which stores the
// target, then calls Follow itself with a fixed step and rate. No physics step runs in between, so
// what a test reads back is the work of Follow alone.
class RigidbodyFollow : public ::testing::Test {
protected:
    Engine engine;
    // Must stay below engine: members are built in declaration order, and this reference is bound
    // to a system the engine owns.
    PhysicsWorld& world = engine.AddSystem<PhysicsWorld>(engine);

    RigidbodyNetwork& Copy(MovePhysics mode, Vec3 at = Vec3(0)) {
        GameObject& object = engine.CreateObject("Crate");
        // The object is placed before it gets its body, and the tests count on the body starting
        // at this point.
        object.transform().SetPosition(at);
        object.AddComponent<BoxCollider>();
        auto& body = object.AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        auto& follower = object.AddComponent<RigidbodyNetwork>();
        follower.movePhysics = mode;
        return follower;
    }
    // Rotation and angular velocity keep the defaults of the struct. With speed 1 and a rate of 20
    // a copy jumps when its target is more than 20 units away.
    static RigidbodyStreamState Received(Vec3 position, Vec3 velocity = Vec3(0), float speed = 1) {
        RigidbodyStreamState s;
        s.position = position;
        s.velocity = velocity;
        s.speed = speed;
        return s;
    }
};

struct FollowCase {
    const char* name;
    MovePhysics mode;
    RigidbodyStreamState received;
    // In the near cases of Velocity this stays at the start, since that mode only sets a velocity
    // and leaves the movement to the physics step.
    Vec3 position;  // after one step
    Vec3 velocity;
};

TEST_F(RigidbodyFollow, EachModeJumpsWhenFarAndClosesInWhenNear) {
    // With step 0.02 and rate 20, Lerp covers 0.02 × 20 = 0.4 of the gap, so 10 units give 4.
    // Velocity corrects by gap × rate: 0.5 × 20 = 10 is capped at speed 1 and added to the owner's
    // 1, giving 2, while 0.01 × 20 = 0.2 stays under the cap. At speed 2 the jump distance grows
    // to 40, so a target at 30 is approached by 2 × 0.02 = 0.04.
    const FollowCase cases[] = {
        {"move position, near: speed × step", MovePhysics::MovePosition, Received({0.5f, 0, 0}), {0.02f, 0, 0}, {0, 0, 0}},
        {"move position, nearer than a step: lands on it, not past it", MovePhysics::MovePosition,
         Received({0.01f, 0, 0}), {0.01f, 0, 0}, {0, 0, 0}},
        {"move position, far: jumps", MovePhysics::MovePosition, Received({30, 0, 0}), {30, 0, 0}, {0, 0, 0}},
        {"move position, a faster speed widens near", MovePhysics::MovePosition, Received({30, 0, 0}, Vec3(0), 2),
         {0.04f, 0, 0}, {0, 0, 0}},
        {"lerp, near: step × rate of the gap", MovePhysics::Lerp, Received({10, 0, 0}), {4, 0, 0}, {0, 0, 0}},
        {"lerp, far: jumps", MovePhysics::Lerp, Received({0, 0, 25}), {0, 0, 25}, {0, 0, 0}},
        {"velocity, near: the owner's velocity plus a correction of at most speed", MovePhysics::Velocity,
         Received({0.5f, 0, 0}, {1, 0, 0}), {0, 0, 0}, {2, 0, 0}},
        {"velocity, a small gap is closed at gap × rate", MovePhysics::Velocity, Received({0, 0, 0.01f}), {0, 0, 0},
         {0, 0, 0.2f}},
        {"velocity, far: jumps and takes the owner's velocity", MovePhysics::Velocity,
         Received({30, 0, 0}, {0, 0, 3}), {30, 0, 0}, {0, 0, 3}},
    };
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case, so no velocity or target carries over from the one before.
        RigidbodyNetwork& copy = Copy(c.mode);
        ASSERT_TRUE(copy.ReadState(c.received));
        copy.Follow(kStep, kRate);
        const Vec3 p = copy._r->position();
        const Vec3 v = copy._r->velocity();
        EXPECT_NEAR(p.x, c.position.x, 1e-4f);
        EXPECT_NEAR(p.y, c.position.y, 1e-4f);
        EXPECT_NEAR(p.z, c.position.z, 1e-4f);
        EXPECT_NEAR(v.x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(v.z, c.velocity.z, 1e-4f);
        engine.Destroy(copy.gameObject());
    }
}

TEST_F(RigidbodyFollow, AKinematicCopyAndOneThatHeardNothingStayPut) {
    for (MovePhysics mode : {MovePhysics::MovePosition, MovePhysics::Lerp, MovePhysics::Velocity}) {
        RigidbodyNetwork& kinematic = Copy(mode, Vec3(1, 0, 0));
        kinematic._r->SetIsKinematic(true);
        // The target is 29 units away, beyond the jump distance of 20, so this shows that a
        // kinematic body skips the jump as well as the gradual approach.
        ASSERT_TRUE(kinematic.ReadState(Received({30, 0, 0}, {1, 0, 0})));
        kinematic.Follow(kStep, kRate);
        EXPECT_EQ(kinematic._r->position(), Vec3(1, 0, 0));

        // Placed off the origin so that a pull toward a zero target would show: one Lerp step
        // would take it from 2 to 1.2.
        RigidbodyNetwork& silent = Copy(mode, Vec3(2, 0, 0));
        silent.Follow(kStep, kRate);
        EXPECT_EQ(silent._r->position(), Vec3(2, 0, 0)) << "no stream yet: the origin is not a target";
    }
}

TEST_F(RigidbodyFollow, AStreamCopySettlesOnTheReceivedPose) {
    RigidbodyNetwork& copy = Copy(MovePhysics::MovePosition);
    RigidbodyStreamState s = Received({0.3f, 0, -0.2f});
    s.rotation = glm::angleAxis(1.0f, Vec3(0, 1, 0));
    ASSERT_TRUE(copy.ReadState(s));
    // The gap is about 0.36 units and a step covers 0.02, so the position arrives after 19 steps;
    // the remaining ones show that it stays there while the rotation finishes.
    for (int i = 0; i < 100; ++i) copy.Follow(kStep, kRate);
    EXPECT_LT(glm::distance(copy._r->position(), s.position), 1e-4f);
    // A quaternion and its negative are the same rotation, hence the absolute value: 1 means equal
    // orientation.
    EXPECT_NEAR(std::abs(glm::dot(copy._r->rotation(), s.rotation)), 1.0f, 1e-4f);
}

TEST_F(RigidbodyFollow, ValuesNoBodyCanTakeAreRefusedAndTheLastGoodOnesKept) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Bad {
        const char* name;
        RigidbodyStreamState state;
    };
    // The speed cases carry a valid position of 1, different from the accepted 2, so a state that
    // was stored in part before being refused would be noticed at the end.
    std::vector<Bad> bad = {{"position", Received({nan, 0, 0})},  {"velocity", Received({0, 0, 0}, {0, inf, 0})},
                            {"speed 0", Received({1, 0, 0}, {}, 0)}, {"negative speed", Received({1, 0, 0}, {}, -5)},
                            {"endless speed", Received({1, 0, 0}, {}, inf)}};
    bad.push_back({"zero rotation", Received({1, 0, 0})});
    // A quaternion of length zero cannot be normalized, so it describes no orientation.
    bad.back().state.rotation = Quat(0, 0, 0, 0);
    bad.push_back({"angular velocity", Received({1, 0, 0})});
    bad.back().state.angularVelocity = Vec3(nan);

    RigidbodyNetwork& copy = Copy(MovePhysics::Lerp);
    // The good state goes in first; every refused one is then offered to this same copy, which
    // must still hold position 2 and speed 1.
    ASSERT_TRUE(copy.ReadState(Received({2, 0, 0})));
    for (const Bad& b : bad) EXPECT_FALSE(copy.ReadState(b.state)) << b.name;
    EXPECT_EQ(copy.correctPlayerPos, Vec3(2, 0, 0));
    EXPECT_EQ(copy.speed, 1.0f);
}

}  // namespace
}  // namespace hd
