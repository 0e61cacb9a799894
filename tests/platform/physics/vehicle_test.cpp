// Raycast vehicle: suspension settles on the ground, motor drives forward, brakes stop, steering turns.
#include "physics_fixture.h"

namespace hd::test {
namespace {

// Puts a four-wheeled car on a flat ground and checks the wheel colliders through the car's own
// motion. The constructor builds the car slightly above the ground, so tests first run some steps
// to let the suspension settle; then they set the controls with Drive, step again and read
// position, velocity and wheel state. The wheels list is shared by construction, Drive and the
// checks, and its order matters.
class VehicleTest : public PhysicsTest {
protected:
    VehicleTest() {
        Box("Ground", {0, -0.5f, 0}, {200, 1, 200});
        GameObject& car = Object("Car", {0, 1, 0});
        body = &car.AddComponent<Rigidbody>();
        body->SetMass(200);
        body->SetCenterOfMass({0, -0.4f, 0});  // low, so hard braking does not tip it over
        car.AddComponent<BoxCollider>().SetSize({1.6f, 0.5f, 3.6f});
        // Front wheels come first (z 1.4), rear wheels after them (z -1.4). Drive picks wheels by
        // index and relies on this order.
        const Vec3 corners[] = {
            {-0.8f, -0.2f, 1.4f}, {0.8f, -0.2f, 1.4f}, {-0.8f, -0.2f, -1.4f}, {0.8f, -0.2f, -1.4f}};
        for (Vec3 corner : corners) {
            // The corner is in the car's space and is turned into a world position, because the
            // wheel is created before it gets its parent.
            GameObject& w = Object("Wheel", car.transform().TransformPoint(corner));
            w.transform().SetParent(&car.transform());
            auto& wheel = w.AddComponent<WheelCollider>();
            wheel.SetRadius(0.35f);
            wheel.SetSuspensionDistance(0.3f);
            wheel.SetSpring(20000);
            wheel.SetDamper(2000);
            wheels.push_back(&wheel);
        }
    }
    // Rear-wheel drive and front-wheel steering, with brakes on all four. Every call overwrites
    // all three controls, and they stay in force over the following steps.
    void Drive(float torque, float brake, float steer) {
        for (size_t i = 0; i < wheels.size(); ++i) {
            wheels[i]->SetMotorTorque(i >= 2 ? torque : 0);
            wheels[i]->SetBrakeTorque(brake);
            wheels[i]->SetSteerAngle(i < 2 ? steer : 0);
        }
    }
    Rigidbody* body = nullptr;
    std::vector<WheelCollider*> wheels;
};

TEST_F(VehicleTest, SuspensionSettlesOnTheGround) {
    Steps(100);
    const float settled = body->transform().position().y;
    for (WheelCollider* w : wheels) {
        ASSERT_TRUE(w->isGrounded());
        auto hit = w->GetGroundHit();
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->point.y, 0, 0.02f);
        EXPECT_EQ(hit->collider->gameObject().name(), "Ground");
        EXPECT_GT(w->suspensionLength(), 0);
        // Strictly between 0 and the full travel of 0.3, so the springs carry the car, neither
        // fully pressed in nor hanging free.
        EXPECT_LT(w->suspensionLength(), 0.3f);
        Vec3 p;
        Quat q;
        w->GetWorldPose(p, q);
        EXPECT_NEAR(p.y, 0.35f, 0.03f) << "the wheel centre stands a radius above the ground";
        EXPECT_NEAR(w->rpm(), 0, 1);
    }
    Steps(50);
    EXPECT_NEAR(body->transform().position().y, settled, 0.005f) << "comes to rest";
}

TEST_F(VehicleTest, MotorDrivesForwardAndBrakesStop) {
    Steps(50);
    Drive(400, 0, 0);
    Steps(100);
    EXPECT_GT(body->velocity().z, 2);
    EXPECT_NEAR(body->transform().position().x, 0, 0.25f) << "drives straight";
    // Wheel 3 is a rear wheel and therefore driven. With radius 0.35 its rim covers about 2.2
    // units a turn, so 60 rpm would match 2.2 units per second.
    const float rpm = wheels[3]->rpm();
    EXPECT_GT(rpm, 0);
    // Rolling without slip: rpm matches the ground speed.
    EXPECT_NEAR(wheels[3]->radius() * 2 * 3.14159f * rpm / 60, body->velocity().z, 0.3f);
    // The motor goes to 0 in the same call; otherwise the torque of 400 would keep working against
    // the brakes.
    Drive(0, 500, 0);
    Steps(150);
    EXPECT_LT(std::abs(body->velocity().z), 0.1f);
}

TEST_F(VehicleTest, PositiveSteeringTurnsRight) {
    Steps(50);
    Drive(200, 0, 15);
    Steps(80);
    EXPECT_GT(body->transform().position().z, 1);
    EXPECT_GT(body->transform().position().x, 0.3f);
    // The car's heading itself has turned toward +X, by more than about 11 degrees, so it did not
    // merely slide sideways.
    EXPECT_GT(body->transform().forward().x, 0.2f);
}

}  // namespace
}  // namespace hd::test
