#pragma once
// Bullets, launcher shells, grenades and the objects they are made from.
#include "combat/damage.h"
#include "combat/effects.h"
#include "platform/physics/physics_types.h"

#include <string>
#include <string_view>

namespace hd {

class LineRenderer;
class Rigidbody;
namespace combat {
class WeaponManager;
}

inline constexpr std::string_view kBulletTemplate = "Bullets/Bullet";
inline constexpr std::string_view kShellTemplate = "Bullets/Shell";
inline constexpr std::string_view kExplosionTemplate = "Effects/Explosion";
inline constexpr std::string_view kGrenadeTemplate = "Items/Grenade";

class Bullet : public Component {
public:
    static constexpr float kLifetime = 3;
    /// Longest tracer line behind a bullet.
    static constexpr float kTracerLength = 2.5f;

    Vec3 direction{0};
    Ref<combat::WeaponManager> manager;
    int damage = 0;
    KillerRef killer;
    AudioMix clipEnemy;
    AudioMix clipLaunch;
    bool istrue = false;
    float timeOffset = 0;
    LayerMask mask = layers::kAll;
    Rigidbody* _r = nullptr;
    bool launcher = false;
    std::string launcherParticle{kExplosionTemplate};
    /// A remote copy's bullet: shown, but it hurts nothing on this peer.
    bool harmless = false;

    /// Launches the bullet; without a local player holding a weapon manager it is discarded.
    void ActiveBullet(Vec3 direction, int damage, KillerRef killer);
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;

    /// The tracer line behind the bullet (bullets only), or null.
    const LineRenderer* tracer() const { return tracer_; }

private:
    bool Ignores(const GameObject& other) const;
    void UpdateTracer();
    void GoOff();
    void Finish(Burst burst);
    LineRenderer* tracer_ = nullptr;
    Vec3 origin_{0};
};

class Grenade : public Component {
public:
    std::string boom{kExplosionTemplate};
    float speed = 2;
    float damage = 0;
    AudioMix explodeSound;
    Rigidbody* rb = nullptr;
    KillerRef killer;
    bool harmless = false;

    void Awake() override;
    /// Throws a grenade held in a hand; it bounces and goes off at its first contact.
    void ThrowGranade(Vec3 direction, float damage, KillerRef killer);
    void OnCollisionEnter(const Collision& collision) override;
    bool thrown() const { return thrown_; }

private:
    bool thrown_ = false;
    bool exploded_ = false;
};

/// Builds one of the combat objects by template name ("Bullets/Bullet", "Bullets/Shell",
/// "Effects/Explosion", "Items/Grenade"); null (logged) when it cannot be built.
GameObject* CreateCombatObject(Engine& engine, std::string_view name, Vec3 position, Quat rotation = {1, 0, 0, 0});

/// A new explosion at `position` set off with `damage` from `killer`.
class Explode;
Explode* SetOffExplosion(Engine& engine, std::string_view name, Vec3 position, float damage, KillerRef killer,
                         bool harmless);

}  // namespace hd
