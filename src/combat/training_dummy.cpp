#include "combat/training_dummy.h"

#include "combat/effects.h"
#include "combat/health_bars.h"
#include "combat/hit_box.h"
#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/primitives.h"

#include <cmath>

namespace hd {

void TrainingDummy::Awake() {
    ragdoll_ = gameObject().GetComponent<RagdollHelper>();
    if (ragdoll_)
        for (auto& part : ragdoll_->rigidbodies)
            restPose_.emplace_back(part ? part->transform().localPosition() : Vec3(0),
                                   part ? part->transform().localRotation() : Quat(1, 0, 0, 0));
}

void TrainingDummy::ShowTargetBar(bool show) {
    OtherHealthBar* bars = CurrentHealthBars();
    if (!bars) return;
    if (show && !die) {
        if (!barShown_ || bars->enemyBar.hp.get() != this) bars->UpdateBar("Dummy", this, height, kBarRed);
        barShown_ = true;
    } else if (!show && barShown_) {
        bars->CloseBar(bars->enemyBar, this);
        barShown_ = false;
    }
}

void TrainingDummy::DamageMessage(float damage, KillerRef killer, bool) {
    if (die) return;
    const int d = int(std::trunc(damage));
    health -= float(d);
    PlayCombatSound(CombatSounds::Get().hit);
    if (OtherHealthBar* bars = CurrentHealthBars(); bars && bars->enemyBar.hp.get() == this) bars->enemyBar.ShowDamage(d);
    if (health <= 0) {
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

TrainingDummy& CreateTrainingDummy(Engine& engine, Vec3 position) {
    struct Piece {
        const char* name;
        PrimitiveType shape;
        Vec3 at;
        Vec3 size;
        bool main;
    };
    static const Piece pieces[] = {
        {"Hips", PrimitiveType::Cube, {0, 0.95f, 0}, {0.4f, 0.25f, 0.25f}, true},
        {"Chest", PrimitiveType::Cube, {0, 1.3f, 0}, {0.45f, 0.45f, 0.25f}, false},
        {"Head", PrimitiveType::Sphere, {0, 1.7f, 0}, {0.3f, 0.3f, 0.3f}, false},
        {"ArmL", PrimitiveType::Cube, {-0.33f, 1.3f, 0}, {0.13f, 0.45f, 0.13f}, false},
        {"ArmR", PrimitiveType::Cube, {0.33f, 1.3f, 0}, {0.13f, 0.45f, 0.13f}, false},
        {"ForearmL", PrimitiveType::Cube, {-0.33f, 0.9f, 0}, {0.11f, 0.35f, 0.11f}, false},
        {"ForearmR", PrimitiveType::Cube, {0.33f, 0.9f, 0}, {0.11f, 0.35f, 0.11f}, false},
        {"LegL", PrimitiveType::Cube, {-0.12f, 0.6f, 0}, {0.16f, 0.45f, 0.16f}, false},
        {"LegR", PrimitiveType::Cube, {0.12f, 0.6f, 0}, {0.16f, 0.45f, 0.16f}, false},
        {"ShinL", PrimitiveType::Cube, {-0.12f, 0.2f, 0}, {0.14f, 0.4f, 0.14f}, false},
        {"ShinR", PrimitiveType::Cube, {0.12f, 0.2f, 0}, {0.14f, 0.4f, 0.14f}, false},
    };
    auto straw = std::make_shared<Material>();
    straw->name = "Dummy";
    straw->color = {0.75f, 0.6f, 0.35f, 1};
    GameObject& root = engine.CreateObject("TrainingDummy");
    root.SetActive(false);
    root.transform().SetPosition(position);
    Rigidbody* hips = nullptr;
    for (const Piece& p : pieces) {
        GameObject& part = engine.CreateObject(p.name);
        part.transform().SetParent(&root.transform(), false);
        part.transform().SetLocalPosition(p.at);
        auto& body = part.AddComponent<Rigidbody>();
        body.SetIsKinematic(true);
        auto& box = part.AddComponent<BoxCollider>();
        box.SetSize(p.size);
        box.navigationInput = false;
        GameObject& look = CreatePrimitive(engine, p.shape, straw, "Model");
        look.transform().SetParent(&part.transform(), false);
        look.transform().SetLocalScale(p.size);
        auto& hit = part.AddComponent<HitBox>();
        hit.main = p.main;
        if (!hips) hips = &body;
        else part.AddComponent<CharacterJoint>().SetConnectedBody(hips);
    }
    auto& dummy = root.AddComponent<TrainingDummy>();
    auto& ragdoll = root.AddComponent<RagdollHelper>();
    ragdoll.FindRagdolls();
    ragdoll.SettingRigidbody();
    root.SetActive(true);
    return dummy;
}

}  // namespace hd
