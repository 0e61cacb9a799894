#pragma once
// Bullet-side records behind the physics components. Only the physics module includes this.
//
// Every Bullet collision object carries its record in the user pointer and its kind in the
// user index: a body (btRigidBody whose compound shape holds the body's solid colliders) or a
// collider with an object of its own (static geometry, or any trigger).
#include "platform/physics/detail/tree_builder.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace hd::physics_detail {

inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(Vec3 p, Quat q) {
    return btTransform(ToBt(q), ToBt(p));
}

/// Removes an entry that knows its own slot, moving the last one into it.
template <typename T>
void SwapRemove(std::vector<std::unique_ptr<T>>& list, T& entry) {
    const size_t index = entry.index;
    std::swap(list[index], list.back());
    list[index]->index = index;
    list.pop_back();
}

enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

struct BodyEntry;
struct VehicleEntry;

/// A built shape and the data it points into (triangle meshes keep their arrays here).
struct ShapeData {
    std::unique_ptr<btCollisionShape> shape;
    TriangleTree mesh;  // a triangle mesh's arrays; its built shape is moved to `shape`
    Vec3 scale{1};
};

struct ColliderEntry {
    Collider* component = nullptr;
    const GameObject* object = nullptr;  // the component's, read by every query's filter
    uint32_t id = 0;
    size_t index = 0;           // slot in World::colliders
    BodyEntry* body = nullptr;  // body it moves with, or null
    ShapeData shape;
    std::unique_ptr<btCollisionObject> own;  // static or trigger object; null inside a body
    bool trigger = false;                    // as built
    int childIndex = -1;                     // index in the body's compound
    std::shared_ptr<TreeBuilder::Job> building;  // its tree on the worker; joins the world when done
    bool dirty = false;                      // queued for rebuild
    bool inWorld = false;
    uint64_t seenVersion = 0;
    uint64_t seenParentChanges = 0;  // Transform::anyParentChange when its body was last checked
    int seenLayer = 0;
};

struct BodyEntry {
    Rigidbody* component = nullptr;
    size_t index = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderEntry*> solids;  // compound children in order
    Vec3 com{0};                         // centre of mass in use, object-local
    bool dirty = false;                  // queued for rebuild
    bool inWorld = false;
    bool kinematic = false;       // as built
    uint64_t writtenVersion = 0;  // Transform version right after the body wrote it
    int seenLayer = 0;
    Vec3 preVelocity{0}, preAngular{0};  // before the current step, for impact speeds
    bool asleepAtRead = false;           // asleep when the last step read it
    std::unique_ptr<VehicleEntry> vehicle;
};

struct JointEntry {
    Joint* component = nullptr;
    size_t index = 0;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyEntry* a = nullptr;
    BodyEntry* b = nullptr;
    bool dirty = true;
};

struct WheelEntry {
    WheelCollider* component = nullptr;
    size_t index = 0;
    BodyEntry* body = nullptr;  // vehicle body it belongs to
    int wheelIndex = -1;        // in the vehicle
    float rpm = 0;
    Collider* ground = nullptr;
};

/// Ray casts of a vehicle's wheels: skip the vehicle itself and triggers, obey the layer matrix.
class WheelRaycaster final : public btVehicleRaycaster {
public:
    WheelRaycaster(struct World& world, BodyEntry& body) : world_(world), body_(body) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
    std::vector<Collider*> hits;  // per wheel, in cast order
    size_t next = 0;

private:
    struct World& world_;
    BodyEntry& body_;
};

struct VehicleEntry {
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<WheelEntry*> wheels;
};

/// What the pair filter needs to know about one side of a pair.
struct Side {
    ColliderEntry* collider = nullptr;  // null for a body as a whole
    BodyEntry* body = nullptr;
    int layer = 0;
    bool trigger = false;
    bool dynamic = false;
    bool staticMesh = false;  // a triangle mesh of level geometry
};

struct World;

/// Broadphase filter: layer matrix, no pairs within one body, and only pairs that can matter
/// (a trigger with a body or with a moving collider, never with static triangle meshes; solids
/// where one side is a dynamic body).
struct PairFilter final : btOverlapFilterCallback {
    explicit PairFilter(World& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    World& world;
};

/// A trigger overlap or a solid contact seen at the end of a step.
struct PairState {
    Ref<Collider> a, b;
    bool trigger = false;
    bool announced = false;  // enter was delivered, so a leave will be
};

/// Bullet keeps the predictive contacts of continuous-collision bodies until the start of the
/// next step, and removing a body does not drop them: a body destroyed between steps would
/// leave a manifold that points at freed memory. They are dropped as soon as a step's contacts
/// have been read, before any callback runs.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void DropPredictiveContacts() { releasePredictiveContacts(); }
};

struct World {
    explicit World(Engine& engine);
    ~World();

    Engine& engine;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PairFilter filter{*this};
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    uint32_t layerMatrix[layers::kCount];  // bit b of row a: layers a and b collide
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<JointEntry>> joints;
    std::vector<std::unique_ptr<WheelEntry>> wheels;
    std::vector<ColliderEntry*> dirtyColliders;
    std::vector<BodyEntry*> dirtyBodies;
    bool jointsDirty = false;
    bool wheelsDirty = false;
    int vehicleCount = 0;     // bodies driving as vehicles; with none a step skips the wheels
    int alwaysActiveOwn = 0;  // own objects in the world that never sleep (triggers)
    /// The step began with nothing awake: no body awake or kinematic, no trigger, no vehicle,
    /// nothing moved or rebuilt. Bullet then neither refreshes nor replaces a manifold.
    bool quietStep = false;
    uint32_t nextColliderId = 1;
    std::unordered_map<uint64_t, PairState> pairs;  // touching now, by collider ids
    /// The pairs a manifold between two sleeping objects gave last step: Bullet leaves such
    /// manifolds as they are, so the pairs are carried over without being worked out again.
    struct ManifoldPairs {
        const btCollisionObject* a = nullptr;
        const btCollisionObject* b = nullptr;
        int contacts = 0;
        uint64_t step = 0;  // the last gather that saw it
        std::vector<std::pair<uint64_t, PairState>> pairs;
    };
    std::unordered_map<const btPersistentManifold*, ManifoldPairs> sleepingManifolds;
    uint64_t gatherStep = 0;
    /// The last gather's manifolds in the dispatcher's order, when every one of them lay between
    /// sleeping objects (`restingValid`): a step that finds the very same list has nothing new.
    struct RestingManifold {
        const btPersistentManifold* manifold = nullptr;
        const btCollisionObject* a = nullptr;
        const btCollisionObject* b = nullptr;
        int contacts = 0;
        bool operator==(const RestingManifold&) const = default;
    };
    std::vector<RestingManifold> restingManifolds;
    bool restingValid = false;
    /// Drops the pairs carried over from sleeping manifolds (something was rebuilt or re-added).
    void ForgetCarriedPairs() {
        sleepingManifolds.clear();
        restingValid = false;
    }
    std::unordered_map<uint64_t, PairState> nowPairs;  // scratch of each step, kept for its buckets
    std::vector<std::pair<int, BodyEntry*>> movedBodies;  // scratch of WritePoses
    // Transform and layer change counters as of the last pose exchange: when neither moved,
    // no collider without a body can have moved either.
    uint64_t seenPoseChanges = ~uint64_t(0);
    uint64_t seenLayerChanges = ~uint64_t(0);
    float lastStep = 0.02f;
    std::vector<ColliderEntry*> buildingTrees;  // colliders waiting for the worker
    // Colliders with an object of their own that move with a body (triggers on bodies): the
    // only ones to look at when no Transform changed. Rebuilt when `movingOwnDirty`.
    std::vector<ColliderEntry*> movingOwn;
    bool movingOwnDirty = true;
    TreeBuilder trees;                          // last: its worker stops first

    bool LayersCollide(int a, int b) const { return (layerMatrix[a] >> b) & 1u; }
    Side SideOf(const btCollisionObject* object, int childIndex) const;
    bool PairWanted(const Side& a, const Side& b) const;

    // Structure (bullet_world.cpp)
    void MarkDirty(ColliderEntry& c);
    void MarkDirty(BodyEntry& b);
    void MarkSubtreeColliders(GameObject& root);
    void Flush();
    void RebuildCollider(ColliderEntry& c);
    void RebuildBody(BodyEntry& b);
    void DetachCollider(ColliderEntry& c);
    void RemoveOwnObject(ColliderEntry& c);
    /// Wakes every body in contact with `object` (it moves or leaves).
    void WakeTouching(const btCollisionObject* object);
    void AddOwnObject(ColliderEntry& c);
    /// Puts an object back into the broadphase so its pairs are filtered afresh.
    void Readd(ColliderEntry& c);
    void Readd(BodyEntry& b);
    /// Takes moved Transforms into the simulation; `forStep` also records pre-step velocities.
    void ReadPoses(bool forStep);
    void WritePoses();
    btTransform BodyFrame(const BodyEntry& b) const;
    btTransform ColliderFrame(const ColliderEntry& c) const;

    // Shapes (bullet_shapes.cpp)
    /// With `deferTree`, a triangle mesh comes back with its arrays but without its tree.
    ShapeData BuildShape(const Collider& collider, bool convexOnly, bool deferTree = false) const;
    /// Puts colliders whose trees the worker has finished into the world.
    void InstallBuiltTrees();

    // Contacts (bullet_contacts.cpp)
    void GatherAndDispatch();
    /// Whether this step's manifolds are exactly last step's sleeping ones, each unchanged.
    bool SleepingAsBefore() const;
    struct Event;
    void Dispatch(std::vector<Event>& events);
    /// Forgets every pair of a collider that leaves the world; returns the trigger pairs.
    std::vector<PairState> TakePairsOf(const ColliderEntry& c);
    /// Tells both sides of each pair that they no longer touch.
    void NotifyExits(const std::vector<PairState>& pairs);

    // Joints (bullet_joints.cpp)
    void RebuildJoints();
    void DropJointsOf(BodyEntry& b);
    void CheckBrokenJoints();
    void DestroyConstraint(JointEntry& j);

    // Vehicles (bullet_vehicle.cpp)
    void RebuildVehicles();
    void DropVehicle(BodyEntry& b);
    void DriveVehicles();
    void ReadWheels(float dt);
};

}  // namespace hd::physics_detail
