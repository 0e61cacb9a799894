// Simulation of particles and the geometry of line renderers (no graphics API here).
#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particles.h"

#include <algorithm>
#include <cmath>

namespace hd {
namespace {

// Advances particles and turns line points into world positions. Each frame Update hands the time
// step to Simulate, which ages and accelerates the live particles, lets MoveWithContacts move them
// and collect their hits, erases the spent ones and, while the system plays, emits new ones.
// Setting a particle's age to its lifetime is how a hit removes it. ColorOf and SizeOf derive the
// look from that same age.
Color Mix(Color a, Color b, float t) {
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A lifetime of zero or less counts as fully aged, which also avoids dividing by zero.
float AgeFraction(const Particle& p) { return p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f; }

}  // namespace

std::vector<Vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return positions;
    std::vector<Vec3> out;
    out.reserve(positions.size());
    for (Vec3 p : positions) out.push_back(transform().TransformPoint(p));
    return out;
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() { Simulate(engine().time().deltaTime); }

void ParticleSystem::Play() {
    playing_ = true;
    cycleTime_ = 0;
}

// Particles already in the air live on, since Simulate moves them before it looks at playing_.
void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Emit(int count) { Emit(count, transform().position()); }

void ParticleSystem::Emit(int count, Vec3 from) {
    Random& random = random_;
    const Transform& t = transform();
    const float cone = glm::radians(std::clamp(coneAngle, 0.0f, 180.0f));
    // Particles beyond maxParticles are dropped, not queued for later.
    for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
        // Uniform direction inside the cone: cos(theta) uniform between cos(cone) and 1.
        const float cosTheta = 1.0f - random.Range(0.0f, 1.0f) * (1.0f - std::cos(cone));
        // Rounding can push the difference slightly below zero, and the square root would then be
        // NaN.
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = random.Range(0.0f, glm::two_pi<float>());
        const Vec3 local(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
        Particle p;
        p.position = from;
        p.velocity = t.rotation() * local * startSpeed;
        p.lifetime = startLifetime;
        p.size = startSize;
        particles_.push_back(p);
    }
}

int ParticleSystem::AddContactListener(ContactListener listener) {
    const int id = nextListenerId_++;
    contactListeners_[id] = std::move(listener);
    return id;
}

void ParticleSystem::RemoveContactListener(int id) { contactListeners_.erase(id); }

void ParticleSystem::MoveWithContacts(float dt) {
    PhysicsWorld* world = collision ? PhysicsWorld::Of(engine()) : nullptr;
    std::vector<std::pair<Ref<GameObject>, std::vector<ParticleContact>>> touched;
    for (Particle& p : particles_) {
        const Vec3 step = p.velocity * dt;
        const float length = glm::length(step);
        // A tiny step has no usable direction to normalise, and a particle that expired in this
        // step moves on without a contact.
        if (world && length > 1e-6f && p.age < p.lifetime) {
            if (auto hit = world->Raycast(p.position, step / length, length, collidesWith, QueryTriggers::Ignore)) {
                GameObject& other = hit->collider->gameObject();
                auto entry = std::find_if(touched.begin(), touched.end(), [&](const auto& e) { return e.first == &other; });
                // Contacts are grouped by object, so a listener gets one call per object with all
                // its hits. The Ref lets the loop below skip an object that an earlier listener
                // destroyed.
                if (entry == touched.end()) entry = touched.insert(touched.end(), {Ref<GameObject>(other), {}});
                entry->second.push_back({hit->point, hit->normal, p.velocity});
                p.position = hit->point;
                p.age = p.lifetime;  // spent on contact
                continue;
            }
        }
        p.position += step;
    }
    // Copy: a listener may add or remove listeners.
    const auto listeners = contactListeners_;
    for (auto& [object, contacts] : touched)
        for (const auto& [id, listener] : listeners)
            if (GameObject* o = object.get()) listener(*o, contacts);
}

void ParticleSystem::Simulate(float dt) {
    const Vec3 fall(0, -9.81f * gravity, 0);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += fall * dt;
    }
    MoveWithContacts(dt);
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    cycleTime_ += dt;
    if (!loop && cycleTime_ >= duration) playing_ = false;
    // Fractions carry over between steps: at 50 a second and steps of 0.05 s the debt is 2.5, so 2
    // are emitted and 0.5 stays; the next step reaches 3.0 and emits 3.
    emitDebt_ += emissionRate * dt;
    const int whole = int(emitDebt_);
    emitDebt_ -= float(whole);
    Emit(whole);
}

Color ParticleSystem::ColorOf(const Particle& p) const { return Mix(startColor, endColor, AgeFraction(p)); }

float ParticleSystem::SizeOf(const Particle& p) const {
    return p.size + (endSize - startSize) * AgeFraction(p);
}

}  // namespace hd
