// Which pairs the simulation considers, and the trigger and collision callbacks after a step.
#include "platform/physics/detail/bullet_world.h"

#include <algorithm>

namespace hd::physics_detail {

// Turns the contacts Bullet holds after a step into trigger and collision callbacks.
// GatherAndDispatch reduces contact points to one entry per collider pair, compares them with the
// pairs kept from the last gather and passes the differences to Dispatch, which sorts them and
// calls the components on both sides. PairWanted decides which pairs count, first for the
// broadphase filter and again per contact point, with SideOf translating Bullet objects into
// bodies, colliders and layers. The new pair map must be in place before Dispatch runs, because
// Dispatch marks pairs in it and callbacks may remove colliders.
enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter };

struct World::Event {
    uint64_t key = 0;
    EventKind kind = EventKind::TriggerEnter;
    // Resolved again just before use, since an earlier callback in the same batch may have
    // destroyed a collider.
    Ref<Collider> a, b;
    Collision forA, forB;  // collision events only
};

namespace {
using Event = World::Event;

// Points closer than this count as touching (resting contacts hover around zero).
constexpr float kTouchDistance = 0.01f;

// Puts the smaller id in the high half, so ids 7 and 3 give (3 << 32) | 7 in either order. Sorting
// by key therefore sorts by smaller id, then larger.
uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

/// The objects told about a collider's contacts: its own and its body's, once each.
std::vector<GameObject*> Receivers(Collider& collider) {
    std::vector<GameObject*> out{&collider.gameObject()};
    // A collider on a child of its body's object has two receivers; one on the body's own object
    // has just one.
    if (Rigidbody* rb = collider.attachedRigidbody(); rb && &rb->gameObject() != out[0])
        out.push_back(&rb->gameObject());
    return out;
}

// Takes a list of refs before the first call, because a callback may add or remove components
// while they are being walked. Each ref is resolved right before its call, so a component
// destroyed or disabled by an earlier one is skipped.
template <typename Call>
void Deliver(Collider& self, Call call) {
    for (GameObject* object : Receivers(self)) {
        std::vector<Ref<Component>> targets;
        for (const auto& c : object->components()) targets.emplace_back(c.get());
        for (const Ref<Component>& target : targets)
            if (Component* c = target.get(); c && c->isActiveAndEnabled()) call(*c);
    }
}

Vec3 VelocityAt(const Side& side, Vec3 point) {
    if (!side.body || !side.body->inWorld) return Vec3(0);
    const btRigidBody& body = *side.body->body;
    const Vec3 com = FromBt(body.getCenterOfMassPosition());
    if (side.body->kinematic) return FromBt(body.getVelocityInLocalPoint(ToBt(point - com)));
    // The solver has already changed a dynamic body's current velocity when contacts are read, so
    // the stored values are used. The cross product adds spin: turning at (0, 2, 0) with the point
    // at offset (1, 0, 0) adds (0, 0, -2).
    return side.body->preVelocity + glm::cross(side.body->preAngular, point - com);
}

// Fills in who met whom as seen from `self`. GatherAndDispatch adds the relative velocity and the
// contact points.
Collision MakeCollision(Collider& self, Collider& other) {
    Collision c;
    c.collider = &other;
    c.rigidbody = other.attachedRigidbody();
    c.gameObject = &other.gameObject();
    c.thisCollider = &self;
    return c;
}

}  // namespace

void World::Dispatch(std::vector<Event>& events) {
    // The collisions come out of an unordered map, so sorting keeps the callback order independent
    // of hashing. Kind only breaks ties: a pair that turned from trigger to solid gets its exit
    // before its collision enter.
    std::sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        return x.key != y.key ? x.key < y.key : x.kind < y.kind;
    });
    for (Event& e : events) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        // An exit still goes out when a collider has been disabled, as that may be why the pair
        // ended. Enters need both sides active.
        if (e.kind != EventKind::TriggerExit && (!a->isActiveAndEnabled() || !b->isActiveAndEnabled()))
            continue;
        switch (e.kind) {
            case EventKind::TriggerEnter:
                // Set before the calls, so that if a callback removes a collider, TakePairsOf
                // finds the pair announced and returns it for an exit. An enter skipped above
                // stays unannounced and gets no exit later.
                if (auto it = pairs.find(e.key); it != pairs.end()) it->second.announced = true;
                Deliver(*a, [&](Component& c) {
                    // Tested for every component, because the previous one's callback may have
                    // destroyed the other collider.
                    if (e.b) c.OnTriggerEnter(*e.b);
                });
                Deliver(*b, [&](Component& c) {
                    if (e.a) c.OnTriggerEnter(*e.a);
                });
                break;
            case EventKind::TriggerExit:
                Deliver(*a, [&](Component& c) {
                    if (e.b) c.OnTriggerExit(*e.b);
                });
                Deliver(*b, [&](Component& c) {
                    if (e.a) c.OnTriggerExit(*e.a);
                });
                break;
            case EventKind::CollisionEnter:
                Deliver(*a, [&](Component& c) { c.OnCollisionEnter(e.forA); });
                Deliver(*b, [&](Component& c) { c.OnCollisionEnter(e.forB); });
                break;
        }
    }
}

// A childIndex of -2 asks for body and layer only. -1 selects the first solid but keeps the body's
// layer. From 0 up it selects that compound child and takes its layer; with three solids, 2 gives
// solids[2] and 5 falls back to solids[0].
Side World::SideOf(const btCollisionObject* object, int childIndex) const {
    Side side;
    if (object->getUserIndex() == kBodyObject) {
        auto* body = static_cast<BodyEntry*>(object->getUserPointer());
        side.body = body;
        side.dynamic = !body->kinematic;
        side.layer = body->component->gameObject().layer();
        if (!body->solids.empty() && childIndex >= -1) {
            const size_t i =
                childIndex >= 0 && size_t(childIndex) < body->solids.size() ? size_t(childIndex) : 0;
            side.collider = body->solids[i];
            if (childIndex >= 0) side.layer = side.collider->component->gameObject().layer();
        }
    } else if (object->getUserIndex() == kColliderObject) {
        auto* collider = static_cast<ColliderEntry*>(object->getUserPointer());
        side.collider = collider;
        side.body = collider->body;
        side.trigger = collider->trigger;
        side.layer = collider->object->layer();
        side.staticMesh = !collider->body && collider->shape.mesh.triangles != nullptr;
    }
    return side;
}

bool World::PairWanted(const Side& a, const Side& b) const {
    // The null test matters: two colliders without a body would otherwise compare equal and count
    // as one body.
    if (a.body && a.body == b.body) return false;
    if (!LayersCollide(a.layer, b.layer)) return false;
    if (a.trigger || b.trigger) {
        // One side must move. A static triangle mesh is level geometry, never something a
        // volume reports: room volumes are not tested against whole-floor meshes every step,
        // while blasts and blades still reach static boxes such as barrels.
        if (!a.body && !b.body) return false;
        return !(a.trigger ? b : a).staticMesh;
    }
    // Solid pairs need a dynamic side, so kinematic against static or kinematic is ignored. The
    // trigger branch above accepts kinematic bodies.
    return a.dynamic || b.dynamic;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    // Objects without one of this world's positive user indices are left to Bullet and not
    // filtered here.
    if (oa->getUserIndex() <= 0 || ob->getUserIndex() <= 0) return true;
    // The child is not known yet, so a body's own layer decides. GatherAndDispatch asks again with
    // the child that was touched.
    return world.PairWanted(world.SideOf(oa, -2), world.SideOf(ob, -2));
}

bool World::SleepingAsBefore() const {
    if (!restingValid) return false;
    const int manifolds = dispatcher.getNumManifolds();
    if (size_t(manifolds) != restingManifolds.size()) return false;
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        if (o0->isActive() || o1->isActive()) return false;
        // The bodies are compared as well as the address, because Bullet can reuse a manifold's
        // memory for another pair. A mere change of order also fails the test, which costs one
        // full gather and nothing else.
        if (!(restingManifolds[size_t(m)] == RestingManifold{manifold, o0, o1, manifold->getNumContacts()}))
            return false;
    }
    return true;
}

void World::GatherAndDispatch() {
    // A world at rest: the same sleeping manifolds give the same pairs as last step, so
    // nothing has entered, left or touched for the first time.
    // The carried pairs keep the step they were last seen at, which still counts as the last.
    // A step that began and ended with nothing awake left the manifolds untouched, so the
    // list need not be compared.
    if ((quietStep && restingValid) || SleepingAsBefore()) return;
    auto& now = nowPairs;
    now.clear();
    // Advances only on a full gather. A manifold stamped 41 still matches at gather 42, however
    // many resting steps were skipped in between.
    ++gatherStep;
    bool allAsleep = true;
    std::unordered_map<uint64_t, Event> collisions;
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
        const btCollisionObject* o0 = manifold.getBody0();
        const btCollisionObject* o1 = manifold.getBody1();
        const bool asleep = !o0->isActive() && !o1->isActive();
        allAsleep &= asleep;
        ManifoldPairs* carried = nullptr;
        if (asleep) {
            ManifoldPairs& last = sleepingManifolds[&manifold];
            if (last.step + 1 == gatherStep && last.a == o0 && last.b == o1 &&
                last.contacts == manifold.getNumContacts()) {
                // An unchanged sleeping manifold hands over its pairs without its points being
                // read. It cannot hold a first contact, so skipping the collision code below loses
                // nothing.
                for (const auto& [key, state] : last.pairs) now.try_emplace(key, state);
                last.step = gatherStep;
                continue;
            }
            last = {o0, o1, manifold.getNumContacts(), gatherStep, {}};
            carried = &last;
        }
        for (int p = 0; p < manifold.getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            if (point.getDistance() > kTouchDistance) continue;
            const Side s0 = SideOf(o0, point.m_index0);
            const Side s1 = SideOf(o1, point.m_index1);
            if (!s0.collider || !s1.collider || !PairWanted(s0, s1)) continue;
            const uint64_t key = PairKey(s0.collider->id, s1.collider->id);
            const bool trigger = s0.trigger || s1.trigger;
            auto [entry, added] =
                now.try_emplace(key, PairState{s0.collider->component, s1.collider->component, trigger});
            if (carried && added) carried->pairs.emplace_back(key, entry->second);
            if (trigger) continue;
            auto old = pairs.find(key);
            // A pair that was a trigger last time and is solid now goes on as a first contact.
            if (old != pairs.end() && !old->second.trigger) continue;  // not a first contact
            auto [it, created] = collisions.try_emplace(key);
            Event& e = it->second;
            if (created) {
                e.key = key;
                e.kind = EventKind::CollisionEnter;
                e.a = s0.collider->component;
                e.b = s1.collider->component;
                e.forA = MakeCollision(*s0.collider->component, *s1.collider->component);
                e.forB = MakeCollision(*s1.collider->component, *s0.collider->component);
                const Vec3 at = FromBt(point.getPositionWorldOnB());
                // Velocity of the other side as seen from this one. If A falls at y = -3 onto a
                // static box, forA gets +3 and forB gets -3.
                e.forA.relativeVelocity = VelocityAt(s1, at) - VelocityAt(s0, at);
                e.forB.relativeVelocity = -e.forA.relativeVelocity;
            }
            // Bullet's normal points from body 1 toward body 0.
            const Vec3 normal = FromBt(point.m_normalWorldOnB);
            const Vec3 where =
                (FromBt(point.getPositionWorldOnA()) + FromBt(point.getPositionWorldOnB())) * 0.5f;
            // The first point fixes which collider is A, but a later manifold may list the same
            // two in the other order. Flipping here keeps each side's normal pointing from the
            // other collider toward itself.
            const bool aIsBody0 = e.a.get() == s0.collider->component;
            e.forA.contacts.push_back({where, aIsBody0 ? normal : -normal, point.getDistance()});
            e.forB.contacts.push_back({where, aIsBody0 ? -normal : normal, point.getDistance()});
        }
    }

    // Drops manifolds that woke up or vanished, so an address Bullet reuses later is not matched
    // against an old entry.
    for (auto it = sleepingManifolds.begin(); it != sleepingManifolds.end();)
        it = it->second.step == gatherStep ? std::next(it) : sleepingManifolds.erase(it);
    // Read; the callbacks below may remove bodies these manifolds point at.
    world.DropPredictiveContacts();

    // Exits first, then enters, then first contacts. When every old pair is still touching,
    // nothing has left and the old pairs need no second look.
    std::vector<Event> events, enters;
    size_t stayed = 0;
    for (auto& [key, state] : now) {
        auto old = pairs.find(key);
        // A pair whose trigger state changed does not count as stayed: it ends as one kind and
        // begins as the other.
        if (old != pairs.end() && old->second.trigger == state.trigger) {
            state.announced = old->second.announced;
            ++stayed;
        } else if (state.trigger) {
            enters.push_back({key, EventKind::TriggerEnter, state.a, state.b, {}, {}});
        }
    }
    // With old pairs P and Q and new pairs P and R, stayed is 1 of 2, so the loop runs and finds Q
    // gone.
    if (stayed < pairs.size())
        for (auto& [key, state] : pairs) {
            if (!state.trigger || !state.announced) continue;
            auto it = now.find(key);
            if (it == now.end() || !it->second.trigger)
                events.push_back({key, EventKind::TriggerExit, state.a, state.b, {}, {}});
        }
    for (auto& e : enters) events.push_back(std::move(e));
    for (auto& [key, e] : collisions) events.push_back(std::move(e));
    // Must come before Dispatch, which looks pairs up here, as does TakePairsOf when a callback
    // removes a collider.
    pairs.swap(now);
    restingManifolds.clear();
    if (allAsleep)
        for (int m = 0; m < manifolds; ++m) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            restingManifolds.push_back({manifold, manifold->getBody0(), manifold->getBody1(), manifold->getNumContacts()});
        }
    // With no manifolds at all this is true too, so an empty world also counts as resting.
    restingValid = allAsleep;
    Dispatch(events);
}

// Removes every pair of this collider and returns, in key order, those whose trigger enter was
// delivered. Solid and unannounced pairs are dropped without an event.
std::vector<PairState> World::TakePairsOf(const ColliderEntry& c) {
    // sleepingManifolds holds copies of pairs that GatherAndDispatch puts back, so erasing from
    // `pairs` alone would not be enough.
    ForgetCarriedPairs();
    std::vector<std::pair<uint64_t, PairState>> left;
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->second.a == c.component || it->second.b == c.component) {
            if (it->second.trigger && it->second.announced) left.emplace_back(it->first, it->second);
            it = pairs.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(left.begin(), left.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<PairState> out;
    for (auto& [key, state] : left) out.push_back(state);
    return out;
}

// Both colliders of a pair must still resolve at this point, because Dispatch skips events with a
// missing side.
void World::NotifyExits(const std::vector<PairState>& left) {
    std::vector<Event> events;
    for (const PairState& state : left)
        events.push_back({0, EventKind::TriggerExit, state.a, state.b, {}, {}});
    Dispatch(events);
}

}  // namespace hd::physics_detail
