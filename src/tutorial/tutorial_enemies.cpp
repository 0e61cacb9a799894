/*
 * Runs a tutorial enemy's life each frame: highlight while aimed at, drop a dead target, look for
 * a new one, then turn and think. Damage lowers health and ends in Dead, which tells the enemy's
 * room, and the room may then open its doors and fire the next step. The zombie and the boss
 * differ in the attack they choose inside their distance band and in what their death records.
 */
#include "tutorial/tutorial_enemies.h"

#include "combat/health_bars.h"
#include "core/core.h"
#include "core/player_information_static.h"
#include "core/sound_manager.h"
#include "items/container.h"
#include "platform/navigation/navigation.h"
#include "platform/render/outline.h"
#include "platform/template/template.h"
#include "player/player.h"
#include "tutorial/tutorial_objects.h"

#include <cmath>

namespace hd {
namespace {

Player* LocalCharacter() { return dynamic_cast<Player*>(Core::player.get()); }

}  // namespace

void TutorialEnemy::Update() {
    if (die) return;
    if (auto* outline = gameObject().GetComponent<Outline>()) {
        const Player* local = LocalCharacter();
        const bool aimed = local && local->targetNPS.get() == &gameObject();
        outline->SetEnabled(aimed);
        if (aimed) outline->color = aimColor;
    }
    // A target without a Player, or with a dead one, is dropped here, so the search below runs in
    // the same frame.
    if (Player* p = targetPlayer(); _target && (!p || p->die || p->health <= 0)) _target = nullptr;
    if (!_target) {
        if (agent && agent->enabled()) agent->Stop();
        AnimSetBool("Walk", false);
        FindTarget(radiusFindTarget);
    }
    if (health <= 0) {
        Dead();
        return;
    }
    if (!_target) return;
    if (LookAtTarget) Rotation(_target->transform().position() - transform().position(), speedRot);
    Think();
}

// An unsuccessful search leaves _target as it was. The room's isOpened means its fight is on, not
// that its doors are open.
void TutorialEnemy::FindTarget(float minDist) {
    if (!room || !room->isOpened) return;
    Player* player = LocalCharacter();
    if (player && !player->die && player->health > 0 &&
        glm::distance(player->transform().position(), transform().position()) <= minDist)
        _target = &player->gameObject();
}

void TutorialEnemy::DamageMessage(float damage, KillerRef killer, bool /*boom*/) {
    // Negative damage would heal, and a NaN or infinity has no int value, so both are refused
    // before the conversions below.
    if (die || !std::isfinite(damage) || damage < 0) return;
    if (SoundManager* sound = Core::sound.get()) sound->PlayOneShot(hurt);
    if (hpBar && CurrentHealthBars()) hpBar->ShowDamage(int(damage));
    if (!_target) FindTarget(radiusFindTarget);
    // The fraction is cut off to match the number shown on the bar: 2.9 takes 2 and 0.9 takes
    // nothing.
    health -= float(int(damage));
    if (health > 0) return;
    Dead();
    if (IDamage* k = killer.get()) k->Killed(score);
}

void TutorialEnemy::Dead() {
    if (die) return;
    const bool hadTarget = targetPlayer() != nullptr;
    Enemy::Dead();
    // Killed before its room opened (a grenade through the door): the body is searched by
    // the local player.
    if (Player* local = LocalCharacter(); !hadTarget && local && inventory) local->AddObjects(*inventory);
    // Comes last because removing the final enemy can end the fight and fire the next step at
    // once, after the loot has been handed over.
    if (room) room->RemoveEnemy(*this);
}

void TutorialZombie::SetTypeAttack(int value) {
    AnimSetBool("Walk", true);
    FolowingTarget(true);
    if (value == punch) defoltWeapon.StartAnimation();
    _typeAttack = value;
}

void TutorialZombie::ChooseAttack(float magn) {
    // With the default band of 0 to 1.6, a player at 1.2 is punched and one at 2.0 is not.
    if (MayAttack(magn)) SetTypeAttack(punch);
}

const char* TurotialBoss::AttackTrigger(int value) const {
    return value == jump ? "JumpAttack" : value == punch ? "Punch" : nullptr;
}

void TurotialBoss::ChooseAttack(float magn) {
    if (MayAttack(magn)) SetTypeAttack(RayForward(5) ? punch : jump);
}

void TurotialBoss::Dead() {
    // Checked here as well as in the base, since the flags below are written first: a repeated
    // call would raise endTutorial again after the closing panel's Ok cleared it.
    if (die) return;
    GameHud::endTutorial = true;
    if (PlayerInformationStatic* pis = Core::pis.get()) pis->tutorialCompleted = true;
    TutorialEnemy::Dead();
}

void RegisterTutorialEnemies(Registry& r) {
    r.Struct<TutorialEnemy>("TutorialEnemy").Field("distation", &TutorialEnemy::distation);
    r.Component<TutorialZombie>("TutorialZombie").Base<Enemy>().Base<TutorialEnemy>();
    // The cast is needed because jumpAttack is inherited: a pointer to it has the base class's
    // type, which Field would otherwise deduce.
    r.Component<TurotialBoss>("TurotialBoss")
        .Base<Enemy>()
        .Base<TutorialEnemy>()
        .Field("jumpAttack", static_cast<ParticleSettingAttack TurotialBoss::*>(&TurotialBoss::jumpAttack));
    r.Component<TutorialWeapon>("TutorialWeapon").Base<EnemyRangeWeapon>();
}

}  // namespace hd
