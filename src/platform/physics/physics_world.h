#pragma once
// The physics world: an engine system stepped at the fixed step. Add one to the engine;
// bodies, colliders, joints and wheels join it when they are enabled.
//
// Each step: poses of moved static colliders, triggers and kinematic bodies are read from
// their Transforms, the simulation advances, dynamic bodies write their Transforms, broken
// joints are removed, then trigger enter/exit and collision enter are delivered to every
// enabled component of both objects (and of the bodies' objects when those differ).
#include "platform/core/engine.h"
#include "platform/physics/physics_types.h"

#include <memory>
#include <optional>
#include <vector>

namespace hd {

class Joint;
class WheelCollider;
namespace physics_detail {
struct World;
}

class PhysicsWorld final : public EngineSystem {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    /// The world added to `engine`, or null.
    static PhysicsWorld* Of(const Engine& engine) { return engine.FindSystem<PhysicsWorld>(); }

    Vec3 gravity() const;
    void SetGravity(Vec3 gravity);

    /// Collision matrix: whether colliders on layers `a` and `b` pass through each other.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    /// What queries with QueryTriggers::UseGlobal do with triggers (default: report them).
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

    /// Closest hit of a ray; `direction` need not be unit length.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = kUnlimitedDistance,
                                      LayerMask mask = layers::kDefaultRaycast,
                                      QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Every collider the ray crosses, nearest first.
    std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kUnlimitedDistance,
                                       LayerMask mask = layers::kDefaultRaycast,
                                       QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Closest hit of a sphere swept along a ray. Colliders the sphere overlaps at the start are missed.
    std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction,
                                         float maxDistance = kUnlimitedDistance,
                                         LayerMask mask = layers::kDefaultRaycast,
                                         QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Colliders touching or inside a sphere.
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerMask mask = layers::kAll,
                                         QueryTriggers triggers = QueryTriggers::UseGlobal);

    /// Reads every collider's and kinematic body's pose from its Transform now, so queries
    /// see moves made since the last step (steps do this on their own).
    void SyncTransforms();

    /// Whether mesh colliders that build their trees on the worker (MeshCollider::buildOnWorker)
    /// are still waiting for them; those whose trees are ready join the world now.
    bool BuildsPending();
    /// Waits for every such tree and puts its collider in the world.
    void FinishBuilds();

    int order() const override { return -100; }
    void FixedStep(float dt) override;

    /// Bullet's own world, for benchmarks that compare against it. Not for game code.
    physics_detail::World& detail() { return *world_; }

private:
    friend class Rigidbody;
    friend class Collider;
    friend class Joint;
    friend class WheelCollider;

    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Joint& joint);
    void Remove(Joint& joint);
    void Add(WheelCollider& wheel);
    void Remove(WheelCollider& wheel);
    bool QueryTriggersOn(QueryTriggers triggers) const;

    std::unique_ptr<physics_detail::World> world_;
    bool queriesHitTriggers_ = true;
};

}  // namespace hd
