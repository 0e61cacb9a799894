/*
 * Turns the contacts reported by a ParticleSystem into damage on objects tagged Player. Awake
 * subscribes a listener and keeps its id, the listener looks up the touched object's damage
 * receiver, and OnDestroy uses the id to unsubscribe.
 */
#include "combat/damage_particles.h"

#include "combat/hit_box.h"

#include "platform/core/engine.h"
#include "platform/render/particles.h"

namespace hd {

void DamageParticles::Awake() {
    if (!ps) ps = gameObject().GetComponent<ParticleSystem>();
    if (!ps) return;
    ps->collision = true;
    Ref<DamageParticles> self = this;
    // The effect reports each object it touches once per step, with the particles that did.
    listener_ = ps->AddContactListener([self](GameObject& other, const std::vector<ParticleContact>& contacts) {
        if (!self || !other.CompareTag("Player")) return;
        KillerRef victim = DamageReceiverOf(other);
        if (!victim || victim == self->killer.get()) return;
        const size_t hits = self->perParticle ? contacts.size() : 1;
        // With perParticle, seven contacts give seven separate damage rolls; victim is tested
        // again before each.
        for (size_t i = 0; i < hits && victim; ++i)
            victim->DamageMessage(self->damage.GetCount(self->engine().random()), self->killer, false);
    });
}

void DamageParticles::OnDestroy() {
    if (ps && listener_) ps->RemoveContactListener(listener_);
}

}  // namespace hd
