/*
 * Turns hits on a barrel into one blast per peer. Damage lowers the health until none is left; the
 * explosion then goes through the room's send hook if set, else runs directly.
 */
#include "building/barrel.h"

#include "combat/explode.h"
#include "platform/physics/colliders.h"

#include <cmath>

namespace hd {

void Barrel::DamageMessage(float amount, KillerRef, bool) {
    if (health < 1 || !std::isfinite(amount)) return;
    // Clamped because converting an out-of-range float to int is undefined; fractions drop, so
    // 12.7 takes 12 off 20 and leaves 8.
    health -= int(std::clamp(amount, -1e6f, 1e6f));
    if (health <= 0) Explode();
}

void Barrel::Explode() {
    if (sendExplode) sendExplode();
    else _Explode();
}

void Barrel::_Explode() {
    if (exploded_) return;
    exploded_ = true;
    health = 0;
    const Vec3 at = transform().position();
    GameObject& boom = engine().CreateObject("Explode");
    boom.transform().SetPosition(at);
    boom.AddComponent<SphereCollider>().SetRadius(radius);
    boom.AddComponent<hd::Explode>().OnExplode(damage, KillerRef());
    if (clipLaunch) clipLaunch(at);
    if (decides) engine().Destroy(gameObject());
}

}  // namespace hd
