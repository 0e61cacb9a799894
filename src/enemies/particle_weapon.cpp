/*
 * Sprays damaging particles from a weapon for as long as an attack window is open. Awake builds a
 * child object with the particle effect and its damage component, StartWeapon gives both the owner
 * and the tuning fields, and the animation calls then open and close the window. The onAttacked_
 * flag marks an open window and must go back to false before another attack can start.
 */
#include "enemies/particle_weapon.h"

#include "combat/damage_particles.h"
#include "core/core.h"
#include "core/sound_manager.h"
#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/render/particles.h"
#include "platform/template/template.h"

namespace hd {

void EnemyParticleWeapon::Awake() {
    // The effect hangs from the weapon and sprays along its forward.
    GameObject& spray = engine().CreateObject("Spray");
    spray.transform().SetParent(&transform(), false);
    auto& ps = spray.AddComponent<ParticleSystem>();
    // Starting on its own would spray before any attack; only StartAnimationAttack may play it.
    ps.playOnAwake = false;
    ps.loop = true;
    ps.startSize = 0.25f;
    ps.endSize = 0.45f;
    ps.gravity = 0.3f;
    ps.startColor = {0.55f, 0.8f, 0.2f, 0.9f};
    ps.endColor = {0.4f, 0.6f, 0.1f, 0};
    ps.collision = true;
    // Enemies' hit boxes do not stop it: it hurts players only.
    ps.collidesWith &= ~layers::Mask(Enemy::kHitBoxLayer);
    spray_ = &ps;
    hurt_ = &spray.AddComponent<DamageParticles>();
    hurt_->ps = &ps;
    hurt_->perParticle = true;
    col_ = gameObject().GetComponent<Collider>();
}

// The tuning fields reach the effect only here, so a change made later shows after the next
// StartWeapon. With speed 6 and lifetime 0.6 a particle covers about 3.6 units before it fades.
void EnemyParticleWeapon::StartWeapon(Enemy& owner) {
    owner_ = &owner;
    if (!col_) col_ = gameObject().GetComponent<Collider>();
    if (spray_) {
        spray_->startSpeed = speed;
        spray_->startLifetime = lifetime;
        spray_->coneAngle = coneAngle;
        spray_->emissionRate = rate;
        spray_->Stop();
    }
    if (hurt_) {
        hurt_->damage = damage;
        hurt_->killer = KillerRef(&owner);
    }
    onAttacked_ = false;
}

void EnemyParticleWeapon::Update() {
    // The effect loops, so if the owner goes before the closing call comes, nothing else here
    // would stop it.
    if (onAttacked_ && (!owner_ || owner_->die)) EndAnimationAttack();
}

void EnemyParticleWeapon::StartAnimation() {
    if (!owner_ || onAttacked_) return;
    owner_->AnimSetInt("Attack_type", typeAnimation.GetInt(engine().random()));
}

void EnemyParticleWeapon::StartAnimationAttack() {
    // A repeated start inside an open window would play the sound again.
    if (onAttacked_ || !owner_ || owner_->die) return;
    onAttacked_ = true;
    AudioAttack();
    if (spray_) spray_->Play();
}

void EnemyParticleWeapon::EndAnimationAttack() {
    // Needs no open window: a call between attacks only stops and clears again.
    if (spray_) spray_->Stop();
    onAttacked_ = false;
}

void EnemyParticleWeapon::AudioAttack() {
    if (audioMix.Length() == 0) return;
    if (SoundManager* sound = Core::sound.get()) sound->PlayOneShot(audioMix);
}

void RegisterParticleWeapon(Registry& registry) {
    registry.Component<EnemyParticleWeapon>("EnemyParticleWeapon")
        .Field("_idWeapon", &EnemyParticleWeapon::_idWeapon)
        .Field("damage", &EnemyParticleWeapon::damage)
        .Field("typeAnimation", &EnemyParticleWeapon::typeAnimation)
        .Field("speed", &EnemyParticleWeapon::speed)
        .Field("lifetime", &EnemyParticleWeapon::lifetime)
        .Field("coneAngle", &EnemyParticleWeapon::coneAngle)
        .Field("rate", &EnemyParticleWeapon::rate);
}

}  // namespace hd
