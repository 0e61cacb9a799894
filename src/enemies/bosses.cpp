/*
 * Runs three bosses as small state machines on top of the shared enemy code. Think chooses the
 * next attack, by distance and a clear line or by timers; SetTypeAttack records it and sets the
 * animator and the movement; animation events, registered at the end, call the methods that
 * strike, throw or finish. The mutant and the raider also keep a step in `attackState`, which
 * Think runs each frame while the attack lasts. Delayed calls made with After lead back to a state
 * from which the next attack can be chosen.
 */
#include "enemies/bosses.h"

#include "combat/hit_box.h"
#include "combat/projectiles.h"
#include "core/core.h"
#include "core/game_services.h"
#include "enemies/asset_bundle_enemy.h"
#include "enemies/enemy_network.h"
#include "enemies/enemy_weapons.h"
#include "enemies/hook_weapon.h"
#include "platform/animation/animation.h"
#include "platform/core/log.h"
#include "platform/navigation/navigation.h"
#include "platform/template/template.h"
#include "shelter/procedural_room.h"

namespace hd {
namespace {

/// Unlocks the achievement whose identifier the game services gave for this boss.
void Unlock(std::string GameServicesIds::*id) {
    if (const BrimSocialPlatforms* social = Core::social.get()) BrimSocialPlatforms::UnlickAchievments(social->ids.*id);
}

void Spin(Transform& t, float degrees) {
    t.Rotate(Vec3(0, degrees, 0), Space::World);
}

}  // namespace

// --- zombie boss ----------------------------------------------------------------------------

void BossZombie::SetTypeAttack(int value) {
    // Indexed by TypeAttack, so the order must follow the enum; `none` has no trigger and is
    // handled apart.
    static constexpr const char* kTriggers[] = {nullptr, "JumpAttack", "Punch", "Swiping"};
    if (value == none) {
        AnimSetBool("Walk", true);
        FolowingTarget(true);
    } else if (value > 0 && value < 4) {
        AnimSetBool("Walk", false);
        FolowingTarget(false);
        AnimSetTrigget(kTriggers[value]);
    }
    _typeAttack = value;
}

void BossZombie::Think() {
    if (moveJump && _typeAttack == jump) {
        // A share of the remaining way, so the leap slows as it nears its end: speedMove 4 and a
        // frame of 0.02 s give 0.04. The cap at 1 keeps a long frame from overshooting.
        const float t = std::min(1.0f, speedMove * 0.5f * engine().time().deltaTime);
        transform().SetPosition(glm::mix(transform().position(), lastPointTarget, t));
    }
    if (_typeAttack != none || !_target) return;
    // Walking is switched on before the ranges are tested, so when no attack fits the boss simply
    // goes on chasing.
    SetTypeAttack(none);
    SetDestination(_target->transform().position());
    const float magn = Distance();
    const bool clear = SphereForward(10);
    if (defoltWeapon.MayAttack(magn))
        SetTypeAttack(punch);
    else if (clear) {
        // With a clear line but out of swipe range nothing is chosen; the leap is tried only when
        // the line is blocked.
        if (swimpAttack.MayAttack(magn)) SetTypeAttack(swiping);
    } else if (jumpAttack.MayAttack(magn)) {
        SetTypeAttack(jump);
    }
}

// Sent by the leap's animation: 0 starts the movement that Think carries out, any other value ends
// it. The landing point is taken at the call and does not follow the target afterwards.
void BossZombie::SetMoveJump(int value) {
    // A copy, or a target lost mid-leap, has nowhere to land: the leap stays where it is.
    if (!_target) {
        moveJump = false;
        return;
    }
    moveJump = value == 0;
    const Vec3 to = _target->transform().position();
    Vec3 d = to - transform().position();
    d.y = 0;
    // One unit short of the target on the level: from x = 0 to a target at x = 5 the boss lands at
    // x = 4. When the two stand on one spot there is no direction to normalise, and the target's
    // own position is used.
    lastPointTarget = glm::length(d) > 1e-4f ? to - glm::normalize(d) : to;
}

void BossZombie::JumpAttack() {
    Land(jumpAttack);
}

void BossZombie::Swiping() {
    swimpAttack.AudioPlay();
    if (!swimpAttack.particle) return;
    auto made = swimpAttack.particle->Instantiate(engine(), transform().position(), transform().rotation());
    if (!made) return;
    if (auto* weapon = (*made)->GetComponent<IEnemyWeapon>()) {
        weapon->StartWeapon(*this);
        weapon->StartAnimationAttack();
    }
}

void BossZombie::EndAnimationAttack() {
    Enemy::EndAnimationAttack();
    // `_typeAttack` stays set during the 0.3 s, which keeps Think from choosing the next attack
    // too early.
    After(0.3f, [this] { SetTypeAttack(none); });
}

void BossZombie::Dead() {
    Unlock(&GameServicesIds::zombieBoss);
    Enemy::Dead();
}

// --- mutant boss ----------------------------------------------------------------------------

float BossMutant::now() const {
    return float(engine().time().time);
}

void BossMutant::Init() {
    // Enemy::Init sets `init`, so this must come before it; a second Init then leaves the weapons
    // alone.
    if (!init) {
        spitterAttack.InitWeapon(*this);
        spray.InitWeapon(*this);
        spray.EndAnimationAttack();
    }
    Enemy::Init();
}

void BossMutant::SetTypeAttack(int value) {
    switch (value) {
    case none:
        AnimSetBool("Walk", true);
        FolowingTarget(true);
        attackState = nullptr;
        break;
    // No step is set here: ThrowHook installs one when the animation reaches the throw.
    case hook:
        AnimSetBool("Walk", false);
        FolowingTarget(false);
        AnimSetTrigget("Hook");
        break;
    case spitter:
        AnimSetBool("Walk", false);
        FolowingTarget(false);
        // Spins on the spot, 36 steps to a full turn, until `timer`. Started at time 100 with
        // timeSpitter 5, it ends on the first step at or after 105.
        attackState = [this] {
            LookAtTarget = false;
            Spin(transform(), 10);
            if (now() < timer) return;
            // This destroys the stored function while it runs; the body can go on because Think
            // called a copy.
            attackState = nullptr;
            spitterAttack.EndAnimationAttack();
            Recovery();
        };
        spitterAttack.StartAnimationAttack();
        timer = now() + timeSpitter;
        break;
    case swiping:
        AnimSetBool("Walk", false);
        FolowingTarget(false);
        AnimSetTrigget("Swiping");
        attackState = nullptr;
        break;
    default:
        break;
    }
    _typeAttack = value;
}

void BossMutant::Think() {
    spray.StartAnimationAttack();
    if (_typeAttack != none) {
        if (attackState) {
            auto step = attackState;  // the step may replace itself
            step();
        }
        return;
    }
    if (!_target) return;
    SetTypeAttack(none);
    SetDestination(_target->transform().position());
    const float magn = Distance();
    // A blocked line leaves only the spinning spit. With a clear one the swipe is tried before the
    // hook, and the hook only while it is not already out.
    if (!SphereForward(10)) {
        if (spitterAttack.MayAttack(magn)) SetTypeAttack(spitter);
    } else if (defoltWeapon.MayAttack(magn)) {
        SetTypeAttack(swiping);
    } else if (HookWeapon* h = hookWeapon ? hookWeapon->GetComponent<HookWeapon>() : nullptr;
               h && !h->thrown() && h->MayAttack(magn)) {
        SetTypeAttack(hook);
    }
}

void BossMutant::ThrowHook() {
    HookWeapon* h = hookWeapon ? hookWeapon->GetComponent<HookWeapon>() : nullptr;
    if (!h || !_target) return;  // a copy, or a target lost mid-throw
    const Vec3 to = _target->transform().position();
    Vec3 d = to - transform().position();
    d.y = 0;
    const Vec3 beyond = glm::length(d) > 1e-4f ? glm::normalize(d) : transform().forward();
    // Aimed 1.5 up and one unit past the target, so the hook flies through it: from the origin to
    // a target at (4, 0, 0) the aim is (5, 1.5, 0).
    h->StartHook(to + Vec3(0, 1.5f, 0) + beyond, KillerRef(this));
    attackState = [this, hookRef = Ref<HookWeapon>(h)] {
        LookAtTarget = false;
        // The boss waits while the hook is out; a hook object that no longer exists ends the wait
        // too.
        if (hookRef && hookRef->thrown()) return;
        attackState = nullptr;
        Recovery();
    };
}

void BossMutant::EndAnimationAttack() {
    Enemy::EndAnimationAttack();
    Recovery();
}

void BossMutant::Recovery() {
    // Attack steps and ended animations both lead here. Stopping the pending routine first makes a
    // second call restart the 0.2 s instead of queuing another return to `none`.
    StopAllRoutines();
    After(0.2f, [this] {
        LookAtTarget = true;
        SetTypeAttack(none);
    });
}

void BossMutant::Dead() {
    Unlock(&GameServicesIds::mutantBoss);
    spitterAttack.EndAnimationAttack();
    spray.EndAnimationAttack();
    attackState = nullptr;
    // The base class calls EndAnimationAttack, which schedules a Recovery; its step is dropped
    // because `die` is set by then.
    Enemy::Dead();
}

// --- raider boss ----------------------------------------------------------------------------

float BossRaider::now() const {
    return float(engine().time().time);
}

void BossRaider::Init() {
    if (!init) handAttack.InitWeapon(*this);
    SimpleRaider::Init();
}

void BossRaider::SetTypeAttack(int value) {
    _typeAttack = value;
    switch (value) {
    case none:
        AnimSetBool("Walk", true);
        LookAtTarget = true;
        break;
    case shooting:
        defoltWeapon.SetActive(true);
        attackState = [this] { Shooting(); };
        timer = now() + timeShooting;
        LookAtTarget = true;
        break;
    case throwing:
        StartThrowGranads();
        attackState = [this] { Throwing(); };
        LookAtTarget = false;
        break;
    case callFrieds: {
        StopRoutine(phaseDelay_);  // calling interrupts whatever phase was about to start
        defoltWeapon.SetActive(false);
        AnimSetBool("Shoot", false);
        AnimSetTrigget("Cry");
        std::vector<Vec3> exits = curentRoom ? curentRoom->GetPointsExit() : std::vector<Vec3>{};
        StartRoutine(IInstantiate(std::move(exits), _target));
        // An empty step: Think has nothing to do until the animation's EndCalling event schedules
        // shooting again.
        attackState = [] {};
        if (curentRoom) curentRoom->OpenFakeDoors();
        LookAtTarget = true;
        break;
    }
    default:
        break;
    }
}

void BossRaider::Think() {
    if (_typeAttack == none) {
        SetTypeAttack(shooting);
        timerCalling = now() + timeCalling;
    }
    // Tested before the step, so a call breaks into shooting or throwing. With timeCalling 30 and
    // a first Think at time 100 the call comes at 130; if its animation ends at 133, EndCalling
    // moves the next one to 163.
    if (now() >= timerCalling) {
        SetTypeAttack(callFrieds);
        timerCalling = now() + timeCalling;
    }
    if (attackState) {
        auto step = attackState;
        step();
    }
}

void BossRaider::Shooting() {
    if (!_target) return;
    const float magn = Distance();
    SetDestination(_target->transform().position());
    // A clear line makes the boss keep 10 units off, a blocked one lets it close in to 2. At 6
    // units it therefore stands and shoots when the target is in view, and walks when it is not.
    if (SphereForward(defoltWeapon.distanceAttack.max)) {
        agent->stoppingDistance = stopDist[0];
        // The hand attack goes before the gun, and while it is under way neither is started.
        if (handAttack.MayAttack(magn) && !handAttack.onAttacked()) {
            AnimSetFloat("Direction", 0);
            AnimSetBool("Shoot", false);
            AnimSetSpeed(1);
            handAttack.StartAnimation();
        } else if (!handAttack.onAttacked()) {
            Attack();
            AnimSetBool("Shoot", true);
        }
    } else {
        AnimSetFloat("Direction", 1);
        AnimSetBool("Shoot", false);
        agent->stoppingDistance = stopDist[1];
        AnimSetSpeed(1);
    }
    const bool running = magn > agent->stoppingDistance;
    FolowingTarget(running);
    Blend(running);
    if (now() >= timer) SetTypeAttack(throwing);
}

void BossRaider::StartThrowGranads() {
    timer = now() + timeThrow;
    AnimSetBool("Throw", true);
    AnimSetTrigget("Attack");
    defoltWeapon.SetActive(false);
    AnimSetFloat("Direction", 0);
    AnimSetBool("Shoot", false);
    FolowingTarget(false);
    AnimSetFloat("SpeedThrow", speedRotTrhrow);
}

void BossRaider::Throwing() {
    Spin(transform(), speedRotTrhrow);
    if (now() >= timer) EndThrowGranads();
}

void BossRaider::InstantiateGranade() {
    // One grenade in hand at a time: a repeated event before the throw makes no second one.
    if (granadeGO) return;
    GameObject* hand = handAttack.weaponsGO.empty() ? nullptr : handAttack.weaponsGO.front().get();
    const Vec3 at = hand ? hand->transform().position() : transform().position() + Vec3(0, 1.5f, 0);
    GameObject* made = CreateCombatObject(engine(), "Items/Grenade", at, transform().rotation());
    if (!made) return;
    if (hand) made->transform().SetParent(&hand->transform(), true);
    granadeGO = made->GetComponent<Grenade>();
}

void BossRaider::Throw() {
    Grenade* g = granadeGO.get();
    if (!g) return;
    // Released before the throw, so the next InstantiateGranade can make a new one; the grenade
    // also leaves the hand first, or it would keep moving with it.
    granadeGO = nullptr;
    g->transform().SetParent(nullptr, true);
    g->ThrowGranade(transform().forward() * 0.35f, 10, KillerRef(this));
}

// Reached from the timer in Throwing and from an animation event.
void BossRaider::EndThrowGranads() {
    if (granadeGO) Throw();
    AnimSetBool("Throw", false);
    timer = now() + timeShooting;
    // Replaces Throwing, which would otherwise go on spinning the boss through the second before
    // shooting.
    attackState = [] {};
    phaseDelay_ = After(1, [this] { SetTypeAttack(shooting); });
}

void BossRaider::EndCalling() {
    timer = now() + timeShooting;
    timerCalling = now() + timeCalling;
    phaseDelay_ = After(1, [this] { SetTypeAttack(shooting); });
}

// The arguments are taken by value because the routine outlives the SetTypeAttack call that starts
// it.
Routine BossRaider::IInstantiate(std::vector<Vec3> points, Ref<GameObject> target) {
    if (waveFriends.friends.empty()) {
        log::Error("{}: no waves to call", gameObject().name());
        co_return;
    }
    if (waveFriends.curentWave >= int(waveFriends.friends.size())) waveFriends.curentWave = 0;
    const Friend wave = waveFriends.friends[size_t(waveFriends.curentWave)];
    // Advanced with wrap-around before the exits are checked: three waves go 0, 1, 2, 0.
    waveFriends.curentWave = (waveFriends.curentWave + 1) % int(waveFriends.friends.size());
    if (points.empty()) {
        log::Error("{}: no exits to call reinforcements through", gameObject().name());
        co_return;
    }
    for (int k = 0; k < wave.Length(); ++k) {
        co_await Wait::Seconds(1);
        if (die) co_return;
        const Vec3 at = points[size_t(random().Range(0, int(points.size())))];
        GameObject* made = nullptr;
        if (EnemiesOnline() && EnemyNetwork::Current()->isMaster())
            made = EnemyNetwork::Current()->InstantiateSceneObject("Enemy/" + wave[k], at, Quat(1, 0, 0, 0));
        else
            made = enemies::CreateEnemy(engine(), wave[k], at, Quat(1, 0, 0, 0),
                                        curentRoom ? curentRoom->Enemies.get() : nullptr);
        if (!made) continue;
        called.emplace_back(made);
        if (curentRoom) curentRoom->AddRoomObject(*made);
        // The newcomer gets the target the boss had when it called, so it need not find one
        // itself.
        if (auto* e = made->GetComponent<Enemy>()) e->_target = target;
    }
}

void BossRaider::Dead() {
    Unlock(&GameServicesIds::raiderBoss);
    attackState = nullptr;
    if (granadeGO) engine().Destroy(granadeGO->gameObject());
    SimpleRaider::Dead();
}

// --- registration ---------------------------------------------------------------------------

void RegisterBosses(Registry& r) {
    r.Struct<Friend>("Friend").Field("friends", &Friend::friends);
    r.Struct<CallFriends>("CallFriends").Field("friends", &CallFriends::friends);
    r.Component<BossZombie>("BossZombie")
        .Base<Enemy>()
        .Field("jumpAttack", &BossZombie::jumpAttack)
        .Field("swimpAttack", &BossZombie::swimpAttack);
    r.Component<BossMutant>("BossMutant")
        .Base<Enemy>()
        .Field("spitterAttack", &BossMutant::spitterAttack)
        .Field("timeSpitter", &BossMutant::timeSpitter)
        .Field("hookWeapon", &BossMutant::hookWeapon)
        .Field("spray", &BossMutant::spray);
    r.Component<BossRaider>("BossRaider")
        .Base<SimpleRaider>()
        .Field("handAttack", &BossRaider::handAttack)
        .Field("timeShooting", &BossRaider::timeShooting)
        .Field("timeThrow", &BossRaider::timeThrow)
        .Field("timeCalling", &BossRaider::timeCalling)
        .Field("waveFriends", &BossRaider::waveFriends)
        .Field("speedRotTrhrow", &BossRaider::speedRotTrhrow);
    AnimationEventMethods::Register<BossZombie>("JumpAttack", &BossZombie::JumpAttack);
    AnimationEventMethods::Register<BossZombie>("Swiping", &BossZombie::Swiping);
    AnimationEventMethods::Register<BossZombie>("SetMoveJump", &BossZombie::SetMoveJump);
    AnimationEventMethods::Register<BossMutant>("ThrowHook", &BossMutant::ThrowHook);
    AnimationEventMethods::Register<BossRaider>("InstantiateGranade", &BossRaider::InstantiateGranade);
    AnimationEventMethods::Register<BossRaider>("Throw", &BossRaider::Throw);
    AnimationEventMethods::Register<BossRaider>("EndThrowGranads", &BossRaider::EndThrowGranads);
    AnimationEventMethods::Register<BossRaider>("EndCalling", &BossRaider::EndCalling);
}

}  // namespace hd
