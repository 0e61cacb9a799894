#pragma once
// The mutant boss's chain hook: thrown at a point, it catches the first player it touches,
// pulls that player back with it and always lets go when it is home again (or switched off).
#include "combat/damage.h"
#include "core/count.h"
#include "platform/core/engine.h"
#include "platform/core/routine.h"

namespace hd {

class Player;
class Registry;

class HookWeapon : public Component {
public:
    static constexpr float kArrived = 0.5f;

    Ref<GameObject> hand;
    Vec3 startPos{0};
    Vec3 endPos{0};
    Count distanceAttack{3, 12};
    float speedMove = 5;
    Count damage{5, 10};
    KillerRef owner;
    bool hooked = false;
    Ref<Player> player;

    void Awake() override;
    void OnDestroy() override { Release(); }
    /// A hook switched off in flight is home at once and lets go of its catch.
    void OnDisable() override {
        if (onAttack_) Home();
    }
    void StartHook(Vec3 point, KillerRef owner);
    bool MayAttack(float magn) const { return magn >= distanceAttack.min && magn <= distanceAttack.max; }
    bool thrown() const { return onAttack_; }
    void Rotation(Vec3 direction, float speed);
    void OnTriggerEnter(Collider& other) override;

private:
    Routine Flight();
    void Home();
    void Release();
    bool onAttack_ = false;
    RoutineHandle flight_;
};

void RegisterHookWeapon(Registry& registry);

}  // namespace hd
