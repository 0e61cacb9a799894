/*
 * Runs a practice target through being hit, falling limp and standing up again. Awake builds the
 * ragdoll and records its pose, DamageMessage lowers the health, and Dead starts the StandAgain
 * routine that restores both. The flag die spans the whole time on the ground; while it is set,
 * damage is ignored and the health bar cannot be opened.
 */
#include "combat/training_dummy.h"

#include "combat/combat_types.h"
#include "combat/effects.h"
#include "combat/health_bars.h"
#include "combat/hit_box.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"

#include <cmath>

namespace hd {

void TrainingDummy::Awake() {
    health = maxHealth;
    ragdoll_ = gameObject().GetComponent<RagdollHelper>();
    if (!ragdoll_) return;
    ragdoll_->FindRagdolls();
    ragdoll_->SettingRigidbody();
    // Poses are stored by the index of the part, so a null part still gets a placeholder to keep
    // both lists in step.
    for (auto& part : ragdoll_->rigidbodies)
        restPose_.emplace_back(part ? part->transform().localPosition() : Vec3(0),
                               part ? part->transform().localRotation() : Quat(1, 0, 0, 0));
}

void TrainingDummy::ShowTargetBar(bool show) {
    OtherHealthBar* bars = CurrentHealthBars();
    if (!bars) return;
    if (show && !die) {
        // The bar is also filled again when another target has taken it over since it was shown.
        if (!barShown_ || bars->enemyBar.hp.get() != this) bars->UpdateBar("Dummy", this, height, kBarRed);
        barShown_ = true;
    } else if (!show && barShown_) {
        bars->CloseBar(bars->enemyBar, this);
        barShown_ = false;
    }
}

void TrainingDummy::DamageMessage(float damage, KillerRef killer, bool) {
    if (die) return;
    // The fraction is cut off: 7.9 takes 7 points and 0.6 takes none.
    const int d = int(std::trunc(damage));
    health -= float(d);
    PlayCombatSound(CombatSounds::Get().hit);
    if (OtherHealthBar* bars = CurrentHealthBars(); bars && bars->enemyBar.hp.get() == this) bars->enemyBar.ShowDamage(d);
    if (health <= 0) {
        // Dead comes before the credit, so the dummy already counts as dead when the killer hears
        // of it.
        Dead();
        if (IDamage* k = killer.get()) k->Killed(kScore);
    }
}

void TrainingDummy::Dead() {
    die = true;
    ++deaths;
    health = 0;
    ShowTargetBar(false);
    if (ragdoll_) ragdoll_->SetActive(true);
    StartRoutine(StandAgain());
}

Routine TrainingDummy::StandAgain() {
    co_await Wait::Seconds(kStandAgainSeconds);
    if (ragdoll_) {
        // Animation and kinematic parts come back first, so physics no longer moves the parts
        // while they are put in place.
        ragdoll_->SetActive(false);
        // The parts go back to their pose on the stand.
        for (size_t i = 0; i < ragdoll_->rigidbodies.size() && i < restPose_.size(); ++i)
            if (Rigidbody* part = ragdoll_->rigidbodies[i].get()) {
                part->SetVelocity(Vec3(0));
                part->SetAngularVelocity(Vec3(0));
                part->transform().SetLocalPosition(restPose_[i].first);
                part->transform().SetLocalRotation(restPose_[i].second);
            }
    }
    die = false;
    health = maxHealth;
}

TrainingDummy* CreateTrainingDummy(Engine& engine, Vec3 position) {
    auto made = InstantiateCombat(engine, kTrainingDummyTemplate, {.position = position, .rotation = std::nullopt});
    if (!made) {
        log::Error("Training dummy: {}", made.error());
        return nullptr;
    }
    return (*made)->GetComponent<TrainingDummy>();
}

}  // namespace hd
