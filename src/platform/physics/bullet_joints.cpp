// Joints: Bullet constraints between a joint's own body and its connected body (or the world).
#include "platform/core/log.h"
#include "platform/physics/detail/bullet_world.h"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

namespace hd {
namespace physics_detail {
namespace {

/// Frame at the joint's anchor whose X axis is `axis` (joint-local), in world space.
btTransform AnchorFrame(const Joint& joint, Vec3 axis) {
    const Transform& t = joint.transform();
    // A near-zero axis falls back to X, since normalizing it would give NaN and spoil the whole
    // frame.
    Vec3 worldAxis = t.TransformDirection(glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vec3(1, 0, 0));
    return ToBt(t.TransformPoint(joint.anchor()), glm::rotation(Vec3(1, 0, 0), worldAxis));
}

// Expresses one world-space frame in the local space of each body. The two frames coincide at this
// moment, so the pose the bodies have when the constraint is built becomes the joint's rest pose.
std::unique_ptr<btTypedConstraint> MakeConstraint(const Joint& joint, btRigidBody& a, btRigidBody& b) {
    const btTransform inA = a.getWorldTransform().inverse();
    const btTransform inB = b.getWorldTransform().inverse();
    switch (joint.kind()) {
        case Joint::Kind::Fixed: {
            const btTransform frame = AnchorFrame(joint, Vec3(1, 0, 0));
            return std::make_unique<btFixedConstraint>(a, b, inA * frame, inB * frame);
        }
        case Joint::Kind::Hinge: {
            const btTransform frame = AnchorFrame(joint, static_cast<const HingeJoint&>(joint).axis());
            // Bullet hinges turn about their frame's Z axis: rotate X onto Z.
            const btTransform xToZ(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
            // A quarter turn about Y lays the new frame's Z along the old X, which is the joint's
            // axis.
            return std::make_unique<btHingeConstraint>(a, b, inA * frame * xToZ, inB * frame * xToZ);
        }
        case Joint::Kind::Character: {
            const auto& cj = static_cast<const CharacterJoint&>(joint);
            const btTransform frame = AnchorFrame(joint, cj.axis());
            auto cone = std::make_unique<btConeTwistConstraint>(a, b, inA * frame, inB * frame);
            // One angle serves both swing directions, which makes the cone round. An input of 200
            // becomes 177 degrees and -10 becomes 0.
            const float swing = glm::radians(std::clamp(cj.swingLimit(), 0.0f, 177.0f));
            cone->setLimit(swing, swing, glm::radians(std::clamp(cj.twistLimit(), 0.0f, 177.0f)));
            return cone;
        }
    }
    return nullptr;
}

}  // namespace

// The world keeps a plain pointer, so the constraint is taken out before it is freed. Does nothing
// harmful when there is none, and leaves `dirty` to the caller.
void World::DestroyConstraint(JointEntry& j) {
    if (j.constraint) world.removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.a = j.b = nullptr;
}

// A constraint refers to its bodies, so it must go before either of them does. The joint itself
// stays, marked for RebuildJoints to connect again.
void World::DropJointsOf(BodyEntry& body) {
    for (auto& j : joints)
        if (j->a == &body || j->b == &body) {
            DestroyConstraint(*j);
            j->dirty = true;
            jointsDirty = true;
        }
}

void World::RebuildJoints() {
    jointsDirty = false;
    for (auto& jp : joints) {
        JointEntry& j = *jp;
        // A broken joint is passed over, so it does not come back while it waits to be destroyed.
        if (!j.dirty || j.component->broken()) continue;
        DestroyConstraint(j);
        Joint& joint = *j.component;
        Rigidbody* own = joint.gameObject().GetComponent<Rigidbody>();
        BodyEntry* a = own ? own->entry_ : nullptr;
        Rigidbody* other = joint.connectedBody();
        BodyEntry* b = other ? other->entry_ : nullptr;
        if (!own) {
            log::Error("Joint on \"{}\": needs a Rigidbody on the same object", joint.gameObject().name());
            // Cleared so that the error is logged once and not on every rebuild.
            j.dirty = false;
            continue;
        }
        j.dirty = false;
        // A body not in the world yet: building that body marks this joint again.
        if (!a || !a->inWorld || (other && (!b || !b->inWorld)) || a == b) continue;
        // Without a connected body the joint hangs on Bullet's shared fixed body, and j.b stays
        // null.
        btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
        j.constraint = MakeConstraint(joint, *a->body, bodyB);
        joint.SetBreakForce(joint.breakForce());  // data may give a negative or NaN force
        const float force = joint.breakForce();
        // Bullet compares impulses, not forces, so the limit is scaled by the step: 600 at a step
        // of 1/60 s gives 10.
        j.constraint->setBreakingImpulseThreshold(std::isfinite(force) ? force * lastStep : SIMD_INFINITY);
        // Bullet's flag means "disable collisions between the linked bodies", hence the negation.
        world.addConstraint(j.constraint.get(), !joint.enableCollision());
        j.a = a;
        j.b = b;
        // A sleeping body would not respond to its new constraint until something else woke it.
        a->body->activate(true);
        if (b) b->body->activate(true);
    }
}

void World::CheckBrokenJoints() {
    std::vector<Joint*> broken;
    for (auto& j : joints)
        if (j->constraint && !j->constraint->isEnabled()) {
            DestroyConstraint(*j);
            j->component->broken_ = true;
            broken.push_back(j->component);
        }
    // Destroyed after the loop, because removing a joint reorders `joints` while it would still be
    // walked.
    for (Joint* joint : broken) engine.Destroy(*joint);
}

}  // namespace physics_detail

// --- the Joint component -----------------------------------------------------------------

Joint::~Joint() {
    if (entry_ && world_) world_->Remove(*this);
}

void Joint::OnEnable() {
    world_ = PhysicsWorld::Of(engine());
    if (!world_) {
        log::Error("Joint on \"{}\": the engine has no PhysicsWorld", gameObject().name());
        return;
    }
    world_->Add(*this);
}

void Joint::OnDisable() {
    // entry_ is null when OnEnable found no PhysicsWorld, and world_ is null then too.
    if (entry_) world_->Remove(*this);
}

// Drops the constraint at once but only marks the rebuild, so several setters in a row cost a
// single new constraint. Before OnEnable the setters just store their values.
void Joint::Changed() {
    if (!entry_) return;
    physics_detail::World& w = world_->detail();
    w.DestroyConstraint(*entry_);
    entry_->dirty = true;
    w.jointsDirty = true;
}

void Joint::SetConnectedBody(Rigidbody* body) {
    connected_ = body;
    Changed();
}

void Joint::SetAnchor(Vec3 anchor) {
    anchor_ = anchor;
    Changed();
}

// Adjusts a live constraint in place, with no rebuild. NaN becomes kUnlimitedDistance and a
// negative force becomes 0.
void Joint::SetBreakForce(float force) {
    breakForce_ = std::isnan(force) ? kUnlimitedDistance : std::max(0.0f, force);
    if (entry_ && entry_->constraint)
        entry_->constraint->setBreakingImpulseThreshold(
            std::isfinite(breakForce_) ? breakForce_ * world_->detail().lastStep : SIMD_INFINITY);
}

void Joint::SetEnableCollision(bool enable) {
    enableCollision_ = enable;
    Changed();
}

void HingeJoint::SetAxis(Vec3 axis) {
    axis_ = axis;
    Changed();
}

void CharacterJoint::SetAxis(Vec3 axis) {
    axis_ = axis;
    Changed();
}

void CharacterJoint::SetSwingLimit(float degrees) {
    swingLimit_ = degrees;
    Changed();
}

void CharacterJoint::SetTwistLimit(float degrees) {
    twistLimit_ = degrees;
    Changed();
}

void PhysicsWorld::Add(Joint& joint) {
    auto entry = std::make_unique<physics_detail::JointEntry>();
    entry->component = &joint;
    // The entry's place in the list, which has to match for as long as SwapRemove relies on it.
    entry->index = world_->joints.size();
    joint.entry_ = entry.get();
    world_->joints.push_back(std::move(entry));
    world_->jointsDirty = true;
}

void PhysicsWorld::Remove(Joint& joint) {
    physics_detail::JointEntry* j = joint.entry_;
    if (!j) return;
    world_->DestroyConstraint(*j);
    joint.entry_ = nullptr;
    // Last, since the list owns the entry and `j` must not be used afterwards.
    physics_detail::SwapRemove(world_->joints, *j);
}

}  // namespace hd
