/*
 * Turns a shot or a throw into flight, impact and damage. CreateCombatObject builds each object
 * from a template and dresses it with sounds and, for an explosion, its bursts and a queued
 * removal. A bullet needs ActiveBullet for its direction, damage and killer; Update then holds its
 * speed until a contact or the time limit ends it. A grenade stays a trigger until ThrowGranade
 * frees it. Shells and grenades leave the damage to SetOffExplosion, and the flags istrue and
 * exploded_ let a projectile go off once at most.
 */
#include "combat/projectiles.h"

#include "combat/combat_types.h"
#include "combat/explode.h"
#include "combat/surface_sounds.h"
#include "combat/weapons.h"
#include "core/core.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"

namespace hd {
namespace {
/// What a combat template cannot say: the synthesized sounds, the blast's bursts and its
/// lifetime, the tracer's first points.
void Dress(Engine& engine, GameObject& o) {
    const Vec3 at = o.transform().position();
    if (auto* bullet = o.GetComponent<Bullet>()) {
        bullet->clipEnemy = CombatSounds::Get().hit;
        bullet->clipLaunch = CombatSounds::Get().explosion;
    }
    // Both points start at the spawn position, so the line has no length until UpdateTracer first
    // stretches it.
    if (auto* tracer = o.GetComponent<LineRenderer>()) tracer->positions = {at, at};
    if (auto* grenade = o.GetComponent<Grenade>()) grenade->explodeSound = CombatSounds::Get().explosion;
    if (o.GetComponent<Explode>()) {
        Blast(engine, at);
        // The removal is queued as soon as the object is made, so an explosion has to be set off
        // right after its creation, as SetOffExplosion does.
        engine.Destroy(o, 1);
    }
}

// Climbs the parents to the topmost object. Two parts belong to the same character when this
// returns the same address for both.
const GameObject& TopOf(const GameObject& o) {
    const Transform* t = &o.transform();
    while (t->parent()) t = t->parent();
    return t->gameObject();
}
}  // namespace

GameObject* CreateCombatObject(Engine& engine, std::string_view name, Vec3 position, Quat rotation) {
    auto made = InstantiateCombat(engine, name, Placement{nullptr, position, rotation});
    if (!made) {
        log::Error("Combat object \"{}\" cannot be made: {}", name, made.error());
        return nullptr;
    }
    Dress(engine, **made);
    return *made;
}

// Returns null when the template fails or carries no Explode. The harmless flag must be set before
// OnExplode, which starts the damage.
Explode* SetOffExplosion(Engine& engine, std::string_view name, Vec3 position, float damage, KillerRef killer,
                         bool harmless) {
    GameObject* made = CreateCombatObject(engine, name, position);
    Explode* boom = made ? made->GetComponent<Explode>() : nullptr;
    if (!boom) return nullptr;
    boom->harmless = harmless;
    boom->OnExplode(damage, killer);
    return boom;
}

// --- Bullet ----------------------------------------------------------------------------

void Bullet::ActiveBullet(Vec3 dir, int amount, KillerRef by) {
    // The manager is taken from the local player whoever the killer is; on impact it decides which
    // bursts are shown.
    LocalPlayer* local = Core::player.get();
    WeaponManager* weapons = local ? local->gameObject().GetComponent<WeaponManager>() : nullptr;
    if (!weapons) {
        engine().Destroy(gameObject());
        return;
    }
    _r = gameObject().GetComponent<Rigidbody>();
    tracer_ = gameObject().GetComponent<LineRenderer>();
    origin_ = transform().position();
    direction = dir;
    damage = amount;
    killer = by;
    manager = weapons;
    // A direction of almost no length gives nothing to look along, so the bullet then keeps its
    // rotation.
    if (glm::length(dir) > 1e-5f) transform().LookAt(transform().position() + dir, math::Up);
    if (_r) _r->SetVelocity(direction);
}

void Bullet::Update() {
    if (gameObject().destroyQueued()) return;
    // The velocity is written again on each update, so gravity or a bump cannot bend the flight.
    // The direction carries the speed and is not a unit vector.
    if (_r) _r->SetVelocity(direction);
    UpdateTracer();
    timeOffset += engine().time().deltaTime;
    if (timeOffset >= kLifetime) {
        // A shell that has met nothing in its three seconds goes off in the air, while a plain
        // bullet just disappears.
        if (launcher && !istrue) {
            istrue = true;
            GoOff();
        }
        engine().Destroy(gameObject());
    }
}

void Bullet::UpdateTracer() {
    if (!tracer_) return;
    // From the head back along the flight, never further back than the muzzle.
    const Vec3 head = transform().position();
    // One unit out of the muzzle the line is 1 long; ten units out it is held at 2.5.
    const float length = std::min(kTracerLength, glm::distance(head, origin_));
    const Vec3 back = glm::length(direction) > 1e-5f ? glm::normalize(direction) : Vec3(0);
    tracer_->positions = {head, head - back * length};
}

// Pellets of one shot start at the same muzzle and would otherwise stop each other. Without a
// killer component, only the bullet test applies.
bool Bullet::Ignores(const GameObject& other) const {
    if (other.GetComponent<Bullet>()) return true;
    const Component* shooter = killer.component();
    return shooter && &TopOf(shooter->gameObject()) == &TopOf(other);
}

// Leaves the shell itself in place; each caller destroys it afterwards.
void Bullet::GoOff() {
    SetOffExplosion(engine(), launcherParticle, transform().position(), float(damage), killer, harmless);
    PlayCombatSound(clipLaunch, transform().position());
}

void Bullet::Finish(Burst burst) {
    SpawnBurst(engine(), burst, transform().position());
    engine().Destroy(gameObject());
}

void Bullet::OnCollisionEnter(const Collision& collision) {
    // Ignored contacts return before istrue is set, so the bullet can still strike something else
    // later.
    if (istrue || !collision.gameObject || Ignores(*collision.gameObject)) return;
    istrue = true;
    GameObject& other = *collision.gameObject;
    if (launcher) {
        GoOff();
        engine().Destroy(gameObject());
        return;
    }
    auto* receiver = collision.collider ? HitReceiverOf(*collision.collider) : HitReceiverOf(other);
    // A receiver on a layer outside the mask takes no damage and is treated below like any other
    // surface.
    if (receiver && layers::Contains(mask, other.layer())) {
        if (!harmless) receiver->DamageMessage(float(damage), killer, false);
        PlayCombatSound(clipEnemy, transform().position());
        // The value Burst::blood stands for the default splash on the struck object; a different
        // burst set on the manager replaces it.
        const Burst blood = manager ? manager->blood : Burst::blood;
        if (blood != Burst::blood) return Finish(blood);
        SplashBlood(engine(), transform().position(), other);
        engine().Destroy(gameObject());
        return;
    }
    PlayCombatSound(ImpactSoundOf(other), transform().position());
    const Burst struck = manager ? manager->other : Burst::spark;
    if (struck != Burst::spark) return Finish(struck);
    const Vec3 back = glm::length(direction) > 1e-5f ? -glm::normalize(direction) : Vec3(0, 1, 0);
    const bool touched = !collision.contacts.empty();
    Vec3 normal = touched ? collision.contacts.front().normal : back;
    // With a flight along (0, 0, 10), back is (0, 0, -1). A contact normal of (0, 0, 1) gives a
    // dot product of -1 and is turned to (0, 0, -1).
    if (glm::dot(normal, back) < 0) normal = -normal;  // the face the shot came from
    MarkImpact(engine(), touched ? collision.contacts.front().point : transform().position(), normal, other);
    engine().Destroy(gameObject());
}

void Bullet::OnTriggerEnter(Collider& other) {
    if (istrue || !other.gameObject().CompareTag("BulletStopped")) return;
    istrue = true;
    if (launcher) {
        GoOff();
        engine().Destroy(gameObject());
        return;
    }
    Finish(manager ? manager->other : Burst::spark);
}

// --- Grenade ---------------------------------------------------------------------------

void Grenade::Awake() {
    rb = gameObject().GetComponent<Rigidbody>();
    // As a trigger the grenade does not push against the hand or body that carries it.
    if (auto* c = gameObject().GetComponent<Collider>()) c->SetIsTrigger(true);
}

void Grenade::ThrowGranade(Vec3 direction, float amount, KillerRef by) {
    // A second call is ignored, so the killer and damage of the first throw stand.
    if (thrown_) return;
    thrown_ = true;
    transform().SetParent(nullptr, true);
    killer = by;
    damage = amount;
    if (!rb) rb = gameObject().GetComponent<Rigidbody>();
    if (rb) {
        rb->SetIsKinematic(false);
        rb->SetUseGravity(true);
        // The added up vector makes a lob: direction (0, 0, 1) at speed 2 gives an impulse of (0,
        // 2, 2).
        rb->AddForce((direction + math::Up) * speed, ForceMode::Impulse);
        rb->AddTorque(direction * speed, ForceMode::Impulse);
    }
    if (auto* c = gameObject().GetComponent<Collider>()) c->SetIsTrigger(false);
}

void Grenade::OnCollisionEnter(const Collision& collision) {
    if (!thrown_ || exploded_) return;
    if (const Component* thrower = killer.component();
        thrower && collision.gameObject && &TopOf(thrower->gameObject()) == &TopOf(*collision.gameObject))
        return;
    exploded_ = true;
    const Vec3 at = transform().position();
    SetOffExplosion(engine(), boom, {at.x, 0, at.z}, damage, killer, harmless);
    PlayCombatSound(explodeSound, at);
    engine().Destroy(gameObject());
}

}  // namespace hd
