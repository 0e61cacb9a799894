// Template names of the physics components and their settings.
#include "platform/physics/physics.h"
#include "platform/render/mesh.h"
#include "platform/template/template.h"

namespace hd {

// Binds template names straight to the data members, so these bindings do not go through setters
// such as SetMass. As a static member, the function can name the private fields. centerOfMass_
// gets no template name, and world_ and entry_ are run-time links rather than settings.
void Rigidbody::Register(Registry& r) {
    r.Component<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::mass_)
        .Field("isKinematic", &Rigidbody::kinematic_)
        .Field("useGravity", &Rigidbody::useGravity_)
        .Field("constraints", &Rigidbody::constraints_)
        .Field("drag", &Rigidbody::drag_)
        .Field("angularDrag", &Rigidbody::angularDrag_)
        .Field("continuousCollision", &Rigidbody::continuous_)
        .Field("velocity", &Rigidbody::velocity_)
        .Field("angularVelocity", &Rigidbody::angularVelocity_);
}

// Lists the shared settings once, then each concrete type with its own. Base<Collider> ties the
// two together, so a BoxCollider template can give isTrigger as well as size, and a setting added
// to the Struct block reaches all four types.
void Collider::Register(Registry& r) {
    r.Struct<Collider>("Collider")
        .Field("isTrigger", &Collider::trigger_)
        .Field("center", &Collider::center_)
        .Field("navigationInput", &Collider::navigationInput);
    r.Component<BoxCollider>("BoxCollider").Base<Collider>().Field("size", &BoxCollider::size_);
    r.Component<SphereCollider>("SphereCollider").Base<Collider>().Field("radius", &SphereCollider::radius_);
    r.Component<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Field("radius", &CapsuleCollider::radius_)
        .Field("height", &CapsuleCollider::height_)
        .Field("direction", &CapsuleCollider::direction_);
    r.Component<MeshCollider>("MeshCollider").Base<Collider>().Field("mesh", &MeshCollider::mesh_);
}

// Follows the scheme of Collider::Register, with Base<Joint> bringing in the shared block;
// FixedJoint adds nothing to it.
void Joint::Register(Registry& r) {
    r.Struct<Joint>("Joint")
        .Field("connectedBody", &Joint::connected_)
        .Field("anchor", &Joint::anchor_)
        .Field("breakForce", &Joint::breakForce_)
        .Field("enableCollision", &Joint::enableCollision_);
    r.Component<FixedJoint>("FixedJoint").Base<Joint>();
    r.Component<HingeJoint>("HingeJoint").Base<Joint>().Field("axis", &HingeJoint::axis_);
    r.Component<CharacterJoint>("CharacterJoint")
        .Base<Joint>()
        .Field("axis", &CharacterJoint::axis_)
        .Field("swingLimit", &CharacterJoint::swingLimit_)
        .Field("twistLimit", &CharacterJoint::twistLimit_);
}

// Motor torque, brake torque and steering angle have no template names: they start at zero and are
// driven through their setters.
void WheelCollider::Register(Registry& r) {
    r.Component<WheelCollider>("WheelCollider")
        .Field("radius", &WheelCollider::radius_)
        .Field("suspensionDistance", &WheelCollider::suspensionDistance_)
        .Field("spring", &WheelCollider::spring_)
        .Field("damper", &WheelCollider::damper_)
        .Field("center", &WheelCollider::center_);
}

// Collider and Joint each register their whole family, so a new collider or joint type belongs in
// those functions.
void RegisterPhysicsTypes(Registry& registry) {
    Rigidbody::Register(registry);
    Collider::Register(registry);
    Joint::Register(registry);
    WheelCollider::Register(registry);
}

}  // namespace hd
