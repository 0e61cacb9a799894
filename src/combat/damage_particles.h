#pragma once
// A particle effect that hurts the player when its particles touch him (steam vents, fire).
#include "combat/damage.h"
#include "core/count.h"

namespace hd {

class ParticleSystem;

class DamageParticles : public Component {
public:
    ParticleSystem* ps = nullptr;
    Count damage{5, 10};

    void Awake() override;
    void OnDestroy() override;

private:
    int listener_ = 0;
};

}  // namespace hd
