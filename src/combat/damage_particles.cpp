#include "combat/damage_particles.h"

#include "platform/core/engine.h"
#include "platform/render/particles.h"

namespace hd {

void DamageParticles::Awake() {
    if (!ps) ps = gameObject().GetComponent<ParticleSystem>();
    if (!ps) return;
    ps->collision = true;
    Ref<DamageParticles> self = this;
    // One hit per touch notification: the effect reports each object once per step.
    listener_ = ps->AddContactListener([self](GameObject& other, const std::vector<ParticleContact>&) {
        if (!self || !other.CompareTag("Player")) return;
        if (auto* target = other.GetComponent<IDamage>())
            target->DamageMessage(self->damage.GetCount(self->engine().random()), nullptr, false);
    });
}

void DamageParticles::OnDestroy() {
    if (ps && listener_) ps->RemoveContactListener(listener_);
}

}  // namespace hd
