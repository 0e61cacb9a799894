/*
 * Runs a drivable car in two rhythms. Every fixed step `FixedUpdate` takes the seated driver's
 * stick and brake key, `Drive` turns them into steering, motor and brake torque and moves the
 * visible wheels, and `DoRollBar` then counters body roll. Every frame `Update` either offers the
 * empty car for use or watches for the key that leaves it. `Use` alone switches between the two
 * states, and leaving has to undo what entering changed on the player.
 */
#include "player/car_controller.h"

#include "core/core.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/mesh.h"
#include "platform/render/primitives.h"
#include "player/player.h"
#include "ui/controls/controls.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hd {
namespace {

constexpr float kReach = 3.5f;
// Seat and exit are in the car's own space; the exit is 2.2 to the left, clear of the 1.8 wide
// body that `CreateCar` builds.
const Vec3 kSeat{0, 0.6f, 0};
const Vec3 kExit{-2.2f, 0, 0};

// Turns NaN and infinity into 0. `std::clamp` lets a NaN through, so inputs pass here before they
// are clamped.
float Safe(float v) { return std::isfinite(v) ? v : 0.f; }

}  // namespace

void Wheel::motorTorque(float torque) {
    if (WheelCollider* c = collider.get()) c->SetMotorTorque(torque);
}
void Wheel::steerAngle(float degrees) {
    if (WheelCollider* c = collider.get()) c->SetSteerAngle(degrees);
}
void Wheel::brakeTorque(float torque) {
    if (WheelCollider* c = collider.get()) c->SetBrakeTorque(torque);
}
float Wheel::rpm() const { return collider ? Safe(collider->rpm()) : 0.f; }
float Wheel::radius() const { return collider ? collider->radius() : 0.f; }

void Wheel::Update() {
    WheelCollider* c = collider.get();
    GameObject* model = transform.get();
    if (!c || !model) return;
    Vec3 position;
    Quat rotation;
    c->GetWorldPose(position, rotation);
    model->transform().SetPositionAndRotation(position, rotation);
}

void AxleInfo::UpdateWheels() {
    leftWheel.Update();
    rightWheel.Update();
}

// Travel runs from 0 (spring fully pressed) to 1 (fully extended or off the ground). The
// difference pushes the more compressed side up and the other down: with left 0.5, right 0.9 and
// `antiRoll` 20000 the force is -8000, so the left gets 8000 upward and the right 8000 downward.
void AxleInfo::DoRollBar(Rigidbody& body, float antiRoll) {
    auto travel = [](const Wheel& w, std::optional<WheelHit>& hit) {
        WheelCollider* c = w.collider.get();
        if (!c) return 1.f;
        hit = c->GetGroundHit();
        if (!hit || c->suspensionDistance() <= 0) return 1.f;
        const float local = c->transform().InverseTransformPoint(hit->point).y - c->center().y;
        // With radius 0.4 and suspension 0.3, a contact 0.55 below the wheel's center gives (0.55
        // - 0.4) / 0.3 = 0.5.
        return Safe((-local - c->radius()) / c->suspensionDistance());
    };
    std::optional<WheelHit> left, right;
    const float force = (travel(leftWheel, left) - travel(rightWheel, right)) * antiRoll;
    // A wheel in the air has no hit and gets no force; its travel of 1 still counts in the
    // difference.
    if (left && leftWheel.collider) {
        const Transform& t = leftWheel.collider->transform();
        body.AddForceAtPosition(t.up() * -force, t.TransformPoint(leftWheel.collider->center()));
    }
    if (right && rightWheel.collider) {
        const Transform& t = rightWheel.collider->transform();
        body.AddForceAtPosition(t.up() * force, t.TransformPoint(rightWheel.collider->center()));
    }
}

void CarController::Start() {
    rb = gameObject().GetComponent<Rigidbody>();
    if (rb) rb->SetCenterOfMass(COM);
}

float CarController::Rpm() const {
    if (axleInfos.empty()) return 0;
    // In cars from `CreateCar` axle 1 is the driven one, so the torque follows the speed of a
    // wheel the motor turns.
    const AxleInfo& axle = axleInfos.size() > 1 ? axleInfos[1] : axleInfos.back();
    return axle.rightWheel.rpm();
}

float CarController::Speed() const {
    if (axleInfos.empty()) return 0;
    const AxleInfo& axle = axleInfos.size() > 1 ? axleInfos[1] : axleInfos.back();
    return axle.rightWheel.radius() * float(M_PI) * Rpm() * 60 / 1000;
}

// For throttle 4000, ideal 500 and maximum 1000: 400 at rpm 0, 2200 at 250, 4000 at 500, 2000 at
// 750 and 0 from 1000 on. A negative rpm counts as standstill and gives a tenth of the throttle.
float CarController::MotorTorque(float throttle, float rpm, float ideal, float max) {
    throttle = Safe(throttle);
    rpm = Safe(rpm);
    if (rpm < ideal) {
        const float t = ideal > 0 ? std::clamp(rpm / ideal, 0.f, 1.f) : 1.f;
        return throttle / 10 + (throttle - throttle / 10) * t;
    }
    // With no span between the ideal and the maximum speed the torque is gone at once.
    if (max <= ideal) return 0;
    const float t = std::clamp((rpm - ideal) / (max - ideal), 0.f, 1.f);
    return throttle * (1 - t);
}

// Limiting the radius to 1 keeps the product from overflowing to infinity; a radius of 0 gives no
// brake.
float CarController::FullBrake(float radius) {
    return std::numeric_limits<float>::max() * std::clamp(Safe(radius), 0.f, 1.f);
}

void CarController::Drive() {
    const float throttle = maxMotorTorque * std::clamp(Safe(vertical), -1.f, 1.f);
    const float steer = maxSteeringAngle * std::clamp(Safe(horizontal), -1.f, 1.f);
    const float torque = MotorTorque(throttle, Rpm(), idealRPM, maxRPM);
    for (AxleInfo& axle : axleInfos) {
        if (axle.steering) {
            axle.leftWheel.steerAngle(steer);
            axle.rightWheel.steerAngle(steer);
        }
        if (axle.motor) {
            axle.leftWheel.motorTorque(torque);
            axle.rightWheel.motorTorque(torque);
        }
        axle.leftWheel.brakeTorque(brake ? FullBrake(axle.leftWheel.radius()) : 0);
        axle.rightWheel.brakeTorque(brake ? FullBrake(axle.rightWheel.radius()) : 0);
        axle.UpdateWheels();
    }
}

void CarController::FixedUpdate() {
    // With nobody seated the three inputs keep their last values; `Use` leaves them at zero
    // throttle and steering with the brake on.
    if (seated_) {
        // The movement stick drives; the roll key brakes.
        const Vec2 move = JoystickManager::GetAxis("Move");
        vertical = move.y;
        horizontal = move.x;
        brake = JoystickManager::GetPress("Rolling");
    }
    Drive();
    if (rb)
        for (AxleInfo& axle : axleInfos) axle.DoRollBar(*rb, AntiRoll);
}

void CarController::Update() {
    if (!seated_) {
        reach_.Update(*this, transform().position(), kReach);
    } else if (JoystickManager::GetPressDown("Use")) {
        // `Use` dropped the reach registration on entering, so the car has to read the key itself.
        Use();
    }
}

void CarController::OnDestroy() {
    // Lets the driver out first, so the character is detached from the car and has its controls
    // back.
    if (seated_) Use();
    reach_.Leave(*this);
}

void CarController::Use() {
    auto* player = dynamic_cast<Player*>(Core::player.get());
    if (!player) return;
    GameObject& body = player->gameObject();
    Rigidbody* playerBody = body.GetComponent<Rigidbody>();
    Collider* capsule = body.GetComponent<CapsuleCollider>();
    if (!seated_) {
        seated_ = true;
        reach_.Leave(*this);
        // Seated: the character rides along and its own controls pause.
        player->SetEnabled(false);
        // Kinematic and without its capsule, the character is not moved by physics and does not
        // collide with the car's box around the seat.
        if (playerBody) playerBody->SetIsKinematic(true);
        if (capsule) capsule->SetEnabled(false);
        body.transform().SetParent(&transform(), false);
        body.transform().SetLocalPosition(kSeat);
        body.transform().SetLocalRotation(Quat(1, 0, 0, 0));
        log::Info("Seated in the car");
    } else {
        seated_ = false;
        vertical = horizontal = 0;
        brake = true;  // a car left alone stays put
        body.transform().SetParent(nullptr, true);
        // Moved while the capsule is still off and the body kinematic; physics and then the
        // controls come back only at the exit point. The identity rotation drops any tilt taken
        // over from the car.
        body.transform().SetPosition(transform().TransformPoint(kExit) + Vec3(0, 0.1f, 0));
        body.transform().SetRotation(Quat(1, 0, 0, 0));
        if (capsule) capsule->SetEnabled(true);
        if (playerBody) playerBody->SetIsKinematic(false);
        player->SetEnabled(true);
        log::Info("Left the car");
    }
}

GameObject& CreateCar(Engine& engine, Vec3 position, Quat rotation) {
    static const auto paint = [] {
        auto m = std::make_shared<Material>();
        m->name = "CarPaint";
        m->color = {0.62f, 0.14f, 0.1f, 1};
        return m;
    }();
    static const auto tyre = [] {
        auto m = std::make_shared<Material>();
        m->name = "Tyre";
        m->color = {0.08f, 0.08f, 0.08f, 1};
        return m;
    }();
    static const auto cube = MakePrimitiveMesh(PrimitiveType::Cube);
    GameObject& car = engine.CreateObject("Car");
    // The lift of 0.9 is the wheel center's 0.2 below the origin plus 0.3 suspension and 0.4
    // radius, so fully extended wheels just reach the height of `position`.
    car.transform().SetPositionAndRotation(position + Vec3(0, 0.9f, 0), rotation);
    GameObject& shell = engine.CreateObject("Body");
    shell.transform().SetParent(&car.transform(), false);
    shell.transform().SetLocalScale({1.8f, 0.9f, 3.8f});
    shell.transform().SetLocalPosition({0, 0.2f, 0});
    shell.AddComponent<MeshFilter>().mesh = cube;
    shell.AddComponent<MeshRenderer>().materials = {paint};
    auto& box = car.AddComponent<BoxCollider>();
    box.SetSize({1.8f, 0.9f, 3.8f});
    box.SetCenter({0, 0.2f, 0});
    auto& body = car.AddComponent<Rigidbody>();
    body.SetMass(1000);
    auto& controller = car.AddComponent<CarController>();
    controller.maxMotorTorque = 4000;  // this body's mass needs more than the default, even at a standstill
    controller.maxSteeringAngle = 30;  // turns within about five units, round a tree or a road's bend
    for (int a = 0; a < 2; ++a) {
        AxleInfo axle;
        axle.motor = a == 1;
        axle.steering = a == 0;
        for (int side = 0; side < 2; ++side) {
            GameObject& wheelObject = engine.CreateObject(side == 0 ? "WheelLeft" : "WheelRight");
            wheelObject.transform().SetParent(&car.transform(), false);
            auto& wheel = wheelObject.AddComponent<WheelCollider>();
            wheel.SetRadius(0.4f);
            wheel.SetSuspensionDistance(0.3f);
            wheel.SetCenter({side == 0 ? -0.85f : 0.85f, -0.2f, a == 0 ? 1.3f : -1.3f});
            GameObject& model = engine.CreateObject("WheelModel");
            model.transform().SetLocalScale({0.3f, 0.8f, 0.8f});
            model.AddComponent<MeshFilter>().mesh = cube;
            model.AddComponent<MeshRenderer>().materials = {tyre};
            model.transform().SetParent(&car.transform(), true);
            (side == 0 ? axle.leftWheel : axle.rightWheel) = Wheel{&wheel, &model};
        }
        controller.axleInfos.push_back(axle);
    }
    controller.brake = true;
    return car;
}

}  // namespace hd
