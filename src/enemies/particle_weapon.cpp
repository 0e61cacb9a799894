#include "enemies/particle_weapon.h"

#include "combat/hit_box.h"
#include "core/core.h"
#include "core/sound_manager.h"
#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/render/particles.h"
#include "platform/template/template.h"

namespace hd {

// --- ParticleDamage --------------------------------------------------------------------

void ParticleDamage::Awake() {
    if (!particle) particle = gameObject().GetComponent<ParticleSystem>();
    if (!particle) return;
    particle->collision = true;
    particle->playOnAwake = false;
    particle->Stop();
    Ref<ParticleDamage> self = this;
    listener_ = particle->AddContactListener([self](GameObject& other, const std::vector<ParticleContact>& contacts) {
        if (!self || !other.CompareTag("Player")) return;
        KillerRef victim = DamageReceiverOf(other);
        if (!victim || victim == self->killer.get()) return;
        for (size_t i = 0; i < contacts.size() && victim; ++i)
            victim->DamageMessage(self->damage.GetCount(self->engine().random()), self->killer, false);
    });
}

void ParticleDamage::OnDestroy() {
    if (particle && listener_) particle->RemoveContactListener(listener_);
}

void ParticleDamage::SetParticleDamage(Count range, KillerRef by) {
    damage = range;
    killer = by;
    Stop();
}

void ParticleDamage::Play() {
    if (particle) particle->Play();
}

void ParticleDamage::Stop() {
    if (particle) particle->Stop();
}

bool ParticleDamage::isPlaying() const {
    return particle && particle->isPlaying();
}

// --- EnemyParticleWeapon ---------------------------------------------------------------

void EnemyParticleWeapon::Awake() {
    // The effect hangs from the weapon and sprays along its forward.
    GameObject& spray = engine().CreateObject("Spray");
    spray.transform().SetParent(&transform(), false);
    auto& ps = spray.AddComponent<ParticleSystem>();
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
    particle_ = &spray.AddComponent<ParticleDamage>();
    particle_->particle = &ps;
    col_ = gameObject().GetComponent<Collider>();
}

void EnemyParticleWeapon::StartWeapon(Enemy& owner) {
    owner_ = &owner;
    if (!col_) col_ = gameObject().GetComponent<Collider>();
    if (particle_) {
        if (ParticleSystem* ps = particle_->particle) {
            ps->startSpeed = speed;
            ps->startLifetime = lifetime;
            ps->coneAngle = coneAngle;
            ps->emissionRate = rate;
        }
        particle_->SetParticleDamage(damage, KillerRef(&owner));
    }
    onAttacked_ = false;
}

void EnemyParticleWeapon::Update() {
    if (onAttacked_ && (!owner_ || owner_->die)) EndAnimationAttack();
}

void EnemyParticleWeapon::StartAnimation() {
    if (!owner_ || onAttacked_) return;
    owner_->AnimSetInt("Attack_type", typeAnimation.GetInt(engine().random()));
}

void EnemyParticleWeapon::StartAnimationAttack() {
    if (onAttacked_ || !owner_ || owner_->die) return;
    onAttacked_ = true;
    AudioAttack();
    if (particle_) particle_->Play();
}

void EnemyParticleWeapon::EndAnimationAttack() {
    if (particle_) particle_->Stop();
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
