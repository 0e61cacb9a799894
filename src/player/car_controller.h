#pragma once
// A small wheeled vehicle: the motor torque fades in towards an ideal wheel speed and out
// towards a maximum, the steering axles turn, the roll key brakes every wheel. The use control
// seats the local player (whose own controls then pause) and lets them out again.
#include "items/usable.h"
#include "platform/core/engine.h"

#include <vector>

namespace hd {

class WheelCollider;
class Rigidbody;

/// One wheel of the physics simulation with its visible model.
struct Wheel {
    Ref<WheelCollider> collider;
    Ref<GameObject> transform;  ///< the visible model

    void motorTorque(float torque);
    void steerAngle(float degrees);
    void brakeTorque(float torque);
    float rpm() const;
    float radius() const;
    /// The visible model takes the collider's world pose.
    void Update();
};

struct AxleInfo {
    Wheel leftWheel;
    Wheel rightWheel;
    bool motor = false;
    bool steering = false;

    void UpdateWheels();
    void DoRollBar(Rigidbody& body, float antiRoll);
};

class CarController : public Component, public IUsable {
public:
    std::vector<AxleInfo> axleInfos;
    Vec3 COM{0, -0.3f, 0};
    float idealRPM = 500;
    float maxRPM = 1000;
    float maxSteeringAngle = 6;
    float maxMotorTorque = 25;
    float AntiRoll = 20000;
    Rigidbody* rb = nullptr;
    /// Throttle, steering (-1..1 each) and the brake for this step; the seated driver's
    /// controls fill them (tests set them directly).
    float vertical = 0, horizontal = 0;
    bool brake = false;

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

    /// Wheel speed of axle 1's right wheel (the last axle's when there is one axle; 0 without).
    float Rpm() const;
    /// Ground speed of that wheel: radius × π × rpm × 60 / 1000.
    float Speed() const;
    /// The torque at wheel speed `rpm` for `throttle`: throttle/10 at standstill rising to the
    /// full throttle at `idealRPM`, fading to 0 at `maxRPM`. Always finite.
    static float MotorTorque(float throttle, float rpm, float idealRPM, float maxRPM);
    /// The brake while held: the largest torque that stays finite once divided by the radius.
    static float FullBrake(float radius);
    /// Applies throttle, steering and brake to the axles.
    void Drive();

    bool seated() const { return seated_; }
    bool CombineWithOther() const override { return false; }
    void Use() override;
    void Show(bool) override {}

private:
    bool seated_ = false;
    ReachRegistration reach_;
};

/// Makes a four-wheeled car at `position`: body, collider, wheels, models; the car content has
/// its looks. Returns the car's object.
GameObject& CreateCar(Engine& engine, Vec3 position, Quat rotation);

}  // namespace hd
