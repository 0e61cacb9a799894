#pragma once
// A wheel of a raycast vehicle: a suspension ray from the wheel's place down along the body's
// down axis. Wheels under one body form that body's vehicle.
#include "platform/core/object.h"
#include "platform/physics/physics_types.h"

#include <optional>

namespace hd {

class PhysicsWorld;
class Registry;
namespace physics_detail {
struct WheelEntry;
struct World;
}  // namespace physics_detail

struct WheelHit {
    Vec3 point{0};
    Vec3 normal{0};
    Collider* collider = nullptr;
};

class WheelCollider : public Component {
public:
    ~WheelCollider() override;

    /// Lists the settings templates may give (see RegisterPhysicsTypes).
    static void Register(Registry& registry);

    float radius() const { return radius_; }
    void SetRadius(float radius);
    /// Longest stretch of the suspension, world units.
    float suspensionDistance() const { return suspensionDistance_; }
    void SetSuspensionDistance(float distance);
    /// Spring stiffness and damping of the suspension.
    float spring() const { return spring_; }
    void SetSpring(float spring);
    float damper() const { return damper_; }
    void SetDamper(float damper);
    /// Wheel centre at rest, in the object's local space.
    Vec3 center() const { return center_; }
    void SetCenter(Vec3 center);

    /// Newton metres driving the wheel; negative drives backwards.
    float motorTorque() const { return motorTorque_; }
    void SetMotorTorque(float torque) { motorTorque_ = torque; }
    float brakeTorque() const { return brakeTorque_; }
    void SetBrakeTorque(float torque) { brakeTorque_ = torque; }
    /// Degrees about the body's up axis; positive turns right.
    float steerAngle() const { return steerAngle_; }
    void SetSteerAngle(float degrees) { steerAngle_ = degrees; }

    /// Revolutions per minute, positive rolling forward.
    float rpm() const;
    bool isGrounded() const;
    /// Where the wheel touches the ground, if it does.
    std::optional<WheelHit> GetGroundHit() const;
    /// Current suspension length (0 fully compressed .. suspensionDistance fully stretched).
    float suspensionLength() const;
    /// World pose of the wheel, spin and steering included.
    void GetWorldPose(Vec3& position, Quat& rotation) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::World;
    void Changed();

    float radius_ = 0.5f;
    float suspensionDistance_ = 0.3f;
    float spring_ = 35000;
    float damper_ = 4500;
    Vec3 center_{0};
    float motorTorque_ = 0;
    float brakeTorque_ = 0;
    float steerAngle_ = 0;
    PhysicsWorld* world_ = nullptr;
    physics_detail::WheelEntry* entry_ = nullptr;
};

}  // namespace hd
