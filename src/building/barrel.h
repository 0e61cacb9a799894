#pragma once
// A barrel that can be shot: it takes whole hits off its health and, at none left, explodes
// once on every peer; the peer that decides for it removes it.
#include "combat/damage.h"
#include "platform/core/engine.h"

#include <functional>

namespace hd {

class Barrel : public Component, public IDamage {
public:
    float damage = 60;
    int health = 20;
    float radius = 4;
    /// In a room: sends "_Explode" to every peer (this one included). Empty offline.
    std::function<void()> sendExplode;
    /// This peer removes the barrel for everyone (offline, or the room's master).
    bool decides = true;
    /// Plays the explosion sound; may be empty.
    std::function<void(Vec3)> clipLaunch;

    void DamageMessage(float amount, KillerRef killer, bool boom) override;
    void Killed(int) override {}
    void Explode();
    /// "_Explode": the blast at the barrel, once however many peers asked.
    void _Explode();
    bool exploded() const { return exploded_; }

private:
    bool exploded_ = false;
};

}  // namespace hd
