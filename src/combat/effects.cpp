/*
 * Makes the visible and audible side effects of fighting: particle bursts, brief lights, decals on
 * the ground and step dust. A surface kind or burst kind is first mapped to a table of numbers,
 * and an emitter is then set up from them. Bursts are throwaway objects with a timed destruction,
 * while step dust reuses emitters held by a pool component in the scene. Decals need a surface, so
 * blood and scorch marks first look for ground with GroundBelow and are left out when there is
 * none.
 */
#include "combat/effects.h"

#include "core/core.h"
#include "core/sound_manager.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/decals.h"
#include "platform/render/lighting.h"
#include "platform/render/mesh.h"
#include "platform/render/particles.h"

#include <algorithm>
#include <array>

namespace hd {
namespace {
struct BurstLook {
    int count;
    float speed, life, size, cone, gravity;
    Color start, end;
};

// The values follow the field order of BurstLook: count, speed, life, size, cone, gravity, then
// the two colours. A count of 0 is the signal for SpawnBurst to make no object at all.
BurstLook LookOf(Burst kind) {
    switch (kind) {
    case Burst::blood: return {18, 3, 0.6f, 0.12f, 70, 1, {0.6f, 0.02f, 0.02f, 1}, {0.3f, 0, 0, 0}};
    case Burst::spark: return {12, 5, 0.3f, 0.06f, 80, 0.5f, {1, 0.9f, 0.5f, 1}, {1, 0.4f, 0.1f, 0}};
    case Burst::muzzle: return {8, 6, 0.08f, 0.15f, 15, 0, {1, 0.95f, 0.6f, 1}, {1, 0.5f, 0.1f, 0}};
    case Burst::fire: return {60, 7, 0.5f, 0.35f, 180, 0, {1, 0.7f, 0.2f, 1}, {0.4f, 0.1f, 0.05f, 0}};
    case Burst::smoke: return {30, 1.5f, 1.2f, 0.4f, 40, -0.05f, {0.5f, 0.5f, 0.5f, 0.7f}, {0.3f, 0.3f, 0.3f, 0}};
    case Burst::dust: return {10, 2, 0.5f, 0.1f, 60, 0.6f, {0.55f, 0.5f, 0.42f, 0.8f}, {0.45f, 0.42f, 0.38f, 0}};
    case Burst::flash: return {5, 0.8f, 0.12f, 0.9f, 180, 0, {1, 0.9f, 0.7f, 0.55f}, {1, 0.5f, 0.15f, 0}};
    case Burst::none: break;
    }
    return {0, 0, 0, 0, 0, 0, {}, {}};
}
}  // namespace

// The object is destroyed 0.1 s after the particle lifetime ends: 0.08 + 0.1 = 0.18 s for a muzzle
// burst, which also covers its 0.08 s light. A flash burst would get only 0.12 + 0.1 = 0.22 s, so
// it is raised to 0.7 s to let its 0.6 s light fade out. Keep these times in step when changing a
// lifetime or a fade.
void SpawnBurst(Engine& engine, Burst kind, Vec3 position) {
    const BurstLook look = LookOf(kind);
    if (look.count == 0) return;
    GameObject& o = engine.CreateObject("Burst");
    o.transform().SetPosition(position);
    o.transform().SetRotation(math::EulerDegrees({-90, 0, 0}));  // forward points up
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.playOnAwake = false;
    ps.loop = false;
    ps.startSpeed = look.speed;
    ps.startLifetime = look.life;
    ps.startSize = look.size;
    ps.endSize = look.size * 0.3f;
    ps.coneAngle = look.cone;
    ps.gravity = look.gravity;
    ps.startColor = look.start;
    ps.endColor = look.end;
    ps.Stop();  // it started playing as it was added: a burst is thrown once
    ps.Emit(look.count);
    // Flashes and blasts light their surroundings for a moment.
    if (kind == Burst::muzzle || kind == Burst::flash) {
        auto& flash = o.AddComponent<LocalLight>();
        flash.color = kind == Burst::muzzle ? Color{1, 0.8f, 0.45f, 1} : Color{1, 0.55f, 0.2f, 1};
        flash.intensity = kind == Burst::muzzle ? 2.5f : 4;
        flash.range = kind == Burst::muzzle ? 6.f : 14.f;
        flash.fadeSeconds = kind == Burst::muzzle ? 0.08f : 0.6f;
    }
    // The blast's light outlives its flash of sprites.
    engine.Destroy(o, std::max(look.life + 0.1f, kind == Burst::flash ? 0.7f : 0.f));
}

namespace {
// Two objects with the same topmost ancestor count as one body, which is how GroundBelow
// recognises the parts of the object to skip.
const GameObject& TopOf(const GameObject& o) {
    const Transform* t = &o.transform();
    while (t->parent()) t = t->parent();
    return t->gameObject();
}

}  // namespace

// Parents are searched only when the object has no renderer of its own. A renderer found with no
// materials, or with an empty first slot, ends the search with none.
SurfaceKind SurfaceOf(const GameObject& o) {
    const MeshRenderer* r = o.GetComponent<MeshRenderer>();
    if (!r) r = o.GetComponentInParent<MeshRenderer>();
    if (!r || r->materials.empty() || !r->materials.front()) return SurfaceKind::none;
    return r->materials.front()->surface;
}

// Takes all hits along the ray because the nearest one may have to be passed over. The first
// acceptable hit is returned, so the result relies on the order in which RaycastAll lists them.
std::optional<RaycastHit> GroundBelow(Engine& engine, Vec3 point, float reach, const GameObject* skip) {
    PhysicsWorld* world = PhysicsWorld::Of(engine);
    if (!world) return std::nullopt;
    for (const RaycastHit& hit : world->RaycastAll(point, {0, -1, 0}, reach, layers::kDefaultRaycast, QueryTriggers::Ignore)) {
        // A body moved by physics could roll away from under a decal; colliders without a body and
        // kinematic bodies count as ground.
        if (hit.rigidbody && !hit.rigidbody->isKinematic()) continue;
        // Comparing the topmost objects rules out every collider in the skipped hierarchy, so a
        // victim's own limbs are not taken for the floor.
        if (skip && &TopOf(hit.collider->gameObject()) == &TopOf(*skip)) continue;
        return hit;
    }
    return std::nullopt;
}

std::vector<Burst> ImpactBursts(SurfaceKind surface) {
    switch (surface) {
    case SurfaceKind::paintedMetal:
    case SurfaceKind::rustedMetal: return {Burst::spark};
    case SurfaceKind::wood:
    case SurfaceKind::fabric:
    case SurfaceKind::soil:
    case SurfaceKind::grass:
    case SurfaceKind::skin: return {Burst::dust};
    default: return {Burst::spark, Burst::dust};
    }
}

void MarkImpact(Engine& engine, Vec3 point, Vec3 normal, const GameObject& surface) {
    for (Burst b : ImpactBursts(SurfaceOf(surface))) SpawnBurst(engine, b, point);
    // A mark on something that moves would hang in the air where it was.
    const Transform* t = &surface.transform();
    // The body may sit on any ancestor of the struck part, so the whole chain is checked. The
    // bursts have already been thrown by then; only the bullet hole is held back.
    for (; t; t = t->parent())
        if (const auto* body = t->gameObject().GetComponent<Rigidbody>(); body && !body->isKinematic()) return;
    DecalPool::In(engine).Add(DecalKind::bulletHole, point, normal);
}

void SplashBlood(Engine& engine, Vec3 point, const GameObject& victim) {
    SpawnBurst(engine, Burst::blood, point);
    // The ray starts 0.2 above the wound so that a wound at floor level still has the floor below
    // the start. With a reach of 4 it finds ground down to 3.8 under the wound.
    if (auto ground = GroundBelow(engine, point + Vec3(0, 0.2f, 0), 4, &victim))
        DecalPool::In(engine).Add(DecalKind::blood, ground->point, ground->normal);
}

void Blast(Engine& engine, Vec3 point) {
    SpawnBurst(engine, Burst::flash, point);
    SpawnBurst(engine, Burst::fire, point);
    SpawnBurst(engine, Burst::smoke, point);
    // Starting 0.5 higher keeps a blast lying on the floor from missing it; ground counts down to
    // 3.5 below the blast. Nothing is skipped here, as there is no victim.
    if (auto ground = GroundBelow(engine, point + Vec3(0, 0.5f, 0), 4, nullptr))
        DecalPool::In(engine).Add(DecalKind::scorch, ground->point, ground->normal);
}

// Kinds without a case fall to the default look, whose count of 0 makes StepPuff stop before it
// asks for an emitter.
StepPuffLook StepPuffOf(SurfaceKind surface) {
    switch (surface) {
    case SurfaceKind::soil: return {8, 0.32f, {0.45f, 0.36f, 0.26f, 0.75f}};
    case SurfaceKind::grass: return {3, 0.18f, {0.42f, 0.45f, 0.3f, 0.65f}};
    case SurfaceKind::wood: return {3, 0.18f, {0.55f, 0.47f, 0.36f, 0.6f}};
    case SurfaceKind::asphalt: return {4, 0.22f, {0.45f, 0.44f, 0.42f, 0.6f}};
    case SurfaceKind::none:
    case SurfaceKind::concrete:
    case SurfaceKind::tiles: return {5, 0.26f, {0.62f, 0.6f, 0.56f, 0.65f}};
    default: return {};
    }
}

namespace {
/// The scene's step-puff emitters, one per surface kind, each made on its first puff; they
/// go with the level.
class StepPuffPool : public Component {
public:
    // There is one slot more than there are kinds, so that a value of count or above has a slot to
    // be clamped into.
    std::array<ParticleSystem*, size_t(SurfaceKind::count) + 1> emitters{};

    // Only enabled pools are visited, and the first one met is kept. When none is found a new pool
    // is created, so callers always get one.
    static StepPuffPool& In(Engine& engine) {
        StepPuffPool* found = nullptr;
        engine.ForEachEnabled<StepPuffPool>([&](StepPuffPool& p) { found = found ? found : &p; });
        return found ? *found : engine.CreateObject("StepPuffs").AddComponent<StepPuffPool>();
    }
    // The look is read only when the emitter for this kind is made; later calls return the
    // existing emitter unchanged. All looks for one kind must therefore be the same, as they are
    // when they come from StepPuffOf.
    ParticleSystem& For(SurfaceKind surface, const StepPuffLook& look) {
        // A reference to the slot, not a copy of the pointer, so the assignment below also fills
        // the array for the next call.
        ParticleSystem*& ps = emitters[std::min(size_t(surface), emitters.size() - 1)];
        if (ps) return *ps;
        GameObject& o = engine().CreateObject("StepPuff");
        o.transform().SetParent(&transform(), false);
        o.transform().SetRotation(math::EulerDegrees({-90, 0, 0}));  // forward points up
        ps = &o.AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->loop = false;
        // Every walker on this surface kind shares the limit. Soil throws 8 particles a step, so
        // 192 holds 24 steps within one 0.55 s lifetime.
        ps->maxParticles = 192;
        ps->startSpeed = 0.6f;
        ps->startLifetime = 0.55f;
        ps->startSize = look.size * 0.5f;
        ps->endSize = look.size;  // the cloud spreads as it fades
        ps->coneAngle = 75;
        ps->gravity = 0.05f;
        ps->startColor = look.color;
        ps->endColor = {look.color.r, look.color.g, look.color.b, 0};
        ps->Stop();  // it started playing as it was added; it only throws what steps ask for
        return *ps;
    }
};
}  // namespace

// The ray starts 0.3 above the feet and is 1.2 long, so ground up to 0.9 below them still raises
// dust.
void StepPuff(Engine& engine, Vec3 feet, const GameObject& walker) {
    const auto ground = GroundBelow(engine, feet + Vec3(0, 0.3f, 0), 1.2f, &walker);
    if (!ground) return;  // in the air, or nothing solid under it
    const SurfaceKind surface = SurfaceOf(ground->collider->gameObject());
    const StepPuffLook look = StepPuffOf(surface);
    if (look.count == 0) return;
    // The small lift along the normal starts the puff just off the surface, on slopes too.
    StepPuffPool::In(engine).For(surface, look).Emit(look.count, ground->point + ground->normal * 0.05f);
}

// The lambda runs on the first call only, and C++ initialises a local static once even when
// several threads arrive together. The returned reference stays valid until the program shuts
// down.
const CombatSounds& CombatSounds::Get() {
    static const CombatSounds sounds = [] {
        CombatSounds s;
        const SoundBank& bank = SoundBank::Get();
        s.shot = bank.shot(ShotKind::pistol);
        s.shotgun = bank.shot(ShotKind::shotgun);
        s.swing = bank.shot(ShotKind::melee);
        s.hit = bank.hit(HitMaterial::flesh);
        s.explosion = bank.explosion;
        s.reload = bank.reload;
        s.step = bank.step(Surface::concrete);
        s.hurt = bank.playerHurt;
        return s;
    }();
    return sounds;
}

void PlayCombatSound(const AudioMix& mix) {
    if (Core::sound) Core::sound->PlayOneShot(mix);
}

void PlayCombatSound(const AudioMix& mix, Vec3 position, SoundPriority priority) {
    if (Core::sound) Core::sound->PlayAt(mix, position, priority);
}

}  // namespace hd
