// Agents: crowd membership, movement requests, and the per-frame crowd step that moves
// their transforms.
#include "platform/core/log.h"
#include "platform/navigation/detail/nav_world.h"
#include "platform/navigation/navigation.h"

#include <algorithm>

namespace hd {

namespace {
// RejoinAgents starts at this size and doubles it until the crowd holds twice the registered
// agents.
constexpr int kMinCrowdCapacity = 64;
constexpr float kWarpSearch = 4;      // how far Warp looks for the mesh, in x and z
constexpr float kJoinSearch = 0.75f;  // an agent enabled this close to the mesh joins it by itself
// Tolerance for the rounding that adding and subtracting baseOffset leaves in a position, so that
// an agent's own write is not taken for an outside move.
constexpr float kOutsideMoveEpsilon = 1e-3f;

// Translates the agent's public fields into Detour's parameters. The top speed comes in separately
// so that Animate can pass 0 for a stopped or braking agent without touching `speed`. Both ranges
// scale with the radius: 0.5 gives a collision range of 6 and a path optimisation range of 15.
dtCrowdAgentParams ParamsOf(const NavMeshAgent& agent, float maxSpeed) {
    dtCrowdAgentParams p{};
    p.radius = std::max(agent.radius, 0.01f);
    p.height = std::max(agent.height, 0.01f);
    p.maxAcceleration = std::max(agent.acceleration, 0.0f);
    p.maxSpeed = std::max(maxSpeed, 0.0f);
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (agent.avoidOthers) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    return p;
}

// True from the moment a target is requested until Detour has a path or gives up; the valid and
// failed states both count as settled.
bool IsPending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}
}  // namespace

// --- crowd membership (system side) ---------------------------------------------------

void NavigationSystem::Register(NavMeshAgent& agent) {
    // Listed even when there is no mesh yet, because RejoinAgents places the agents it finds in
    // this list. It also covers this agent when the crowd has to grow here.
    agents_.push_back(&agent);
    agent.system_ = this;
    agent.writtenPosition_ = agent.transform().position();
    if (!world_->mesh) return;
    if (int(agents_.size()) > world_->crowdCapacity || agent.radius > world_->crowdMaxRadius) {
        RejoinAgents();  // a bigger crowd; everyone is placed again
        return;
    }
    agent.Place(agent.transform().position() - Vec3(0, agent.baseOffset, 0), kJoinSearch);
}

void NavigationSystem::Unregister(NavMeshAgent& agent) {
    // Must come before system_ is cleared, since Leave reaches the crowd through it.
    agent.Leave();
    agent.system_ = nullptr;
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
}

void NavigationSystem::RejoinAgents() {
    // The old slot numbers mean nothing in a new crowd. Were they kept, the Leave inside Place
    // would remove whichever agent had just been given that number.
    for (NavMeshAgent* agent : agents_) agent->slot_ = -1;
    world_->crowd.reset();
    if (!world_->mesh) return;
    // Doubling past twice the agent count leaves room to grow before everyone must be placed
    // again: the 65th agent overflows 64 slots, needs at least 130, and gets 256.
    int capacity = kMinCrowdCapacity;
    while (capacity < int(agents_.size()) * 2) capacity *= 2;
    float maxRadius = settings_.agentRadius;
    for (NavMeshAgent* agent : agents_) maxRadius = std::max(maxRadius, agent->radius);
    world_->crowd.reset(dtAllocCrowd());
    if (!world_->crowd || !world_->crowd->init(capacity, maxRadius, world_->mesh.get())) {
        log::Error("navigation: could not create a crowd of {} agents", capacity);
        world_->crowd.reset();
        return;
    }
    // Fewer velocity samples than Detour's default: enough for game crowds at a fraction of the cost.
    dtObstacleAvoidanceParams avoidance = *world_->crowd->getObstacleAvoidanceParams(0);
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 1;
    // Agents use set 0, because ParamsOf zero-initialises its result and leaves the avoidance type
    // at 0.
    world_->crowd->setObstacleAvoidanceParams(0, &avoidance);
    world_->crowdCapacity = capacity;
    world_->crowdMaxRadius = maxRadius;
    for (NavMeshAgent* agent : agents_) {
        if (!agent->Place(agent->transform().position() - Vec3(0, agent->baseOffset, 0), kJoinSearch))
            continue;
        if (agent->hasDestination_) agent->RequestTarget();
    }
}

dtCrowd* NavigationSystem::crowdForMeasuring() const {
    return world_ ? world_->crowd.get() : nullptr;
}

// Runs in three steps: push each agent's current settings and any outside move into the crowd,
// advance the crowd once, then copy the results back to the transforms. Settings are sent again
// each frame, so changes to the public fields take effect at the next step.
void NavigationSystem::Animate(float dt) {
    dtCrowd* crowd = world_->crowd.get();
    if (!crowd || dt <= 0) return;
    for (NavMeshAgent* agent : agents_) {
        if (agent->slot_ < 0) continue;
        if (agent->gameObject().destroyQueued()) {
            agent->Leave();  // going at the end of the frame; it moves no more
            continue;
        }
        const Vec3 onMesh = agent->transform().position() - Vec3(0, agent->baseOffset, 0);
        if (agent->updatePosition && glm::distance(onMesh, agent->writtenPosition_) > kOutsideMoveEpsilon) {
            // Something else moved the transform: follow it like a warp, keeping the destination.
            if (agent->Place(onMesh, kJoinSearch) && agent->hasDestination_) agent->RequestTarget();
            // With no mesh in reach, Place fails but keeps the old slot, and the write-back below
            // returns the transform to the crowd's position. The slot is lost only when the crowd
            // refuses the agent.
            if (agent->slot_ < 0) continue;
        }
        const float maxSpeed = agent->stopped_ || agent->Braking() ? 0 : agent->speed;
        dtCrowdAgentParams params = ParamsOf(*agent, maxSpeed);
        crowd->updateAgentParameters(agent->slot_, &params);
        // A top speed of 0 alone would still slow the agent at its acceleration, about 0.44 s from
        // speed 3.5 at 8. Clearing the velocities halts it in this step, while its corridor stays
        // for Resume.
        if (agent->stopped_) {
            dtCrowdAgent* a = crowd->getEditableAgent(agent->slot_);
            std::fill(a->vel, a->vel + 3, 0.0f);
            std::fill(a->nvel, a->nvel + 3, 0.0f);
            std::fill(a->dvel, a->dvel + 3, 0.0f);
        }
    }
    crowd->update(dt, nullptr);
    for (NavMeshAgent* agent : agents_) {
        if (agent->slot_ < 0) continue;
        const dtCrowdAgent* a = crowd->getAgent(agent->slot_);
        const Vec3 position = detail::ToVec3(a->npos);
        // With updatePosition off the crowd still simulates the agent, but the transform is left
        // to others, which is why the outside-move check above is skipped as well.
        if (agent->updatePosition) {
            agent->transform().SetPosition(position + Vec3(0, agent->baseOffset, 0));
            agent->writtenPosition_ = position;
        }
        const Vec3 flat(a->vel[0], 0, a->vel[2]);
        // A near-zero velocity has no usable heading and could not be normalised, so a resting
        // agent keeps its rotation. At 120 degrees per second, a 0.02 s frame turns it by at most
        // 2.4 degrees.
        if (agent->updateRotation && glm::length(flat) > 1e-3f) {
            Transform& t = agent->transform();
            t.SetRotation(math::RotateTowards(t.rotation(), math::LookRotation(glm::normalize(flat)),
                                              agent->angularSpeed * dt));
        }
    }
}

// --- agent ----------------------------------------------------------------------------

void NavMeshAgent::OnEnable() {
    NavigationSystem::Of(engine()).Register(*this);
}

void NavMeshAgent::OnDisable() {
    if (system_) system_->Unregister(*this);
}

// Needs system_ to be set. The mesh is searched before the old slot is given up, so a miss leaves
// the agent as it was. On success the agent is new to the crowd and has no target there; callers
// that keep the destination must call RequestTarget afterwards. The search reaches at least the
// agent's height vertically.
bool NavMeshAgent::Place(Vec3 position, float search) {
    detail::NavWorld& world = *system_->world_;
    if (!world.crowd) return false;
    dtPolyRef ref;
    Vec3 onMesh;
    if (!world.Nearest(position, Vec3(search, std::max(height, search), search), ref, onMesh)) return false;
    Leave();
    const dtCrowdAgentParams params = ParamsOf(*this, speed);
    slot_ = world.crowd->addAgent(glm::value_ptr(onMesh), &params);
    if (slot_ < 0) {
        log::Error("navigation: no room in the crowd for '{}'", gameObject().name());
        return false;
    }
    writtenPosition_ = onMesh;
    if (updatePosition) transform().SetPosition(onMesh + Vec3(0, baseOffset, 0));
    return true;
}

void NavMeshAgent::Leave() {
    // The crowd may already be gone, so the slot number is cleared whether or not there was
    // anything to remove it from.
    if (slot_ >= 0 && system_ && system_->world_->crowd) system_->world_->crowd->removeAgent(slot_);
    slot_ = -1;
}

bool NavMeshAgent::RequestTarget() {
    detail::NavWorld& world = *system_->world_;
    dtPolyRef ref;
    Vec3 onMesh;
    // Half extents of the search box, growing with the agent: radius 0.5 and height 2 give 2, 4,
    // 2. destination_ itself stays as the caller gave it, not snapped to the mesh.
    const Vec3 search(std::max(2.0f, radius * 4), std::max(4.0f, height * 2), std::max(2.0f, radius * 4));
    if (!world.Nearest(destination_, search, ref, onMesh)) return false;
    return world.crowd->requestMoveTarget(slot_, ref, glm::value_ptr(onMesh));
}

bool NavMeshAgent::SetDestination(Vec3 target) {
    if (!isOnNavMesh()) {
        log::Error("'{}': SetDestination needs an enabled agent placed on a navmesh", gameObject().name());
        return false;
    }
    // Chasers set the same destination every frame; asking again would replan each time.
    if (hasDestination_ && glm::distance(target, destination_) < 1e-3f) return true;
    // Stored before RequestTarget, which reads it. The early return above leaves the old value in
    // place, so a slowly drifting target adds up until it is 0.001 away and is then requested.
    destination_ = target;
    hasDestination_ = true;
    braking_ = false;
    if (!RequestTarget()) {
        log::Error("'{}': no navmesh near the destination ({}, {}, {})", gameObject().name(), target.x,
                   target.y, target.z);
        // Also drops the route to the previous destination, so a failed call leaves the agent
        // without a goal.
        ResetPath();
        return false;
    }
    return true;
}

bool NavMeshAgent::Warp(Vec3 position) {
    if (!system_ || !system_->world_->crowd) {
        log::Error("'{}': cannot warp, the agent is disabled or there is no navmesh", gameObject().name());
        return false;
    }
    if (!Place(position, kWarpSearch)) {
        log::Error("'{}': cannot warp to ({}, {}, {}), no navmesh near it", gameObject().name(), position.x,
                   position.y, position.z);
        return false;
    }
    // Cleared only after Place succeeds; a failed search leaves the current route running.
    hasDestination_ = false;
    return true;
}

// Decides whether Animate sends a top speed of 0, and updates the braking state as it does so. The
// braking distance is v² / 2a: speed 3.5 and acceleration 8 give about 0.77, so with a stopping
// distance of 2 braking starts near 2.77 from the goal. It then holds until the distance left
// exceeds its starting value by the radius, which prevents flicker between braking and speeding
// up.
bool NavMeshAgent::Braking() {
    if (stoppingDistance <= 0 || !hasPath()) return braking_ = false;
    // Brake early enough to come to rest at the stopping distance; once braking, stay so
    // unless the goal moves clearly away.
    const float left = remainingDistance() - stoppingDistance;
    const float brake = glm::dot(velocity(), velocity()) / (2 * std::max(acceleration, 0.01f));
    if (braking_) {
        braking_ = left < brakeFrom_ + radius;
    } else if (left <= brake) {
        braking_ = true;
        brakeFrom_ = left;
    }
    return braking_;
}

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    braking_ = false;
    // Off the mesh there is no crowd target to reset, so clearing the flags is enough.
    if (slot_ >= 0) system_->world_->crowd->resetMoveTarget(slot_);
}

bool NavMeshAgent::pathPending() const {
    if (!hasDestination_ || slot_ < 0) return false;
    const dtCrowdAgent* a = system_->world_->crowd->getAgent(slot_);
    // A replan counts as pending too, since the present corridor is about to be replaced.
    return IsPending(a->targetState) || a->targetReplan;
}

bool NavMeshAgent::hasPath() const {
    if (!hasDestination_ || slot_ < 0) return false;
    const dtCrowdAgent* a = system_->world_->crowd->getAgent(slot_);
    return a->targetState == DT_CROWDAGENT_TARGET_VALID && a->corridor.getPathCount() > 0;
}

// Measures along the corners of the crowd's current corridor, starting at the agent's simulated
// position. The straight path is computed anew on each call, so the cost grows with use.
float NavMeshAgent::remainingDistance() const {
    if (!hasDestination_) return 0;
    // A destination without a crowd slot is unreachable for now; infinity keeps tests such as
    // "closer than x" from passing.
    if (slot_ < 0) return std::numeric_limits<float>::infinity();
    const dtCrowdAgent* a = system_->world_->crowd->getAgent(slot_);
    if (a->targetState == DT_CROWDAGENT_TARGET_FAILED || a->corridor.getPathCount() == 0)
        return std::numeric_limits<float>::infinity();
    const Vec3 corridorEnd = detail::ToVec3(a->corridor.getTarget());
    const auto corners = system_->world_->StraightPath(detail::ToVec3(a->npos), corridorEnd,
                                                       a->corridor.getPath(), a->corridor.getPathCount());
    float length = 0;
    Vec3 from = detail::ToVec3(a->npos);
    for (Vec3 c : corners) {
        length += glm::distance(from, c);
        from = c;
    }
    // While the full path is still being found, the corridor ends short of the goal; count
    // the rest as a straight line so callers get an estimate rather than nothing.
    if (a->targetState != DT_CROWDAGENT_TARGET_VALID || a->targetReplan)
        length += glm::distance(corridorEnd, detail::ToVec3(a->targetPos));
    return length;
}

Vec3 NavMeshAgent::velocity() const {
    if (slot_ < 0) return Vec3(0);
    return detail::ToVec3(system_->world_->crowd->getAgent(slot_)->vel);
}

}  // namespace hd
