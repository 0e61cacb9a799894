/*
 * Runs the raiders' fight: one firearm is drawn from the list into the first slot of defoltWeapon,
 * and Think then chooses between attacking and following by the distance to the target.
 * SimpleRaider attacks as soon as its weapon may. LowRaider adds a clear-line test and a waiting
 * state for reloading, and HighRaider replaces the clear-line step with a choice between a strike
 * and a shot. The animator learns the outcome through "Direction" and "Shoot".
 */
#include "enemies/raiders.h"

#include "enemies/enemy_network.h"
#include "platform/core/log.h"
#include "platform/navigation/navigation.h"
#include "platform/template/template.h"

#include <array>

namespace hd {

bool SimpleRaider::InitWeapon() {
    if (initWeapon) return true;
    if (weapons.empty()) {
        log::Error("{}: a raider without firearms", gameObject().name());
        return false;
    }
    for (const Ref<GameObject>& w : weapons)
        if (w) w->SetActive(false);
    // A copy shows the firearm the simulating peer drew, when its "_InitWeapon" arrives.
    if (typeNetwork() != 0) return true;
    // The upper end is excluded: a list of three gives 0, 1 or 2.
    const int index = random().Range(0, int(weapons.size()));
    CarryWeapon(size_t(index));
    if (EnemiesOnline()) CallRemote(int(CallTarget::Others), "_InitWeapon", {index}, true);
    return true;
}

void SimpleRaider::_InitWeapon(int index) {
    if (initWeapon) return;
    // The index comes from another peer, so it is checked before it is used as a subscript. An
    // ignored call leaves initWeapon false, and a later valid one can still set the firearm.
    if (index < 0 || size_t(index) >= weapons.size()) {
        log::Error("{}: firearm {} of {} ignored", gameObject().name(), index, weapons.size());
        return;
    }
    for (const Ref<GameObject>& w : weapons)
        if (w) w->SetActive(false);
    CarryWeapon(size_t(index));
    // Arriving after the start, the firearm still needs its owner.
    if (init) defoltWeapon.InitWeapon(*this);
}

void SimpleRaider::CarryWeapon(size_t index) {
    initWeapon = true;
    const Ref<GameObject>& chosen = weapons[index];
    if (chosen) chosen->SetActive(true);
    // Only the first slot is replaced; further entries of weaponsGO stay as they were.
    if (defoltWeapon.weaponsGO.empty()) defoltWeapon.weaponsGO.push_back(chosen);
    else defoltWeapon.weaponsGO.front() = chosen;
    defoltWeapon.dropWeapon = true;
}

void SimpleRaider::Init() {
    if (init) return;
    // Comes before Enemy::Init so that the firearm is already in its slot when the base class sets
    // up.
    InitWeapon();
    Enemy::Init();
}

void SimpleRaider::Attack() {
    AnimSetFloat("Direction", 0);
    FolowingTarget(false);
    defoltWeapon.StartAnimation();
}

void SimpleRaider::Think() {
    if (!_target) return;
    SetDestination(_target->transform().position());
    const float magn = Distance();
    if (defoltWeapon.MayAttack(magn)) {
        Attack();
    } else {
        AnimSetFloat("Direction", 1);
        FolowingTarget(true);
    }
    // Checked last, so the target still gets this call's move or attack. TargetLost runs with
    // _target already null.
    if (magn > radiusExitTarget) {
        _target = nullptr;
        TargetLost();
    }
}

void SimpleRaider::Dead() {
    AnimSetFloat("Direction", 1);
    AnimSetBool("Shoot", false);
    // The attack is closed while the raider still holds the firearm, before it is dropped.
    defoltWeapon.EndAnimationAttack();
    defoltWeapon.DropWeapon(*this);
    Enemy::Dead();
}

void SimpleRaider::Blend(bool running) {
    const float goal = running ? 1.0f : 0.0f;
    // Closes a share of the remaining gap on each call: with a deltaTime of 0.1, move goes from 0
    // to 0.2 and then 0.36 toward 1. The cap of 1 keeps a frame longer than half a second from
    // overshooting.
    move += (goal - move) * std::min(1.0f, 2 * engine().time().deltaTime);
    AnimSetFloat("Direction", move);
}

void LowRaider::BackAndShootTarget() {
    Attack();
    AnimSetBool("Shoot", true);
    agent->stoppingDistance = stopDist[0];
}

void LowRaider::FollowTraget() {
    AnimSetBool("Shoot", false);
    defoltWeapon.EndAnimationAttack();
    agent->stoppingDistance = stopDist[1];
    AnimSetSpeed(1);
}

void LowRaider::Think() {
    if (!_target) return;
    const float magn = Distance();
    if (typeAttack == TypeAttack::attack) {
        SetDestination(_target->transform().position());
        if (SphereForward(defoltWeapon.distanceAttack.max))
            ClearLine(magn);
        else
            FollowTraget();
        // Must follow the branch above, which sets stoppingDistance. With the default stopDist and
        // a clear line, a raider at 7 walks on and one at 4 stands. The two calls below override
        // the halt made by Attack(), which is what lets it shoot while walking.
        const bool running = magn > agent->stoppingDistance;
        FolowingTarget(running);
        Blend(running);
    } else {
        AnimSetFloat("Direction", 0);
        defoltWeapon.EndAnimationAttack();
        AnimSetBool("Shoot", false);
    }
    if (magn > radiusExitTarget) {
        _target = nullptr;
        TargetLost();
    }
}

void LowRaider::ReloadGun() {
    AnimSetTrigget("Reload");
    // Think neither moves nor shoots in this state; Reload() must be called to leave it.
    typeAttack = TypeAttack::wait;
    FolowingTarget(false);
}

void LowRaider::Reload() {
    typeAttack = TypeAttack::attack;
    FolowingTarget(true);
}

void HighRaider::Init() {
    // SimpleRaider::Init returns early once init is set, so the same test keeps the strike from
    // being set up twice.
    if (!init) handAttack.InitWeapon(*this);
    LowRaider::Init();
}

void HighRaider::AttackTarget(float magnitude) {
    // A strike under way is left to finish, with no new shot or strike begun over it.
    if (handAttack.onAttacked()) return;
    agent->stoppingDistance = stopDist[0];
    if (handAttack.MayAttack(magnitude)) {
        AnimSetFloat("Direction", 0);
        AnimSetBool("Shoot", false);
        AnimSetSpeed(1);
        handAttack.StartAnimation();
        defoltWeapon.EndAnimationAttack();
    } else {
        Attack();
        AnimSetBool("Shoot", true);
    }
}

void RegisterRaiders(Registry& r) {
    r.Component<SimpleRaider>("SimpleRaider")
        .Base<Enemy>()
        .Field("weapons", &SimpleRaider::weapons)
        .Method("_InitWeapon", &SimpleRaider::_InitWeapon);
    r.Component<LowRaider>("LowRaider").Base<SimpleRaider>().Field("stopDist", &LowRaider::stopDist);
    r.Component<HighRaider>("HighRaider")
        .Base<LowRaider>()
        .Field("handAttack", &HighRaider::handAttack);
}

}  // namespace hd
