// PhysicsWorld: registration of components, rebuilding Bullet objects when they change,
// reading and writing poses, and the fixed step.
#include "platform/physics/detail/bullet_world.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>

namespace hd {
namespace physics_detail {
namespace {

// Does nothing when the value is absent, so callers may use it without knowing whether an entry
// was queued.
template <typename T>
void EraseValue(std::vector<T*>& list, T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

World::World(Engine& e) : engine(e) {
    // With all bits set, each layer collides with each other layer until IgnoreLayerCollision
    // clears a bit.
    std::fill(std::begin(layerMatrix), std::end(layerMatrix), ~uint32_t(0));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Static geometry sleeps and has its bounds refreshed only when it moves.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(btVector3(0, -9.81f, 0));
}

// Constraints go first because they refer to the bodies, then vehicles and bodies, then the
// free-standing objects. Clearing entry_ on the components keeps their destructors from calling
// back into this world.
World::~World() {
    for (auto& j : joints) {
        DestroyConstraint(*j);
        j->component->entry_ = nullptr;
    }
    for (auto& b : bodies) {
        DropVehicle(*b);
        if (b->inWorld) world.removeRigidBody(b->body.get());
        b->component->entry_ = nullptr;
    }
    for (auto& c : colliders) {
        RemoveOwnObject(*c);
        c->component->entry_ = nullptr;
    }
    for (auto& w : wheels) w->component->entry_ = nullptr;
}

// The flag keeps an entry in the list only once. Flush clears it just before the rebuild, so a
// mark made during the rebuild queues the entry again.
void World::MarkDirty(ColliderEntry& c) {
    if (c.dirty) return;
    c.dirty = true;
    dirtyColliders.push_back(&c);
}

void World::MarkDirty(BodyEntry& b) {
    if (b.dirty) return;
    b.dirty = true;
    dirtyBodies.push_back(&b);
}

// Used when a body appears or changes kind: colliders may then belong elsewhere or need another
// shape, and wheels may gain or lose their chassis.
void World::MarkSubtreeColliders(GameObject& root) {
    for (Collider* c : root.GetComponentsInChildren<Collider>(true))
        if (c->entry_) MarkDirty(*c->entry_);
    if (!wheels.empty()) wheelsDirty = true;
}

// Bullet places a body by its centre of mass, so the origin is that point in world space and not
// the Transform's position. WritePoses reverses this.
btTransform World::BodyFrame(const BodyEntry& b) const {
    const Transform& t = b.component->transform();
    return ToBt(t.TransformPoint(b.com), t.rotation());
}

btTransform World::ColliderFrame(const ColliderEntry& c) const {
    const Transform& t = c.component->transform();
    return ToBt(t.TransformPoint(c.component->center()), t.rotation());
}

// Must run before the object leaves the world, since removal also drops the contact manifolds
// searched here. Manifolds without contact points are only near neighbours and are skipped. The
// unforced activate leaves static and kinematic objects as they are.
void World::WakeTouching(const btCollisionObject* object) {
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
        if (m.getNumContacts() == 0) continue;
        if (m.getBody0() == object) const_cast<btCollisionObject*>(m.getBody1())->activate();
        if (m.getBody1() == object) const_cast<btCollisionObject*>(m.getBody0())->activate();
    }
}

void World::RemoveOwnObject(ColliderEntry& c) {
    if (!c.own) return;
    movingOwnDirty = true;
    if (c.inWorld) {
        WakeTouching(c.own.get());  // what rested on it must fall
        world.removeCollisionObject(c.own.get());
        // Balances the count from AddOwnObject. It is read before the object is freed.
        if (c.own->getActivationState() == DISABLE_DEACTIVATION) --alwaysActiveOwn;
    }
    c.inWorld = false;
    c.own.reset();
}

void World::AddOwnObject(ColliderEntry& c) {
    movingOwnDirty = true;
    c.own = std::make_unique<btCollisionObject>();
    c.own->setCollisionShape(c.shape.shape.get());
    c.own->setWorldTransform(ColliderFrame(c));
    c.own->setUserPointer(&c);
    c.own->setUserIndex(kColliderObject);
    // Triggers stay always active because Bullet skips pairs in which both objects are inactive,
    // and a body asleep inside one would otherwise lose its overlap. Solid colliders start asleep,
    // so static geometry costs nothing against other static geometry.
    if (c.trigger) {
        c.own->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
        c.own->setActivationState(DISABLE_DEACTIVATION);
    } else {
        c.own->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        c.own->setActivationState(ISLAND_SLEEPING);
    }
    // Both masks let everything through, which leaves the decision to the overlap filter installed
    // by World's constructor.
    world.addCollisionObject(c.own.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    c.inWorld = true;
    if (c.own->getActivationState() == DISABLE_DEACTIVATION) ++alwaysActiveOwn;
}

// Undoes whatever RebuildCollider set up: a pending tree, an own object or a place in a body's
// compound. It must run while the old shape still exists, as that shape is used to find the child.
void World::DetachCollider(ColliderEntry& c) {
    if (c.building) {
        c.building.reset();  // the worker finishes it; nobody takes it
        EraseValue(buildingTrees, &c);
    }
    RemoveOwnObject(c);
    if (c.body) {
        auto& solids = c.body->solids;
        if (std::find(solids.begin(), solids.end(), &c) != solids.end()) {
            EraseValue(solids, &c);
            // Out of the compound now, so it never points at a freed shape; the body is rebuilt
            // before the next step or query.
            c.body->compound->removeChildShape(c.shape.shape.get());
            // RebuildBody may have given the body this shape directly in place of the compound.
            // Falling back to the compound avoids a dangling pointer.
            if (c.body->body->getCollisionShape() == c.shape.shape.get())
                c.body->body->setCollisionShape(c.body->compound.get());
            // Bullet fills the gap of a removed child with the last one, so the other colliders'
            // childIndex values may be wrong until RebuildBody numbers them again.
            MarkDirty(*c.body);
        }
    }
    c.body = nullptr;
    c.childIndex = -1;
}

void World::RebuildCollider(ColliderEntry& c) {
    // First, because assigning c.shape below frees the old shape, which a compound or own object
    // may still use.
    DetachCollider(c);
    const Collider& component = *c.component;
    Rigidbody* rb = component.attachedRigidbody();
    BodyEntry* body = rb ? rb->entry_ : nullptr;
    c.trigger = component.isTrigger();
    // A solid collider on a body joins that body's compound. Triggers and colliders without a body
    // get an object of their own, but a trigger still remembers its body so that ReadPoses can
    // move it along.
    const bool inBody = body && !c.trigger;
    const auto* mesh = dynamic_cast<const MeshCollider*>(&component);
    // Only solid meshes without a body are built on the worker; the others are needed at once, as
    // a body can't be assembled without its shapes.
    const bool onWorker = mesh && mesh->buildOnWorker && !body && !c.trigger;
    c.shape = BuildShape(component, inBody && !rb->isKinematic(), onWorker);
    c.body = body;
    c.seenVersion = component.transform().version();
    c.seenLayer = component.gameObject().layer();
    // The collider takes part in nothing until InstallBuiltTrees picks up the result. The source
    // data moves to the worker, so an empty tree takes its place here.
    if (!c.shape.shape && onWorker && c.shape.mesh.source) {
        c.building = trees.Start(std::move(c.shape.mesh));
        c.shape.mesh = TriangleTree{};
        buildingTrees.push_back(&c);
        return;
    }
    if (!c.shape.shape) return;  // nothing to collide with; the builder said why
    if (inBody) {
        body->solids.push_back(&c);
        MarkDirty(*body);
    } else {
        AddOwnObject(c);
    }
}

// Takes the body out of the world, gives it a new centre, shape and mass, and puts it back. The
// colliders in solids must already have their shapes, which is why Flush handles colliders first.
void World::RebuildBody(BodyEntry& b) {
    Rigidbody& rb = *b.component;
    if (b.inWorld) {
        WakeTouching(b.body.get());
        world.removeRigidBody(b.body.get());
    }
    b.inWorld = false;
    // The vehicle's connection points were measured from the old centre of mass. The loop over the
    // wheels at the end requests a new one.
    DropVehicle(b);

    const Transform& t = rb.transform();
    if (rb.centerOfMass_) {
        b.com = *rb.centerOfMass_;
    } else {
        // A plain average of the collider centres in local space, not weighted by size: centres at
        // x = 0 and x = 4 give 2. Without colliders it is the Transform's origin.
        Vec3 sum{0};
        for (ColliderEntry* s : b.solids) sum += t.InverseTransformPoint(s->component->worldCenter());
        b.com = b.solids.empty() ? Vec3(0) : sum / float(b.solids.size());
    }
    const btTransform frame = BodyFrame(b);
    const btTransform toBody = frame.inverse();
    auto compound = std::make_unique<btCompoundShape>();
    for (size_t i = 0; i < b.solids.size(); ++i) {
        // Children are placed relative to the centre of mass, and the compound only borrows their
        // shapes. Storing the version keeps ReadPoses from taking the current placement for a
        // move.
        compound->addChildShape(toBody * ColliderFrame(*b.solids[i]), b.solids[i]->shape.shape.get());
        b.solids[i]->childIndex = int(i);
        b.solids[i]->seenVersion = b.solids[i]->component->transform().version();
    }
    // One convex collider centred on the body is used as it is: cheaper, and Bullet sweeps
    // only convex bodies for continuous detection.
    btCollisionShape* shape = compound.get();
    // The collider must also sit on the body's own object, since one on a child can move, which
    // only the compound can follow. An offset below 1e-5 counts as centred. The absolute value of
    // w is tested because q and -q are the same rotation.
    if (b.solids.size() == 1 && &b.solids[0]->component->gameObject() == &rb.gameObject() &&
        b.solids[0]->shape.shape->isConvex()) {
        const btTransform& child = compound->getChildTransform(0);
        if (child.getOrigin().length2() < 1e-10f && std::abs(child.getRotation().w()) > 1 - 1e-6f)
            shape = b.solids[0]->shape.shape.get();
    }
    // The body must point at the new shape before the next line frees the old compound.
    b.body->setCollisionShape(shape);
    b.compound = std::move(compound);

    b.kinematic = rb.isKinematic();
    int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    // Mass zero makes it immovable to the solver. Leftover velocity is cleared because its motion
    // now comes from its poses, and it stays awake so that it keeps pushing what it meets.
    if (b.kinematic) {
        b.body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.body->setMassProps(0, btVector3(0, 0, 0));
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b.body->setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        const float mass = rb.mass();
        // A single collider uses its own exact inertia, while Bullet approximates a compound by
        // its bounding box. With no collider, leaving the inertia at zero would stop the body from
        // turning at all.
        if (b.solids.size() == 1)
            b.solids[0]->shape.shape->calculateLocalInertia(mass, inertia);
        else if (!b.solids.empty())
            b.compound->calculateLocalInertia(mass, inertia);
        else
            inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a half-unit ball
        b.body->setMassProps(mass, inertia);
        b.body->forceActivationState(ACTIVE_TAG);
    }
    // Bullet derives a kinematic body's velocity from the difference between these two poses.
    // Setting both keeps the rebuild from looking like a sudden move.
    b.body->setWorldTransform(frame);
    b.body->setInterpolationWorldTransform(frame);
    b.body->updateInertiaTensor();
    world.addRigidBody(b.body.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    // After addRigidBody, so that the component's own gravity setting is the one that stays.
    rb.ApplyToEntry();
    b.writtenVersion = t.version();
    b.seenLayer = rb.gameObject().layer();

    // Joints of this body are rebuilt against its new frame; so are joints that waited for it.
    for (auto& j : joints)
        if (j->a == &b || j->b == &b || &j->component->gameObject() == &rb.gameObject() ||
            j->component->connectedBody() == &rb) {
            // The constraint refers to the old frame, so it goes at once. The joint itself is
            // built later by Flush, when both of its bodies are ready.
            DestroyConstraint(*j);
            j->dirty = true;
            jointsDirty = true;
        }
    for (auto& w : wheels)
        if (w->component->gameObject().GetComponentInParent<Rigidbody>() == &rb) wheelsDirty = true;
}

// The index moves on only past trees that aren't done, because erasing an entry brings the next
// one into its place.
void World::InstallBuiltTrees() {
    for (size_t i = 0; i < buildingTrees.size();) {
        ColliderEntry& c = *buildingTrees[i];
        if (!c.building->done) {
            ++i;
            continue;
        }
        c.shape.mesh = std::move(c.building->tree);
        c.shape.shape = std::move(c.shape.mesh.shape);
        c.building.reset();
        buildingTrees.erase(buildingTrees.begin() + std::ptrdiff_t(i));
        const Transform& t = c.component->transform();
        // A moved collider is fine, as AddOwnObject reads the current placement, but scale is
        // baked into the vertices and calls for a new build.
        if (glm::abs(t.lossyScale()) != c.shape.scale) {
            MarkDirty(c);  // scaled while its tree was built
            continue;
        }
        c.seenVersion = t.version();
        ForgetCarriedPairs();
        AddOwnObject(c);
    }
}

// Brings Bullet up to date with the queued changes in order of dependence: finished trees,
// colliders, bodies, joints, vehicles. Steps and queries rely on this having run.
void World::Flush() {
    if (!buildingTrees.empty()) InstallBuiltTrees();
    // Rebuilt objects get new manifolds; the carried pairs of old ones must not be reused.
    if (!dirtyColliders.empty() || !dirtyBodies.empty()) ForgetCarriedPairs();
    // Rebuilding a collider can queue its body, which the same pass then handles. The lists are
    // swapped out first, so marks made meanwhile go into fresh lists and don't disturb the loops;
    // anything left gets another pass.
    while (!dirtyColliders.empty() || !dirtyBodies.empty()) {
        std::vector<ColliderEntry*> cs;
        cs.swap(dirtyColliders);
        for (ColliderEntry* c : cs) {
            c->dirty = false;
            RebuildCollider(*c);
        }
        std::vector<BodyEntry*> bs;
        bs.swap(dirtyBodies);
        for (BodyEntry* b : bs) {
            b->dirty = false;
            RebuildBody(*b);
        }
    }
    if (jointsDirty) RebuildJoints();
    if (wheelsDirty) RebuildVehicles();
}

// Leaving and re-entering the world makes Bullet drop the object's overlap pairs and find them
// again under the current layer rules.
void World::Readd(ColliderEntry& c) {
    if (!c.own || !c.inWorld) return;
    ForgetCarriedPairs();
    WakeTouching(c.own.get());
    world.removeCollisionObject(c.own.get());
    world.addCollisionObject(c.own.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
}

void World::Readd(BodyEntry& b) {
    ForgetCarriedPairs();
    if (!b.inWorld) return;
    world.removeRigidBody(b.body.get());
    world.addRigidBody(b.body.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    if (!b.component->useGravity()) b.body->setGravity(btVector3(0, 0, 0));
    if (!b.kinematic) b.body->activate(true);
}

// Brings Transform and layer changes into Bullet by comparing version numbers. What can't be
// updated in place is only marked dirty, so callers Flush afterwards. The fields that describe a
// step are written only when forStep is set, so a sync between steps leaves them alone.
void World::ReadPoses(bool forStep) {
    const bool anythingMoved =
        Transform::anyChange() != seenPoseChanges || GameObject::anyLayerChange() != seenLayerChanges;
    bool anyAwake = false;
    for (auto& bp : bodies) {
        BodyEntry& b = *bp;
        if (!b.inWorld) continue;
        // Nothing moved or changed layer since the last look, and the body slept through the
        // last step: its pose, its children and its (zero) velocity are as they were read.
        const bool asleep = !b.kinematic && !b.body->isActive();
        if (!anythingMoved && asleep && b.asleepAtRead) continue;
        anyAwake = true;
        // Must record the state before the step. The skip above then needs two sightings: asleep
        // at the last step's read and still asleep now.
        if (forStep) b.asleepAtRead = asleep;
        const Transform& t = b.component->transform();
        if (b.component->gameObject().layer() != b.seenLayer) {
            b.seenLayer = b.component->gameObject().layer();
            Readd(b);
        }
        // WritePoses stores the version after its own writes, so a difference means that something
        // else moved the Transform.
        if (t.version() != b.writtenVersion) {
            const btTransform frame = BodyFrame(b);
            // Sets a dynamic body down at its new place. Resetting the interpolation pose too
            // keeps the jump from counting as motion, and waking it lets it fall or collide there.
            b.body->setWorldTransform(frame);
            // A kinematic body keeps its previous pose here so Bullet derives its velocity.
            if (!b.kinematic) {
                b.body->setInterpolationWorldTransform(frame);
                b.body->activate(true);
            }
            b.writtenVersion = t.version();
            for (ColliderEntry* s : b.solids)
                if (glm::abs(s->component->transform().lossyScale()) != s->shape.scale) MarkDirty(*s);
        }
        const GameObject& owner = b.component->gameObject();
        bool childMoved = false;
        for (ColliderEntry* s : b.solids) {
            const Transform& st = s->component->transform();
            // Colliders on the body's own object move with it, so only those on children can shift
            // inside the compound.
            if (&s->component->gameObject() == &owner || st.version() == s->seenVersion) continue;
            s->seenVersion = st.version();
            // Which body carries it can only change when some transform changed parent.
            const bool reparented = s->seenParentChanges != Transform::anyParentChange();
            s->seenParentChanges = Transform::anyParentChange();
            if (glm::abs(st.lossyScale()) != s->shape.scale ||
                (reparented && s->component->attachedRigidbody() != b.component)) {
                MarkDirty(*s);
                continue;
            }
            // Passing false puts off the bounds, which are then computed once after all children
            // have moved.
            b.compound->updateChildTransform(s->childIndex, BodyFrame(b).inverse() * ColliderFrame(*s),
                                             false);
            childMoved = true;
        }
        if (childMoved) b.compound->recalculateLocalAabb();
        if (forStep && !b.kinematic) {
            // Kept because stepSimulation overwrites the velocities, and afterwards the speed
            // before a collision could no longer be read.
            b.preVelocity = FromBt(b.body->getLinearVelocity());
            b.preAngular = FromBt(b.body->getAngularVelocity());
        }
    }
    // Own objects that have a body are its triggers, as solid ones go into the compound. The list
    // is rebuilt only after an own object was added or removed.
    if (movingOwnDirty) {
        movingOwn.clear();
        for (auto& cp : colliders)
            if (cp->own && cp->body) movingOwn.push_back(cp.get());
        movingOwnDirty = false;
    }
    const auto readCollider = [&](ColliderEntry& c) {
        if (!c.own || !c.inWorld) return;
        const Collider& component = *c.component;
        const Transform& t = component.transform();
        if (t.version() != c.seenVersion) {
            c.seenVersion = t.version();
            Rigidbody* rb = component.attachedRigidbody();
            if ((rb ? rb->entry_ : nullptr) != c.body || glm::abs(t.lossyScale()) != c.shape.scale) {
                MarkDirty(c);
                return;
            }
            // Bodies asleep on a solid collider would hang in the air once it moves. They are
            // woken while the old contacts still exist.
            if (!c.trigger) WakeTouching(c.own.get());
            c.own->setWorldTransform(ColliderFrame(c));
            // Needed because the world was told not to refresh all bounds by itself.
            world.updateSingleAabb(c.own.get());
        }
        if (component.gameObject().layer() != c.seenLayer) {
            c.seenLayer = component.gameObject().layer();
            Readd(c);
        }
    };
    // When no Transform changed, only colliders carried by bodies can have moved.
    if (anythingMoved)
        for (auto& cp : colliders) readCollider(*cp);
    else
        for (ColliderEntry* c : movingOwn) readCollider(*c);
    seenPoseChanges = Transform::anyChange();
    seenLayerChanges = GameObject::anyLayerChange();
    // Quiet means that nothing moved, no body needed reading, no trigger or vehicle is active and
    // nothing waits to be rebuilt. WritePoses takes it back if a body moved after all.
    if (forStep)
        quietStep = !anythingMoved && !anyAwake && alwaysActiveOwn == 0 && vehicleCount == 0 &&
                    dirtyColliders.empty() && dirtyBodies.empty();
}

void World::WritePoses() {
    // Parents before children: writing a parent moves its children's Transforms.
    const bool upToDate = Transform::anyChange() == seenPoseChanges;
    auto& moved = movedBodies;
    moved.clear();
    for (auto& bp : bodies) {
        BodyEntry& b = *bp;
        if (!b.inWorld || b.kinematic || !b.body->isActive()) continue;
        // A root has depth 0 and its child 1. The stable sort keeps bodies of equal depth in list
        // order.
        int depth = 0;
        for (const Transform* p = b.component->transform().parent(); p; p = p->parent()) ++depth;
        moved.emplace_back(depth, &b);
    }
    std::stable_sort(moved.begin(), moved.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& [depth, b] : moved) {
        Transform& t = b->component->transform();
        const btTransform& frame = b->body->getWorldTransform();
        const Quat rotation = FromBt(frame.getRotation());
        // Reverses BodyFrame, from the centre of mass back to the Transform's origin. With com (0,
        // 1, 0), scale 2, no rotation and the body at y = 5, the origin lands at y = 3.
        const Vec3 origin = FromBt(frame.getOrigin()) - rotation * (t.lossyScale() * b->com);
        t.SetPositionAndRotation(origin, rotation);
    }
    // Taken after all poses are written, so the versions include each change of this pass.
    // Otherwise the next ReadPoses would treat these writes as moves from outside and reset the
    // bodies.
    for (auto& [depth, b] : moved) b->writtenVersion = b->component->transform().version();
    if (!moved.empty()) quietStep = false;
    // Only bodies (and what hangs under them) moved since the poses were read: static
    // colliders still stand where they were.
    if (upToDate) seenPoseChanges = Transform::anyChange();
}

}  // namespace physics_detail

using physics_detail::BodyEntry;
using physics_detail::ColliderEntry;

PhysicsWorld::PhysicsWorld(Engine& engine)
    : world_(std::make_unique<physics_detail::World>(engine)) {}

PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const {
    return physics_detail::FromBt(world_->world.getGravity());
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    world_->world.setGravity(physics_detail::ToBt(gravity));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= layers::kCount || b < 0 || b >= layers::kCount) {
        log::Error("IgnoreLayerCollision: layers {} and {} must be in 0..31", a, b);
        return;
    }
    // The matrix is kept symmetric: ignoring 3 and 5 clears bit 5 in row 3 and bit 3 in row 5.
    auto set = [&](int row, int column) {
        if (ignore)
            world_->layerMatrix[row] &= ~(uint32_t(1) << column);
        else
            world_->layerMatrix[row] |= uint32_t(1) << column;
    };
    set(a, b);
    set(b, a);
    // Pairs already found under the old matrix are dropped and found again.
    for (auto& c : world_->colliders) world_->Readd(*c);
    for (auto& body : world_->bodies) world_->Readd(*body);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    // Out-of-range layers count as not ignored, and nothing is logged here.
    if (a < 0 || a >= layers::kCount || b < 0 || b >= layers::kCount) return false;
    return !world_->LayersCollide(a, b);
}

bool PhysicsWorld::QueryTriggersOn(QueryTriggers triggers) const {
    return triggers == QueryTriggers::Collide ||
           (triggers == QueryTriggers::UseGlobal && queriesHitTriggers_);
}

// The first Flush makes sure that new components have objects to update, and the second rebuilds
// what ReadPoses marked, such as rescaled colliders.
void PhysicsWorld::SyncTransforms() {
    world_->Flush();
    world_->ReadPoses(false);
    world_->Flush();
}

// Flush first installs trees that are done, so true means that at least one is still being built.
bool PhysicsWorld::BuildsPending() {
    world_->Flush();
    return !world_->buildingTrees.empty();
}

// Each Flush installs finished trees. One that was rescaled meanwhile starts over in the same
// Flush and is waited for again, so the loop ends only when none is left.
void PhysicsWorld::FinishBuilds() {
    auto& w = *world_;
    w.Flush();
    while (!w.buildingTrees.empty()) {
        w.trees.Wait(*w.buildingTrees.front()->building);
        w.Flush();
    }
}

// One simulation step in a fixed order: settle changes, read Transforms, settle what that marked,
// set the wheel inputs, simulate, write poses back and then report. The results are read only
// after WritePoses, so GatherAndDispatch runs with Transforms that show this step.
void PhysicsWorld::FixedStep(float dt) {
    auto& w = *world_;
    w.lastStep = dt;
    w.Flush();
    w.ReadPoses(true);
    w.Flush();
    w.DriveVehicles();
    for (auto& j : w.joints)
        if (j->constraint) {
            // Bullet compares impulses, so the force is multiplied by the step length: 500 at 0.02
            // s becomes 10. A force that isn't finite makes the joint unbreakable.
            const float force = j->component->breakForce();
            j->constraint->setBreakingImpulseThreshold(std::isfinite(force) ? force * dt : SIMD_INFINITY);
        }
    // With 0 substeps Bullet advances by exactly dt in a single step and doesn't accumulate or
    // interpolate time.
    w.world.stepSimulation(dt, 0, dt);
    w.WritePoses();
    w.ReadWheels(dt);
    w.CheckBrokenJoints();
    w.GatherAndDispatch();
}

// --- registration -------------------------------------------------------------------------

void PhysicsWorld::Add(Rigidbody& rb) {
    // The body starts with an empty compound and the stored velocities, and it is not in the
    // Bullet world yet. Marking it dirty lets the next Flush do that through RebuildBody.
    auto& w = *world_;
    auto entry = std::make_unique<BodyEntry>();
    entry->component = &rb;
    entry->index = w.bodies.size();
    entry->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, entry->compound.get());
    entry->body = std::make_unique<btRigidBody>(info);
    entry->body->setUserPointer(entry.get());
    entry->body->setUserIndex(physics_detail::kBodyObject);
    entry->body->setLinearVelocity(physics_detail::ToBt(rb.velocity_));
    entry->body->setAngularVelocity(physics_detail::ToBt(rb.angularVelocity_));
    // MarkDirty skips entries whose flag is already set, so it must be false for the entry to be
    // queued below.
    entry->dirty = false;
    rb.entry_ = entry.get();
    w.bodies.push_back(std::move(entry));
    w.MarkDirty(*rb.entry_);
    // Colliders that stood alone or belonged to a body further up may now belong to this one.
    w.MarkSubtreeColliders(rb.gameObject());
}

void PhysicsWorld::Remove(Rigidbody& rb) {
    auto& w = *world_;
    BodyEntry* b = rb.entry_;
    if (!b) return;
    // Saved so that enabling the component again carries on with the same motion.
    rb.velocity_ = physics_detail::FromBt(b->body->getLinearVelocity());
    rb.angularVelocity_ = physics_detail::FromBt(b->body->getAngularVelocity());
    // Joints and the vehicle refer to the Bullet body, so they go before it is removed and freed.
    w.DropJointsOf(*b);
    w.DropVehicle(*b);
    if (b->inWorld) {
        w.WakeTouching(b->body.get());
        w.world.removeRigidBody(b->body.get());
    }
    w.movingOwnDirty = true;
    // Covers triggers as well as solids, since both hold a pointer to this entry. With body
    // cleared, their later DetachCollider won't reach into the freed compound, and the rebuild
    // finds them another body or lets them stand alone.
    for (auto& c : w.colliders)
        if (c->body == b) {
            if (!c->own) c->childIndex = -1;
            c->body = nullptr;
            w.MarkDirty(*c);
        }
    b->solids.clear();
    // The queue holds raw pointers, so the entry has to leave it before SwapRemove frees it.
    physics_detail::EraseValue(w.dirtyBodies, b);
    rb.entry_ = nullptr;
    physics_detail::SwapRemove(w.bodies, *b);
    if (!w.wheels.empty()) w.wheelsDirty = true;
}

void PhysicsWorld::Add(Collider& collider) {
    auto& w = *world_;
    auto entry = std::make_unique<ColliderEntry>();
    entry->component = &collider;
    entry->object = &collider.gameObject();
    // The id comes from a running counter and stays with the entry, while the index follows its
    // slot in the list, which SwapRemove can change.
    entry->id = w.nextColliderId++;
    entry->index = w.colliders.size();
    entry->dirty = false;
    collider.entry_ = entry.get();
    w.colliders.push_back(std::move(entry));
    w.MarkDirty(*collider.entry_);
}

void PhysicsWorld::Remove(Collider& collider) {
    auto& w = *world_;
    ColliderEntry* c = collider.entry_;
    if (!c) return;
    // Taken while the entry is still complete, and reported only at the end, once the collider is
    // fully unregistered. Code that reacts to the exits then finds the lists in a consistent
    // state.
    std::vector<physics_detail::PairState> left = w.TakePairsOf(*c);
    w.DetachCollider(*c);
    physics_detail::EraseValue(w.dirtyColliders, c);
    physics_detail::EraseValue(w.buildingTrees, c);
    collider.entry_ = nullptr;
    physics_detail::SwapRemove(w.colliders, *c);
    w.NotifyExits(left);
}

}  // namespace hd
