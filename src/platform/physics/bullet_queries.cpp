// Ray, sphere-sweep and overlap queries with layer masks and trigger filtering.
#include "platform/physics/detail/bullet_world.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace hd {
namespace physics_detail {
namespace {

// Unlimited rays stop here; far beyond any level, close enough for float precision.
constexpr float kRayCap = 10000;

/// The shared filter of every query: skip unknown objects, masked layers and unwanted triggers.
struct QueryFilter {
    const World& world;
    LayerMask mask;
    bool triggers;

    // The cheap test per broadphase proxy. It can settle a lone collider, but a body may mix
    // layers among its children, so Accept decides about those for each hit.
    bool Object(const btCollisionObject* object) const {
        if (object->getUserIndex() == kColliderObject) {
            const auto* c = static_cast<const ColliderEntry*>(object->getUserPointer());
            return layers::Contains(mask, c->object->layer()) && (triggers || !c->trigger);
        }
        return object->getUserIndex() == kBodyObject;  // its colliders are checked one by one
    }
    /// The collider hit, or null when it is filtered out.
    ColliderEntry* Accept(const btCollisionObject* object, int childIndex) const {
        const Side side = world.SideOf(object, childIndex);
        if (!side.collider || !layers::Contains(mask, side.layer) || (side.trigger && !triggers))
            return nullptr;
        return side.collider;
    }
};

// Part -1 with triangle 3 means child 3. On a mesh, part 0 with triangle 812 names a triangle and
// not a collider, so the result is 0, as it is with no info.
int ChildIndex(const btCollisionWorld::LocalShapeInfo* info) {
    // Compound children report themselves as part -1 with their index in the triangle slot.
    return info && info->m_shapePart == -1 ? info->m_triangleIndex : 0;
}

RaycastHit MakeHit(const ColliderEntry& c, Vec3 point, Vec3 normal, float distance) {
    RaycastHit hit;
    hit.point = point;
    // A zero normal is passed on as it is, because normalizing it would give NaN.
    hit.normal = glm::length(normal) > 0 ? glm::normalize(normal) : normal;
    hit.distance = distance;
    hit.collider = c.component;
    // Null when the collider is not attached to a body.
    hit.rigidbody = c.body ? c.body->component : nullptr;
    return hit;
}

/// A ray hit before it is turned into a RaycastHit (only the ones reported are).
struct RayCandidate {
    ColliderEntry* collider;
    float fraction;
    btVector3 normal;
};

// Collects either the closest hit or all of them. For the closest, each accepted hit shortens the
// ray, so later ones can only be nearer. For all, the fraction is left alone and the full length
// stays open.
struct RayCollector final : btCollisionWorld::RayResultCallback {
    RayCollector(QueryFilter f, bool all) : filter(f), all(all) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderEntry* c = filter.Accept(r.m_collisionObject, ChildIndex(r.m_localShapeInfo));
        // Returning the unchanged fraction lets the ray continue through a filtered collider to
        // whatever lies behind it.
        if (!c) return m_closestHitFraction;
        // Some shapes report the normal in their own space, so it is turned by the object's
        // rotation first.
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_collisionObject = r.m_collisionObject;
        if (all) {
            found.push_back({c, r.m_hitFraction, n});
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        best = {c, r.m_hitFraction, n};
        return r.m_hitFraction;
    }
    RaycastHit Hit(const RayCandidate& h, Vec3 origin, Vec3 dir, float length) const {
        // Fractions run from 0 to 1 along the cast: 0.25 of a ray of length 40 is a distance of
        // 10.
        const float distance = h.fraction * length;
        return MakeHit(*h.collider, origin + dir * distance, FromBt(h.normal), distance);
    }
    QueryFilter filter;
    bool all;
    // A null collider here is how Raycast recognises a miss.
    RayCandidate best{nullptr, 1, {}};
    std::vector<RayCandidate> found;
};

// Keeps the closest hit of a swept shape. The RaycastHit is built at once and replaced when a
// nearer one arrives.
struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
    SweepCollector(QueryFilter f, float length) : filter(f), length(length) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Only a strictly nearer hit replaces the current one, so the first of two equal hits
        // stays.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        // Overlapping at the start: the sweep passes such a collider (a caster's own body).
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        ColliderEntry* c = filter.Accept(r.m_hitCollisionObject, ChildIndex(r.m_localShapeInfo));
        if (!c) return m_closestHitFraction;
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_closestHitFraction = r.m_hitFraction;
        // Despite its name, m_hitPointLocal is in world space for a convex sweep, so it is used
        // without a transform.
        hit = MakeHit(*c, FromBt(r.m_hitPointLocal), FromBt(n), r.m_hitFraction * length);
        return r.m_hitFraction;
    }
    QueryFilter filter;
    float length;
    std::optional<RaycastHit> hit;
};

// Gathers each overlapping collider once. Bullet reports contact points, and one collider can
// produce several, so `seen` filters repeats by collider id.
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
    OverlapCollector(QueryFilter f, const btCollisionObject* probe) : filter(f), probe(probe) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // A positive distance means the shapes are close but apart. The return value carries no
        // meaning for the test.
        if (point.getDistance() > 0) return 0;
        // Bullet may pass the probe as either object, so the other side and its child index are
        // picked by comparing addresses.
        const bool firstIsProbe = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = firstIsProbe ? w1 : w0;
        const int index = firstIsProbe ? index1 : index0;
        ColliderEntry* c = filter.Accept(other->getCollisionObject(), index);
        if (c && seen.insert(c->id).second) found.push_back(c->component);
        return 0;
    }
    QueryFilter filter;
    const btCollisionObject* probe;
    std::unordered_set<uint32_t> seen;
    std::vector<Collider*> found;
};

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// Unit direction and clamped length of a cast, or nothing for a cast that cannot hit.
std::optional<std::pair<Vec3, float>> CastLine(Vec3 origin, Vec3 direction, float maxDistance) {
    // An infinite maxDistance is allowed and gets capped below, while NaN, zero and negative
    // lengths are refused.
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance) || maxDistance <= 0)
        return std::nullopt;
    const float len = glm::length(direction);
    // Too short to give a direction; dividing by it would blow up.
    if (len < 1e-8f) return std::nullopt;
    // A direction of (0, 0, 5) with maxDistance 50000 gives (0, 0, 1) and 10000.
    return std::make_pair(direction / len, std::min(maxDistance, kRayCap));
}

}  // namespace

// Finds the ground under one wheel. Each call fills the next slot of `hits`, so wheels must be
// cast in a fixed order and `next` must be back at 0 before a new round.
void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    // Skips the vehicle's own body and triggers; obeys the collision matrix of the body's layer.
    struct Callback final : btCollisionWorld::ClosestRayResultCallback {
        Callback(const World& w, const BodyEntry& self, const btVector3& a, const btVector3& b)
            : ClosestRayResultCallback(a, b), world(w), self(self) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            // The ray starts at the vehicle, so without this test it could hit the chassis itself.
            if (object == self.body.get() || object->getUserIndex() <= 0) return false;
            // Index -2 gives the body's own layer, as in the broadphase filter, because no child
            // has been hit yet.
            const Side side = world.SideOf(object, -2);
            return !side.trigger && world.LayersCollide(side.layer, self.component->gameObject().layer());
        }
        const World& world;
        const BodyEntry& self;
    } callback(world_, body_, from, to);
    world_.world.rayTest(from, to, callback);
    Collider* ground = nullptr;
    if (callback.hasHit()) {
        result.m_hitPointInWorld = callback.m_hitPointWorld;
        result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
        result.m_distFraction = callback.m_closestHitFraction;
        // The callback keeps no child index, so for a compound body the first solid stands for the
        // ground.
        const Side side = world_.SideOf(callback.m_collisionObject, 0);
        ground = side.collider ? side.collider->component : nullptr;
    }
    // A miss stores null, so a slot does not keep the ground of an earlier cast.
    if (next < hits.size()) hits[next] = ground;
    ++next;
    // Null tells Bullet's vehicle that this wheel touches nothing.
    return callback.hasHit() ? const_cast<btCollisionObject*>(callback.m_collisionObject) : nullptr;
}

}  // namespace physics_detail

using namespace physics_detail;

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                LayerMask mask, QueryTriggers triggers) {
    auto line = CastLine(origin, direction, maxDistance);
    // Casts that cannot hit anything leave before Flush and cost almost nothing.
    if (!line) return std::nullopt;
    world_->Flush();
    RayCollector collector({*world_, mask, QueryTriggersOn(triggers)}, false);
    world_->world.rayTest(ToBt(origin), ToBt(origin + line->first * line->second), collector);
    if (!collector.best.collider) return std::nullopt;
    // Uses the same clamped length as the ray test, since the hit fraction is relative to it.
    return collector.Hit(collector.best, origin, line->first, line->second);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 LayerMask mask, QueryTriggers triggers) {
    auto line = CastLine(origin, direction, maxDistance);
    if (!line) return {};
    world_->Flush();
    RayCollector collector({*world_, mask, QueryTriggersOn(triggers)}, true);
    world_->world.rayTest(ToBt(origin), ToBt(origin + line->first * line->second), collector);
    std::vector<RaycastHit> hits;
    for (const RayCandidate& h : collector.found)
        hits.push_back(collector.Hit(h, origin, line->first, line->second));
    // Bullet reports hits in the order it visits objects, not by distance. Equal distances keep
    // that order.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction,
                                                   float maxDistance, LayerMask mask,
                                                   QueryTriggers triggers) {
    auto line = CastLine(origin, direction, maxDistance);
    // Written as a negation so that a NaN radius is refused along with zero and negative ones.
    if (!line || !(radius > 0)) return std::nullopt;
    world_->Flush();
    btSphereShape sphere(radius);
    // The collector needs the length to turn hit fractions into distances, and it must match the
    // path from `from` to `to`.
    SweepCollector collector({*world_, mask, QueryTriggersOn(triggers)}, line->second);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + line->first * line->second));
    world_->world.convexSweepTest(&sphere, from, to, collector);
    return collector.hit;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, LayerMask mask,
                                                   QueryTriggers triggers) {
    // Unlike a cast, an overlap has no length to cap, so an infinite radius is refused outright.
    if (!Finite(center) || !(radius > 0) || !std::isfinite(radius)) return {};
    world_->Flush();
    btSphereShape sphere(radius);
    // A temporary object that is never added to the world. It only points at `sphere`, which
    // therefore has to live as long as the test.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCollector collector({*world_, mask, QueryTriggersOn(triggers)}, &probe);
    world_->world.contactTest(&probe, collector);
    // A member of a local object is not moved on return by itself, so without std::move the list
    // would be copied.
    return std::move(collector.found);
}

// The transform of the collider that was hit, which can sit on a child of the rigidbody's object.
// The hit must have a collider.
Transform& RaycastHit::transform() const {
    return collider->transform();
}

}  // namespace hd
