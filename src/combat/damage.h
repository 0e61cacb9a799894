#pragma once
// The damage and health contracts every hit in the game flows through.
//
// A striking thing calls DamageMessage on the IDamage it touched; the receiver decides what the
// hit does (weapons never read health). When the hit kills, the receiver calls Killed(score) on
// the killer it was given. Killers are weak handles: a bullet may land after its shooter left.
#include "platform/core/object.h"

namespace hd {

class Collider;
class IDamage;

/// Layers with a meaning in fighting.
namespace combat_layers {
inline constexpr int kEnemyHitBox = 9;
/// Bullets pass through each other.
inline constexpr int kBullet = 15;
/// The player's enemy finder: it meets enemy hit boxes only.
inline constexpr int kEnemyFinder = 16;
inline constexpr int kOtherPlayer = 17;
inline constexpr int kLimpBody = 18;
}  // namespace combat_layers

/// Weak handle to a component seen through one of its interfaces: reads null once the
/// component is destroyed.
template <typename I>
class WeakInterface {
public:
    WeakInterface() = default;
    WeakInterface(std::nullptr_t) {}
    template <typename T>
        requires std::is_convertible_v<T*, Component*> && std::is_convertible_v<T*, I*>
    WeakInterface(T* target) : component_(static_cast<Component*>(target)), target_(target) {}
    /// The interface of `component` when it has it, else null.
    static WeakInterface Of(Component* component) {
        WeakInterface w;
        if (auto* t = dynamic_cast<I*>(component)) {
            w.component_ = component;
            w.target_ = t;
        }
        return w;
    }

    I* get() const { return component_ ? target_ : nullptr; }
    I* operator->() const { return get(); }
    Component* component() const { return component_.get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const WeakInterface& other) const { return get() == other.get(); }
    bool operator==(const I* other) const { return get() == other; }

private:
    Ref<Component> component_;
    I* target_ = nullptr;
};

using KillerRef = WeakInterface<IDamage>;

/// Whose hit it is, for receivers that apply hits from some sources only.
enum class HitSource {
    world,         ///< an enemy, a barrel, a trap: decided by the peer that simulates it
    localPlayer,   ///< this peer's own player
    remotePlayer,  ///< another peer's player: its hits are that peer's to decide
};

class IDamage {
public:
    virtual ~IDamage() = default;
    /// A hit of `damage` points from `killer` (may be none); `boom` marks explosion damage.
    virtual void DamageMessage(float damage, KillerRef killer, bool boom) = 0;
    /// Something this one hit has died of the hit; `score` is the experience it was worth.
    virtual void Killed(int score) = 0;
    /// Who this attacker is, as a receiver of its hits sees it.
    virtual HitSource Source() const { return HitSource::world; }
    /// A player character (players do not hurt each other).
    virtual bool IsPlayerCharacter() const { return false; }
};

/// Whether a receiver on this peer applies a hit from `killer`. Remote players' hits never
/// count here; hits from the world count on the peer that simulates the receiver, so an
/// explosion that goes off on every peer counts once.
inline bool AppliesHit(const KillerRef& killer, bool simulatedHere) {
    IDamage* k = killer.get();
    if (!k) return simulatedHere;
    switch (k->Source()) {
    case HitSource::localPlayer: return true;
    case HitSource::remotePlayer: return false;
    case HitSource::world: return simulatedHere;
    }
    return false;
}

/// Something whose health a bar can show. The bars read and write these values.
class IHealth {
public:
    virtual ~IHealth() = default;
    float health = 100;
    float maxHealth = 100;
    /// The bar is shown as soon as the player enters the holder's room.
    bool individualHP = false;
    /// Where the bar is anchored.
    virtual Transform& _transform() = 0;
};

using HealthRef = WeakInterface<IHealth>;

/// The one test targeting makes of an object: a living enemy the player may aim at.
/// Enemies answer it; the training dummy too. Rooms never count the dummy.
class ILivingTarget {
public:
    virtual ~ILivingTarget() = default;
    virtual bool IsLivingTarget() const = 0;
    /// Shows or hides this target's bar on the HUD (the shared enemy bar).
    virtual void ShowTargetBar(bool show) = 0;
};

/// The living target on `object` (its own component), or null.
ILivingTarget* LivingTargetOf(GameObject* object);

/// What takes a hit on `object`: its hit box when it is a body part (the common case, found
/// without searching every interface of every component), else any damage receiver, or null.
IDamage* HitReceiverOf(GameObject& object);
/// The receiver of a hit on `collider`: the hit box registered on it, else as for its object.
IDamage* HitReceiverOf(Collider& collider);

}  // namespace hd
