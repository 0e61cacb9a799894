// The Rigidbody component: settings kept on the component, mirrored onto its Bullet body.
#include "platform/core/log.h"
#include "platform/physics/detail/bullet_world.h"

#include <cmath>

namespace hd {
using physics_detail::FromBt;
using physics_detail::ToBt;

namespace {
// Per-second drag as Bullet's damping fraction.
float Damping(float drag) {
    // Bullet scales velocity by (1 - damping)^dt, so this makes the loss exactly e^(-drag * dt),
    // whatever the step length. Drag 0.5 gives a fraction of about 0.393 and leaves about 0.607 of
    // the speed after one second. Zero or negative drag gives no damping.
    return drag > 0 ? 1 - std::exp(-drag) : 0;
}

// A set bit freezes its axis: with only the y bit set the result is (1, 0, 1), which Bullet
// multiplies into velocity changes.
Vec3 Factor(uint32_t constraints, uint32_t x, uint32_t y, uint32_t z) {
    return {constraints & x ? 0.0f : 1.0f, constraints & y ? 0.0f : 1.0f, constraints & z ? 0.0f : 1.0f};
}
}  // namespace

// OnDisable normally unregisters first. A world that is destroyed earlier clears entry_, so world_
// is not followed once it is gone.
Rigidbody::~Rigidbody() {
    if (entry_ && world_) world_->Remove(*this);
}

void Rigidbody::OnEnable() {
    world_ = PhysicsWorld::Of(engine());
    if (!world_) {
        log::Error("Rigidbody on \"{}\": the engine has no PhysicsWorld", gameObject().name());
        return;
    }
    // Settings may come straight from data; keep them in range.
    SetMass(mass_);
    drag_ = std::max(drag_, 0.0f);
    angularDrag_ = std::max(angularDrag_, 0.0f);
    constraints_ &= kFreezeAll;
    world_->Add(*this);
}

void Rigidbody::OnDisable() {
    if (entry_) world_->Remove(*this);
}

// For settings that need the body rebuilt: mass, centre of mass and the kinematic switch. The work
// waits for the next Flush, so several changes in a row cost one RebuildBody.
void Rigidbody::Changed() {
    if (entry_) world_->detail().MarkDirty(*entry_);
}

// Pushes the settings that need no rebuild. The setters call it directly, and RebuildBody calls it
// after addRigidBody, which can assign the world's gravity itself. The mass must already be set,
// because Bullet stores gravity as a force worked out from the current mass.
void Rigidbody::ApplyToEntry() {
    if (!entry_) return;
    btRigidBody& body = *entry_->body;
    if (useGravity_) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(world_->detail().world.getGravity());
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    body.setDamping(Damping(drag_), Damping(angularDrag_));
    body.setLinearFactor(ToBt(Factor(constraints_, kFreezePositionX, kFreezePositionY, kFreezePositionZ)));
    body.setAngularFactor(ToBt(Factor(constraints_, kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ)));
    // The factors only filter later changes, so speed already present along a frozen axis would
    // carry on. With Y frozen, (3, 2, 0) becomes (3, 0, 0).
    if (constraints_ & kFreezePosition)
        body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
    if (constraints_ & kFreezeRotation)
        body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
    // Sweep a sphere a little smaller than the body once it moves more than that per step.
    float sweep = 0;
    // The bounds are taken in the body's own frame so its rotation can't inflate them. A box of 1
    // x 0.2 x 1 has a smallest half extent of about 0.1, giving a threshold of 0.1 and a sphere of
    // 0.09. Zero, used when the option is off or there are no shapes, turns sweeping off.
    if (continuous_ && entry_->compound->getNumChildShapes() > 0) {
        btVector3 min, max;
        entry_->compound->getAabb(btTransform::getIdentity(), min, max);
        const btVector3 half = (max - min) * 0.5f;
        sweep = std::max(half[half.minAxis()], 0.01f);
    }
    body.setCcdMotionThreshold(sweep);
    body.setCcdSweptSphereRadius(sweep * 0.9f);
    // A sleeping body would not react to changed gravity or constraints. Kinematic bodies are kept
    // awake by RebuildBody.
    if (!kinematic_) body.activate(true);
}

void Rigidbody::SetMass(float mass) {
    // Bullet reads mass 0 as immovable, so the mass never reaches it: 0 and negative values become
    // 0.0001, while NaN and infinity become 1.
    mass_ = std::isfinite(mass) ? std::max(mass, 1e-4f) : 1.0f;
    Changed();
}

// Queues both the body and the colliders below it. Flush rebuilds colliders first, so the new
// shapes are ready when the body gathers them.
void Rigidbody::SetIsKinematic(bool kinematic) {
    if (kinematic_ == kinematic) return;
    kinematic_ = kinematic;
    if (!entry_) return;
    Changed();
    // Mesh colliders become convex hulls on dynamic bodies and back again.
    world_->detail().MarkSubtreeColliders(gameObject());
}

void Rigidbody::SetUseGravity(bool useGravity) {
    useGravity_ = useGravity;
    ApplyToEntry();
}

void Rigidbody::SetConstraints(uint32_t constraints) {
    // Takes effect at once. Lifting a freeze later does not bring back the velocity that
    // ApplyToEntry removed.
    constraints_ = constraints & kFreezeAll;
    ApplyToEntry();
}

void Rigidbody::SetContinuousCollision(bool continuous) {
    continuous_ = continuous;
    ApplyToEntry();
}

void Rigidbody::SetDrag(float drag) {
    drag_ = std::max(drag, 0.0f);
    ApplyToEntry();
}

void Rigidbody::SetAngularDrag(float angularDrag) {
    angularDrag_ = std::max(angularDrag, 0.0f);
    ApplyToEntry();
}

Vec3 Rigidbody::centerOfMass() const {
    // An explicit centre wins. Otherwise this is the one worked out by the last RebuildBody, which
    // can lag behind collider changes until the next Flush.
    if (centerOfMass_) return *centerOfMass_;
    return entry_ ? entry_->com : Vec3(0);
}

void Rigidbody::SetCenterOfMass(Vec3 local) {
    centerOfMass_ = local;
    Changed();
}

void Rigidbody::ResetCenterOfMass() {
    centerOfMass_.reset();
    Changed();
}

Vec3 Rigidbody::worldCenterOfMass() const {
    return transform().TransformPoint(centerOfMass());
}

Vec3 Rigidbody::velocity() const {
    // While registered, the Bullet body holds the truth. The stored copy serves before that: Add
    // starts the new body with it and Remove saves the final velocity into it.
    return entry_ ? FromBt(entry_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
    velocity_ = v;
    // A kinematic body takes its motion from its Transform, so only the stored copy changes.
    if (!entry_ || kinematic_) return;
    entry_->body->setLinearVelocity(ToBt(v) * entry_->body->getLinearFactor());
    entry_->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
    return entry_ ? FromBt(entry_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    if (!entry_ || kinematic_) return;
    entry_->body->setAngularVelocity(ToBt(w) * entry_->body->getAngularFactor());
    entry_->body->activate(true);
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
    // Spin adds w x r to the linear velocity. With w = (0, 2, 0) and a point 3 along +x from the
    // centre of mass, it adds (0, 0, -6).
    return velocity() + glm::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vec3 Rigidbody::position() const {
    return transform().position();
}
Quat Rigidbody::rotation() const {
    return transform().rotation();
}
void Rigidbody::SetPosition(Vec3 p) {
    transform().SetPosition(p);
}
void Rigidbody::SetRotation(Quat q) {
    transform().SetRotation(q);
}
// The next step reads the Transform: a kinematic body sweeps there, a dynamic one jumps.
void Rigidbody::MovePosition(Vec3 p) {
    SetPosition(p);
}
void Rigidbody::MoveRotation(Quat q) {
    SetRotation(q);
}

// Needs a live entry and does not check for one; AddForce and AddForceAtPosition do so before
// calling. Bullet expects the point as an offset from the centre of mass, hence the subtraction.
void Rigidbody::ApplyImpulse(Vec3 impulse, std::optional<Vec3> worldPoint) {
    btRigidBody& body = *entry_->body;
    if (worldPoint)
        body.applyImpulse(ToBt(impulse), ToBt(*worldPoint) - body.getCenterOfMassPosition());
    else
        body.applyCentralImpulse(ToBt(impulse));
    body.activate(true);
}

// Forces add up until the next step, while impulses change the velocity immediately. Acceleration
// and VelocityChange multiply by the mass to cancel Bullet's division: at mass 4, a VelocityChange
// of 2 is an impulse of 8 and adds exactly 2.
void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (!entry_ || kinematic_) return;
    btRigidBody& body = *entry_->body;
    switch (mode) {
        case ForceMode::Force:
            body.applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            body.applyCentralForce(ToBt(force * mass_));
            break;
        case ForceMode::Impulse:
            ApplyImpulse(force, std::nullopt);
            break;
        case ForceMode::VelocityChange:
            ApplyImpulse(force * mass_, std::nullopt);
            break;
    }
    body.activate(true);
}

void Rigidbody::AddRelativeForce(Vec3 localForce, ForceMode mode) {
    AddForce(transform().TransformDirection(localForce), mode);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!entry_ || kinematic_) return;
    btRigidBody& body = *entry_->body;
    // Bullet keeps only the inverse tensor in world space. Inverting it gives the inertia for the
    // current orientation, which the two mass-independent modes need to turn an angular
    // acceleration into a torque.
    const btMatrix3x3 inertia = body.getInvInertiaTensorWorld().inverse();
    switch (mode) {
        case ForceMode::Force:
            body.applyTorque(ToBt(torque));
            break;
        case ForceMode::Acceleration:
            body.applyTorque(inertia * ToBt(torque));
            break;
        case ForceMode::Impulse:
            body.applyTorqueImpulse(ToBt(torque));
            break;
        case ForceMode::VelocityChange:
            body.applyTorqueImpulse(inertia * ToBt(torque));
            break;
    }
    body.activate(true);
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (!entry_ || kinematic_) return;
    btRigidBody& body = *entry_->body;
    // Off-centre pushes also turn the body by arm x force. The mass-independent modes cancel only
    // the mass, so the resulting spin still depends on the inertia.
    const btVector3 arm = ToBt(worldPoint) - body.getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            body.applyForce(ToBt(force), arm);
            break;
        case ForceMode::Acceleration:
            body.applyForce(ToBt(force * mass_), arm);
            break;
        case ForceMode::Impulse:
            ApplyImpulse(force, worldPoint);
            break;
        case ForceMode::VelocityChange:
            ApplyImpulse(force * mass_, worldPoint);
            break;
    }
    body.activate(true);
}

// Strength falls off linearly with the distance to the centre of mass: radius 10 and distance 4
// leave 0.6 of the force. A radius of zero or less means full strength at any distance. The
// upwards modifier lowers the point the push comes from, but not the one the distance is measured
// from.
void Rigidbody::AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!entry_ || kinematic_) return;
    const Vec3 center = FromBt(entry_->body->getCenterOfMassPosition());
    const float distance = glm::length(center - position);
    if (radius > 0 && distance > radius) return;
    const float falloff = radius > 0 ? 1 - distance / radius : 1;
    Vec3 away = center - (position - math::Up * upwardsModifier);
    // A body right at the centre has no direction, and normalizing a zero vector would give NaN,
    // so it goes straight up.
    away = glm::length(away) > 1e-6f ? glm::normalize(away) : math::Up;
    AddForce(away * force * falloff, mode);
}

bool Rigidbody::IsSleeping() const {
    return entry_ && !kinematic_ && !entry_->body->isActive();
}

void Rigidbody::WakeUp() {
    if (entry_) entry_->body->activate(true);
}

void Rigidbody::Sleep() {
    if (!entry_ || kinematic_) return;
    // Cleared so that a later wake-up does not resume the old motion. Bullet ignores the state
    // change below on a body set to DISABLE_DEACTIVATION, so the chassis of a vehicle stops but
    // stays awake.
    entry_->body->setLinearVelocity(btVector3(0, 0, 0));
    entry_->body->setAngularVelocity(btVector3(0, 0, 0));
    entry_->body->setActivationState(ISLAND_SLEEPING);
}

}  // namespace hd
