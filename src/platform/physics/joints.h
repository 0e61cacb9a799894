#pragma once
// Joints tie the body on their object to another body (or to the world when none is given).
// A joint whose break force is exceeded breaks: it stops acting and its component is destroyed.
#include "platform/core/object.h"
#include "platform/physics/physics_types.h"

namespace hd {

class PhysicsWorld;
class Registry;
namespace physics_detail {
struct JointEntry;
struct World;
}  // namespace physics_detail

class Joint : public Component {
public:
    ~Joint() override;

    /// Lists the settings templates may give (see RegisterPhysicsTypes).
    static void Register(Registry& registry);

    Rigidbody* connectedBody() const { return connected_.get(); }
    /// Null ties the body to its current place in the world.
    void SetConnectedBody(Rigidbody* body);

    /// Pivot in this object's local space.
    Vec3 anchor() const { return anchor_; }
    void SetAnchor(Vec3 anchor);

    /// Newtons the joint withstands; infinity for unbreakable.
    float breakForce() const { return breakForce_; }
    void SetBreakForce(float force);

    /// Whether the two jointed bodies still collide with each other.
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool enable);

    bool broken() const { return broken_; }

    void OnEnable() override;
    void OnDisable() override;

    enum class Kind { Fixed, Hinge, Character };
    virtual Kind kind() const = 0;

protected:
    void Changed();

private:
    friend class PhysicsWorld;
    friend struct physics_detail::World;
    Ref<Rigidbody> connected_;
    Vec3 anchor_{0};
    float breakForce_ = kUnlimitedDistance;
    bool enableCollision_ = false;
    bool broken_ = false;
    PhysicsWorld* world_ = nullptr;
    physics_detail::JointEntry* entry_ = nullptr;
};

/// Holds the two bodies in their relative pose.
class FixedJoint : public Joint {
public:
    Kind kind() const override { return Kind::Fixed; }
};

/// Lets the body turn about one local axis through the anchor.
class HingeJoint : public Joint {
public:
    Kind kind() const override { return Kind::Hinge; }
    Vec3 axis() const { return axis_; }
    void SetAxis(Vec3 axis);

private:
    friend class Joint;
    Vec3 axis_{1, 0, 0};
};

/// A ball joint with limited swing and twist (ragdoll limbs). Limits in degrees.
class CharacterJoint : public Joint {
public:
    Kind kind() const override { return Kind::Character; }
    /// Twist axis in local space.
    Vec3 axis() const { return axis_; }
    void SetAxis(Vec3 axis);
    float swingLimit() const { return swingLimit_; }
    void SetSwingLimit(float degrees);
    float twistLimit() const { return twistLimit_; }
    void SetTwistLimit(float degrees);

private:
    friend class Joint;
    Vec3 axis_{1, 0, 0};
    float swingLimit_ = 40;
    float twistLimit_ = 20;
};

}  // namespace hd
