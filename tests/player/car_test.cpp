// The car's torque curve, its brake and the wheel-speed read-outs on odd set-ups.
#include "platform/physics/physics.h"
#include "player/car_controller.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hd {
namespace {

TEST(CarController, TorqueRisesToTheIdealSpeedAndFadesToTheMaximum) {
    struct Case { float rpm, ideal, max, expected; };
    const Case cases[] = {
        {0, 500, 1000, 2.5f},      // standstill: a tenth
        {250, 500, 1000, 13.75f},  // half way to the ideal speed
        {500, 500, 1000, 25},
        {750, 500, 1000, 12.5f},
        {1000, 500, 1000, 0},
        {5000, 500, 1000, 0},      // above the maximum: none
        {-300, 500, 1000, 2.5f},   // rolling back counts as standstill
        {600, 500, 500, 0},        // no span between ideal and maximum
        {500, 500, 500, 0},
        {NAN, 500, 1000, 2.5f},
    };
    for (const Case& c : cases) {
        const float t = CarController::MotorTorque(25, c.rpm, c.ideal, c.max);
        EXPECT_TRUE(std::isfinite(t)) << c.rpm;
        EXPECT_NEAR(t, c.expected, 1e-3f) << c.rpm << " " << c.ideal << " " << c.max;
    }
    EXPECT_TRUE(std::isfinite(CarController::FullBrake(0.4f) / 0.4f));
    EXPECT_TRUE(std::isfinite(CarController::FullBrake(0.01f) / 0.01f));
}

TEST(CarController, TheBrakeLocksEveryWheelAndOddAxleListsReadSafely) {
    Engine engine;
    engine.AddSystem<PhysicsWorld>(engine);
    GameObject& car = CreateCar(engine, Vec3(0), Quat(1, 0, 0, 0));
    auto& controller = *car.GetComponent<CarController>();
    engine.Frame();
    controller.vertical = 1;
    controller.brake = true;
    controller.Drive();
    for (const AxleInfo& axle : controller.axleInfos)
        for (const Wheel* w : {&axle.leftWheel, &axle.rightWheel}) EXPECT_GT(w->collider->brakeTorque(), 1e30f);
    // At standstill the driven axle gets a tenth of the full torque.
    EXPECT_NEAR(controller.axleInfos[1].leftWheel.collider->motorTorque(), controller.maxMotorTorque / 10, 1e-3f);
    controller.brake = false;
    controller.Drive();
    EXPECT_EQ(controller.axleInfos[0].rightWheel.collider->brakeTorque(), 0);
    EXPECT_TRUE(std::isfinite(controller.Speed()));

    controller.axleInfos.resize(1);  // one axle: its own wheel is read
    EXPECT_TRUE(std::isfinite(controller.Rpm()));
    controller.axleInfos.clear();
    EXPECT_EQ(controller.Rpm(), 0);
    EXPECT_EQ(controller.Speed(), 0);
    controller.Drive();
}

}  // namespace
}  // namespace hd
