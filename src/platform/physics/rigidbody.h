#pragma once
// A rigid body: dynamic bodies move their Transform; kinematic bodies follow it.
// Colliders on the same object and on children without a body of their own make its shape.
#include "platform/core/object.h"
#include "platform/physics/physics_types.h"

#include <optional>

namespace hd {

class PhysicsWorld;
class Registry;
namespace physics_detail {
struct BodyEntry;
struct World;
}  // namespace physics_detail

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    /// Lists the settings templates may give (see RegisterPhysicsTypes).
    static void Register(Registry& registry);

    float mass() const { return mass_; }
    /// Kilograms; values below 1e-4 are raised to it.
    void SetMass(float mass);

    bool isKinematic() const { return kinematic_; }
    /// A kinematic body is moved only through its Transform and pushes dynamic bodies aside.
    void SetIsKinematic(bool kinematic);

    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);

    uint32_t constraints() const { return constraints_; }
    /// RigidbodyConstraints flags; frozen axes keep their velocity at zero.
    void SetConstraints(uint32_t constraints);

    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float angularDrag);

    /// Continuous detection sweeps fast bodies (bullets, grenades) so they cannot pass
    /// through thin solids between two steps.
    bool continuousCollision() const { return continuous_; }
    void SetContinuousCollision(bool continuous);

    /// Centre of mass in the object's local space. By default the mean of the colliders' centres.
    Vec3 centerOfMass() const;
    void SetCenterOfMass(Vec3 local);
    void ResetCenterOfMass();
    /// Centre of mass in world space.
    Vec3 worldCenterOfMass() const;

    /// World units per second.
    Vec3 velocity() const;
    void SetVelocity(Vec3 velocity);
    /// Radians per second about each world axis.
    Vec3 angularVelocity() const;
    void SetAngularVelocity(Vec3 angularVelocity);
    /// Velocity of the body at a world point (includes spin).
    Vec3 GetPointVelocity(Vec3 worldPoint) const;

    Vec3 position() const;
    Quat rotation() const;
    /// Teleports the body and its Transform.
    void SetPosition(Vec3 position);
    void SetRotation(Quat rotation);
    /// Moves a kinematic body to a pose for the next step (it sweeps and pushes on the way);
    /// a dynamic body is teleported.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    /// Pushes the body away from `position`: full force at the centre, fading to none at
    /// `radius` (0: no fading and no reach limit). The push direction is taken from a point
    /// `upwardsModifier` below the centre, which lifts bodies as well.
    void AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::World;
    void ApplyToEntry();
    void Changed();
    void ApplyImpulse(Vec3 impulse, std::optional<Vec3> worldPoint);

    float mass_ = 1;
    bool kinematic_ = false;
    bool useGravity_ = true;
    uint32_t constraints_ = kConstraintsNone;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool continuous_ = false;
    std::optional<Vec3> centerOfMass_;
    Vec3 velocity_{0};
    Vec3 angularVelocity_{0};
    PhysicsWorld* world_ = nullptr;
    physics_detail::BodyEntry* entry_ = nullptr;
};

}  // namespace hd
