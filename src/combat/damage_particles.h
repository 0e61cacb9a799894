#pragma once
// A particle effect that hurts the player when its particles touch him (steam vents, fire, an
// enemy's spray).
#include "combat/damage.h"
#include "core/count.h"

#include <string_view>

namespace hd {

class ParticleSystem;

/// The training ground's steam vent: a pipe whose steam hurts whoever stands below it.
inline constexpr std::string_view kTrainingVentTemplate = "Training/SteamVent";

class DamageParticles : public Component {
public:
    ParticleSystem* ps = nullptr;
    Count damage{5, 10};
    /// Whom the hits are dealt for (none for a hazard of the level); its own particles spare it.
    KillerRef killer;
    /// One hit for every particle that touches, instead of one per touch (a spray).
    bool perParticle = false;

    void Awake() override;
    void OnDestroy() override;

private:
    int listener_ = 0;
};

}  // namespace hd
