#pragma once
// A training dummy: a ragdolled target with hit boxes that takes whole-point damage, shows the
// enemy bar while targeted, credits its killer and stands again after a while.
#include "combat/damage.h"
#include "platform/core/routine.h"

#include <string_view>
#include <utility>
#include <vector>

namespace hd {

class RagdollHelper;

class TrainingDummy : public Component, public IDamage, public IHealth, public ILivingTarget {
public:
    static constexpr int kScore = 20;
    static constexpr float kStandAgainSeconds = 5;

    bool die = false;
    int deaths = 0;
    float height = 1.8f;

    /// Gathers the body parts under it into the ragdoll (each a hit box) and notes their pose.
    void Awake() override;
    void DamageMessage(float damage, KillerRef killer, bool boom) override;
    void Killed(int) override {}
    Transform& _transform() override { return transform(); }
    bool IsLivingTarget() const override { return !die; }
    void ShowTargetBar(bool show) override;

private:
    void Dead();
    Routine StandAgain();
    RagdollHelper* ragdoll_ = nullptr;
    std::vector<std::pair<Vec3, Quat>> restPose_;  // each part's local pose on the stand
    bool barShown_ = false;
};

inline constexpr std::string_view kTrainingDummyTemplate = "Training/Dummy";

/// Builds a dummy from its template at `position`: a body of hit-box parts on the enemy layer.
/// Null (the error logged) when the template cannot be built.
TrainingDummy* CreateTrainingDummy(Engine& engine, Vec3 position);

}  // namespace hd
