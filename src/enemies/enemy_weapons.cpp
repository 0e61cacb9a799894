/*
 * Turns an enemy's animation events into damage, by touch for claws and by bullets for firearms.
 * StartWeapon must run first, since it sets the owner that the other steps check and credit with
 * the hit. A claw then hurts only between StartAnimationAttack and EndAnimationAttack, while a
 * firearm has no such window and fires on each Shoot event its owner's animator permits. Both take
 * their damage from a Count range with the engine's random source.
 */
#include "enemies/enemy_weapons.h"

#include "combat/hit_box.h"
#include "core/core.h"
#include "core/sound_manager.h"
#include "core/vector.h"
#include "combat/effects.h"
#include "combat/projectiles.h"
#include "items/catalogue.h"
#include "platform/animation/animation.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "platform/template/template.h"

namespace hd {

// The collider starts switched off, so the claw touches nobody before its first strike. An object
// without a collider is accepted, but then it has no volume of its own to hit with.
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
    // Closes the window when the owner dies or disappears in mid-strike, since the clip's end
    // event may then not arrive.
    if (onAttacked_ && (!owner_ || owner_->die)) EndAnimationAttack();
}

void EnemyRangeWeapon::StartAnimation() {
    if (!owner_) return;
    owner_->AnimSetInt("Attack_type", typeAnimation.GetInt(engine().random()));
    owner_->AnimSetTrigget("Attack");
    owner_->AnimSetFloat("SpeedAttack", speedAttack);
}

void EnemyRangeWeapon::StartAnimationAttack() {
    // A repeated call during an open window changes nothing, so callers may open it every frame.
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
    // The weapon's own mix wins; an empty one falls back to the bank's melee sound.
    const AudioMix& mix = audioMix.shotAudio.empty() ? SoundBank::Get().shot(ShotKind::melee) : audioMix;
    if (SoundManager* sound = Core::sound.get()) sound->PlayAt(mix, transform().position());
}

void EnemyRangeWeapon::OnTriggerEnter(Collider& other) {
    // A hit does not close the window, so a player who leaves the volume and enters it again
    // during one strike is hurt again, with a new damage roll.
    if (!onAttacked_ || !owner_ || owner_->die || !other.gameObject().CompareTag("Player")) return;
    IDamage* victim = DamageReceiverOf(other.gameObject()).get();
    if (!victim) return;
    AudioAttack();
    victim->DamageMessage(damage.GetCount(engine().random()), KillerRef(owner_.get()), false);
}

void EnemyDistanceWeapon::StartWeapon(Enemy& owner) {
    owner_ = &owner;
    if (!item.empty()) {
        const InventoryScript& catalogue = Catalogue();
        if (const Item* kind = catalogue.FindByName(item)) {
            _idWeapon = kind->ID;
            // Only a catalogue entry that is a Weapon replaces the settings; another kind of item
            // supplies just its ID. With no item name, the authored _idWeapon and the present
            // settings stay.
            if (auto* firearm = dynamic_cast<const Weapon*>(kind)) weaponSetting = firearm->settingWeapon.Clone();
        } else {
            log::Error("{}: no firearm \"{}\" in the catalogue", owner.gameObject().name(), item);
        }
    }
    owner.AnimSetInt("Attack_type", weaponSetting.type.GetInt(engine().random()));
    owner.AnimSetSpeed(weaponSetting.animSpeed);
    clips = maxClips;
}

void EnemyDistanceWeapon::StartAnimation() {
    if (!owner_) return;
    owner_->AnimSetSpeed(weaponSetting.animSpeed);
    owner_->AnimSetInt("Attack_type", weaponSetting.type.GetInt(engine().random()));
}

void EnemyDistanceWeapon::Shoot() {
    // The animator's "Shoot" flag is the permission to fire: an event from a clip still playing
    // after the flag is cleared has no effect.
    if (!owner_ || !owner_->anim || !owner_->anim->GetBool("Shoot")) return;
    Engine& e = engine();
    const Vec3 muzzle = pointShot ? pointShot->transform().position() : transform().position();
    SpawnBurst(e, Burst::muzzle, muzzle);
    AudioAttack();
    Vec3 forward = owner_->transform().forward();
    // Shots are kept level. A forward pointing straight up or down leaves almost no length, and
    // normalising that would divide by about zero, so a fixed direction stands in.
    forward.y = 0;
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : math::Forward;
    const std::string_view bulletName = weaponSetting.bullet.empty() ? kBulletTemplate : std::string_view(weaponSetting.bullet);
    // Each bullet gets its own angle: with curentBullet 8 and scatter 5, eight bullets spread
    // between -5 and 5. The direction's length carries the speed.
    for (int i = 0; i < weaponSetting.curentBullet; ++i) {
        GameObject* made = CreateCombatObject(e, bulletName, muzzle);
        Bullet* bullet = made ? made->GetComponent<Bullet>() : nullptr;
        if (!bullet) continue;
        const float angle = e.random().Range(-weaponSetting.scatter, weaponSetting.scatter);
        const Vec3 direction = Vector::Rotate(forward, angle) * weaponSetting.speedBullet;
        // Enemy bullets pass through the other enemies.
        bullet->mask = layers::kAll & ~layers::Mask(Enemy::kHitBoxLayer);
        bullet->ActiveBullet(direction, int(weaponSetting.damage.GetCount(e.random())), KillerRef(owner_.get()));
    }
    // One event costs one round, however many bullets it made. With maxClips 30 the thirtieth shot
    // brings the count to 0, asks for the reload and refills at once, without waiting for the
    // animation.
    if (--clips <= 0) {
        owner_->ReloadGun();
        owner_->AnimSetFloat("ReloadSpeed", weaponSetting.reloadSpeed);
        clips = maxClips;
    }
}

void EnemyDistanceWeapon::AudioAttack() {
    const SoundBank& bank = SoundBank::Get();
    // An unset or unknown sound name falls back by bullet count: more than one sounds like a
    // shotgun, otherwise a rifle.
    const AudioMix* mix = weaponSetting.shotAudio.empty() ? nullptr : bank.Find(weaponSetting.shotAudio);
    PlayCombatSound(mix ? *mix : bank.shot(weaponSetting.curentBullet > 1 ? ShotKind::shotgun : ShotKind::rifle),
                    transform().position());
}

void RegisterEnemyWeapons(Registry& registry) {
    // The firearm's settings and current rounds are not fields here, because StartWeapon fills
    // them in.
    registry.Component<EnemyDistanceWeapon>("EnemyDistanceWeapon")
        .Field("item", &EnemyDistanceWeapon::item)
        .Field("pointShot", &EnemyDistanceWeapon::pointShot)
        .Field("_idWeapon", &EnemyDistanceWeapon::_idWeapon)
        .Field("maxClips", &EnemyDistanceWeapon::maxClips);
    registry.Component<EnemyRangeWeapon>("EnemyRangeWeapon")
        .Field("damage", &EnemyRangeWeapon::damage)
        .Field("typeAnimation", &EnemyRangeWeapon::typeAnimation)
        .Field("speedAttack", &EnemyRangeWeapon::speedAttack)
        .Field("_idWeapon", &EnemyRangeWeapon::_idWeapon);
}

}  // namespace hd
