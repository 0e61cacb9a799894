// Raycast vehicles: every body with wheel colliders under it drives as one Bullet vehicle.
#include "platform/core/log.h"
#include "platform/physics/detail/bullet_world.h"

#include <cmath>

namespace hd {
namespace physics_detail {
namespace {

constexpr float kTwoPi = 6.28318530718f;

}  // namespace

// Takes the action out of the world before freeing it, since Bullet holds only a raw pointer. The
// wheel entries live on unlinked, so Info returns null for them. It does not request a rebuild;
// callers that want one set wheelsDirty.
void World::DropVehicle(BodyEntry& body) {
    if (!body.vehicle) return;
    world.removeAction(body.vehicle->vehicle.get());
    --vehicleCount;
    for (WheelEntry* w : body.vehicle->wheels) {
        w->body = nullptr;
        w->wheelIndex = -1;
    }
    body.vehicle.reset();
}

// Flush runs this after the bodies, because the connection points below depend on their final
// frames.
void World::RebuildVehicles() {
    wheelsDirty = false;
    // Wheels grouped by the body they belong to, in wheel registration order.
    std::unordered_map<BodyEntry*, std::vector<WheelEntry*>> groups;
    for (auto& wp : wheels) {
        Rigidbody* rb = wp->component->gameObject().GetComponentInParent<Rigidbody>();
        BodyEntry* body = rb ? rb->entry_ : nullptr;
        // Wheels without a registered dynamic body join no group. They keep a null body and report
        // their fallback values.
        if (body && body->inWorld && !body->kinematic) groups[body].push_back(wp.get());
    }
    // A vehicle whose wheel set is unchanged keeps running as it is.
    for (auto& b : bodies)
        if (b->vehicle) {
            auto it = groups.find(b.get());
            // Compares the same entries in the same order, not their settings. A changed setting
            // therefore has to drop the vehicle itself, as WheelCollider::Changed does.
            if (it == groups.end() || it->second != b->vehicle->wheels) DropVehicle(*b);
        }
    for (auto& [body, group] : groups) {
        if (body->vehicle) continue;
        auto v = std::make_unique<VehicleEntry>();
        v->raycaster = std::make_unique<WheelRaycaster>(*this, *body);
        v->vehicle = std::make_unique<btRaycastVehicle>(v->tuning, body->body.get(), v->raycaster.get());
        // Right is x, up is y and forward is z.
        v->vehicle->setCoordinateSystem(0, 1, 2);
        // Engine and brake values are only stored on the wheels and don't wake a sleeping chassis,
        // so it must never fall asleep.
        body->body->forceActivationState(DISABLE_DEACTIVATION);
        world.addAction(v->vehicle.get());
        ++vehicleCount;
        const btTransform toBody = body->body->getWorldTransform().inverse();
        // Bullet scales suspension forces by the chassis mass; the settings are plain N/m and N·s/m.
        const float mass = std::max(body->component->mass(), 1e-4f);
        for (WheelEntry* w : group) {
            const WheelCollider& c = *w->component;
            // Fixed in the body's frame, whose origin is the centre of mass. RebuildBody drops the
            // vehicle because a new centre would make this point wrong.
            const btVector3 connection = toBody * ToBt(c.transform().TransformPoint(c.center()));
            const float suspension = std::max(c.suspensionDistance(), 0.01f);
            btWheelInfo& info =
                v->vehicle->addWheel(connection, btVector3(0, -1, 0), btVector3(-1, 0, 0), suspension,
                                     std::max(c.radius(), 0.01f), v->tuning, false);
            // A spring of 20000 on a body of mass 1000 becomes 20, and Bullet multiplies the mass
            // back in.
            info.m_suspensionStiffness = c.spring() / mass;
            info.m_wheelsDampingCompression = c.damper() / mass;
            info.m_wheelsDampingRelaxation = c.damper() / mass;
            // Bullet wants centimetres here. A suspension of 0.3 gives 30, which lets the length
            // run from 0 to 0.6 around its rest length.
            info.m_maxSuspensionTravelCm = suspension * 100;
            info.m_maxSuspensionForce = 1e9f;
            info.m_rollInfluence = 0.1f;
            w->body = body;
            // addWheel appends, so indices follow the group's order, and the hits array sized
            // below has one slot for each.
            w->wheelIndex = v->vehicle->getNumWheels() - 1;
        }
        v->wheels = group;
        v->raycaster->hits.assign(group.size(), nullptr);
        body->vehicle = std::move(v);
    }
}

void World::DriveVehicles() {
    if (vehicleCount == 0) return;
    for (auto& b : bodies) {
        if (!b->vehicle) continue;
        VehicleEntry& v = *b->vehicle;
        // Starts the raycaster's count again for the coming step, as ReadWheels looks the hits up
        // by wheel index.
        v.raycaster->next = 0;
        for (WheelEntry* w : v.wheels) {
            const WheelCollider& c = *w->component;
            const float radius = std::max(c.radius(), 0.01f);
            // Torque over radius is the force at the contact: 300 on a wheel of radius 0.5 gives
            // 600. The radius has the same floor as in addWheel, which also prevents a division by
            // zero.
            v.vehicle->applyEngineForce(c.motorTorque() / radius, w->wheelIndex);
            // Bullet takes the brake as the largest impulse per step, so the force is multiplied
            // by the step length. A force of 2000 over 0.02 s gives 40. FixedStep must set
            // lastStep first.
            v.vehicle->setBrake(c.brakeTorque() / radius * lastStep, w->wheelIndex);
            v.vehicle->setSteeringValue(glm::radians(c.steerAngle()), w->wheelIndex);
        }
    }
}

void World::ReadWheels(float dt) {
    if (dt <= 0 || vehicleCount == 0) return;
    for (auto& b : bodies) {
        if (!b->vehicle) continue;
        VehicleEntry& v = *b->vehicle;
        for (WheelEntry* w : v.wheels) {
            const btWheelInfo& info = v.vehicle->getWheelInfo(w->wheelIndex);
            // Radians turned in this step, converted to turns per minute: 0.2 rad in 0.02 s is 10
            // rad/s, or about 95.5 rpm.
            w->rpm = info.m_deltaRotation / dt / kTwoPi * 60;
            w->ground = size_t(w->wheelIndex) < v.raycaster->hits.size()
                            ? v.raycaster->hits[size_t(w->wheelIndex)]
                            : nullptr;
        }
    }
}

}  // namespace physics_detail

// --- the WheelCollider component -------------------------------------------------------

namespace {
// Null whenever the wheel drives nothing: not registered, no suitable body, or its vehicle dropped
// and not yet rebuilt by Flush. The accessors below rely on this check for their fallbacks.
const btWheelInfo* Info(const physics_detail::WheelEntry* e) {
    if (!e || !e->body || !e->body->vehicle || e->wheelIndex < 0) return nullptr;
    return &e->body->vehicle->vehicle->getWheelInfo(e->wheelIndex);
}
}  // namespace

WheelCollider::~WheelCollider() {
    if (entry_ && world_) world_->Remove(*this);
}

void WheelCollider::OnEnable() {
    world_ = PhysicsWorld::Of(engine());
    if (!world_) {
        log::Error("WheelCollider on \"{}\": the engine has no PhysicsWorld", gameObject().name());
        return;
    }
    world_->Add(*this);
}

void WheelCollider::OnDisable() {
    if (entry_) world_->Remove(*this);
}

// Setting wheelsDirty alone would not be enough, since RebuildVehicles keeps a vehicle whose wheel
// set is the same. Until the next Flush the other wheels of that body are without a vehicle too.
// Torque, brake and steering don't come here, as DriveVehicles reads them each step.
void WheelCollider::Changed() {
    if (!entry_) return;
    physics_detail::World& w = world_->detail();
    if (entry_->body) w.DropVehicle(*entry_->body);  // rebuilt with the new settings
    w.wheelsDirty = true;
}

void WheelCollider::SetRadius(float radius) {
    radius_ = radius;
    Changed();
}

void WheelCollider::SetSuspensionDistance(float distance) {
    suspensionDistance_ = distance;
    Changed();
}

void WheelCollider::SetSpring(float spring) {
    spring_ = spring;
    Changed();
}

void WheelCollider::SetDamper(float damper) {
    damper_ = damper;
    Changed();
}

void WheelCollider::SetCenter(Vec3 center) {
    center_ = center;
    Changed();
}

float WheelCollider::rpm() const {
    return entry_ && Info(entry_) ? entry_->rpm : 0;
}

bool WheelCollider::isGrounded() const {
    const btWheelInfo* info = Info(entry_);
    return info && info->m_raycastInfo.m_isInContact;
}

std::optional<WheelHit> WheelCollider::GetGroundHit() const {
    const btWheelInfo* info = Info(entry_);
    if (!info || !info->m_raycastInfo.m_isInContact) return std::nullopt;
    return WheelHit{physics_detail::FromBt(info->m_raycastInfo.m_contactPointWS),
                    physics_detail::FromBt(info->m_raycastInfo.m_contactNormalWS), entry_->ground};
}

float WheelCollider::suspensionLength() const {
    const btWheelInfo* info = Info(entry_);
    return info ? info->m_raycastInfo.m_suspensionLength : suspensionDistance_;
}

// With a vehicle, the wheel's transform is computed again from the chassis pose, steering, roll
// and suspension length. Passing false uses the body's actual pose and not the interpolated one.
// Without a vehicle, the component's own placement is returned.
void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    if (!Info(entry_)) {
        position = transform().TransformPoint(center_);
        rotation = transform().rotation();
        return;
    }
    btRaycastVehicle& vehicle = *entry_->body->vehicle->vehicle;
    vehicle.updateWheelTransform(entry_->wheelIndex, false);
    const btTransform& t = vehicle.getWheelTransformWS(entry_->wheelIndex);
    position = physics_detail::FromBt(t.getOrigin());
    rotation = physics_detail::FromBt(t.getRotation());
}

void PhysicsWorld::Add(WheelCollider& wheel) {
    auto entry = std::make_unique<physics_detail::WheelEntry>();
    entry->component = &wheel;
    // The index is the entry's slot in the list. The entry itself is on the heap, so pointers to
    // it survive when the list grows.
    entry->index = world_->wheels.size();
    wheel.entry_ = entry.get();
    world_->wheels.push_back(std::move(entry));
    world_->wheelsDirty = true;
}

void PhysicsWorld::Remove(WheelCollider& wheel) {
    physics_detail::WheelEntry* w = wheel.entry_;
    if (!w) return;
    // Must come before SwapRemove, because DropVehicle still writes to this entry through the
    // vehicle's wheel list.
    if (w->body) world_->DropVehicle(*w->body);
    wheel.entry_ = nullptr;
    physics_detail::SwapRemove(world_->wheels, *w);
    world_->wheelsDirty = true;
}

}  // namespace hd
