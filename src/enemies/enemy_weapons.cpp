#include "enemies/enemy_weapons.h"

#include "combat/hit_box.h"
#include "core/core.h"
#include "core/sound_manager.h"
#include "platform/physics/colliders.h"
#include "platform/template/template.h"

namespace hd {

void EnemyRangeWeapon::StartWeapon(Enemy& owner) {
    owner_ = &owner;
    col_ = gameObject().GetComponent<Collider>();
    if (col_) {
        col_->SetIsTrigger(true);
        col_->SetEnabled(false);
    }
    onAttacked_ = false;
}

void EnemyRangeWeapon::UpdateWeapon() {
    if (onAttacked_ && (!owner_ || owner_->die)) EndAnimationAttack();
}

void EnemyRangeWeapon::StartAnimation() {
    if (!owner_) return;
    owner_->AnimSetInt("Attack_type", typeAnimation.GetInt(engine().random()));
    owner_->AnimSetTrigget("Attack");
    owner_->AnimSetFloat("SpeedAttack", speedAttack);
}

void EnemyRangeWeapon::StartAnimationAttack() {
    if (onAttacked_) return;
    onAttacked_ = true;
    if (col_) col_->SetEnabled(true);
}

void EnemyRangeWeapon::EndAnimationAttack() {
    if (!onAttacked_) return;
    onAttacked_ = false;
    if (col_) col_->SetEnabled(false);
}

void EnemyRangeWeapon::AudioAttack() {
    if (SoundManager* sound = Core::sound.get()) sound->PlayOneShot(audioMix);
}

void EnemyRangeWeapon::OnTriggerEnter(Collider& other) {
    if (!onAttacked_ || !owner_ || owner_->die || !other.gameObject().CompareTag("Player")) return;
    IDamage* victim = DamageReceiverOf(other.gameObject()).get();
    if (!victim) return;
    AudioAttack();
    victim->DamageMessage(damage.GetCount(engine().random()), KillerRef(owner_.get()), false);
}

void RegisterEnemyWeapons(Registry& registry) {
    registry.Component<EnemyRangeWeapon>("EnemyRangeWeapon")
        .Field("damage", &EnemyRangeWeapon::damage)
        .Field("typeAnimation", &EnemyRangeWeapon::typeAnimation)
        .Field("speedAttack", &EnemyRangeWeapon::speedAttack)
        .Field("_idWeapon", &EnemyRangeWeapon::_idWeapon);
}

}  // namespace hd
