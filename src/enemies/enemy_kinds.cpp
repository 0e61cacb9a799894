/*
 * Decides frame by frame whether a zombie or mutant chases its target or stops for one attack,
 * picked by distance and a probe straight ahead. Think drives the decision and leaves the choice
 * to the kind's ChooseAttack, which records it through SetTypeAttack. A non-zero _typeAttack then
 * blocks further decisions until the end of the attack animation leads, through NextMove, back to
 * 0. The strikes themselves come from animation events between those two points.
 */
#include "enemies/enemy_kinds.h"

#include "combat/hit_box.h"
#include "platform/template/template.h"

namespace hd {

// --- shared -------------------------------------------------------------------------------

void ZombieKind::SetTypeAttack(int value) {
    if (value == 0) {
        AnimSetBool("Walk", true);
        FolowingTarget(true);
    } else if (const char* trigger = AttackTrigger(value)) {
        AnimSetBool("Walk", false);
        FolowingTarget(false);
        AnimSetTrigget(trigger);
    }
    _typeAttack = value;
}

void ZombieKind::Think() {
    BeforeThink();
    if (_typeAttack != 0 || !_target) return;
    // Going back to 0 first makes the chase the default, so a frame in which ChooseAttack picks
    // nothing leaves the enemy in pursuit.
    SetTypeAttack(0);
    SetDestination(_target->transform().position());
    const float magn = Distance();
    ChooseAttack(magn);
    AfterChoice(magn);
    if (dropsTargetByDistance() && magn > radiusExitTarget) {
        _target = nullptr;
        TargetLost();
    }
}

void ZombieKind::EndAnimationAttack() {
    Enemy::EndAnimationAttack();
    NextMove();
}

void ZombieKind::NextMove() {
    // _typeAttack keeps its attack value during the wait, so Think makes no new choice until the
    // callback stores 0.
    Recover(recoverySeconds(), [this] { SetTypeAttack(0); });
}

void ZombieKind::JumpAttack() {
    Land(jumpAttack);
}

// --- kinds --------------------------------------------------------------------------------

void SimpleZombie::SetTypeAttack(int value) {
    // Walking is not touched here, because AfterChoice sets it from the stopping distance.
    if (value == 1) defoltWeapon.StartAnimation();
    _typeAttack = value;
}

void SimpleZombie::ChooseAttack(float magn) {
    if (defoltWeapon.MayAttack(magn)) SetTypeAttack(1);
}

void SimpleZombie::AfterChoice(float magn) {
    const bool walk = isStoppingAgent(magn);
    FolowingTarget(walk);
    AnimSetBool("Walk", walk);
}

void TankZombie::ChooseAttack(float magn) {
    if (defoltWeapon.MayAttack(magn)) SetTypeAttack(1);
}

void SpitterZombie::ChooseAttack(float magn) {
    if (SphereForward(defoltWeapon.distanceAttack.max) && defoltWeapon.MayAttack(magn)) SetTypeAttack(1);
}

void SpitterZombie::Dead() {
    EndAnimationAttack();
    Enemy::Dead();
}

const char* BoomerZombie::AttackTrigger(int value) const {
    return value == 1 ? "JumpAttack" : value == 2 ? "Punch" : nullptr;
}

void BoomerZombie::ChooseAttack(float magn) {
    if (defoltWeapon.MayAttack(magn)) SetTypeAttack(RayForward(5) ? 2 : 1);
}

const char* SpitterBoomerZombie::AttackTrigger(int value) const {
    switch (value) {
    case 1: return "JumpAttack";
    case 2: return "Punch";
    case 3: return "Scream";
    default: return nullptr;
    }
}

void SpitterBoomerZombie::Init() {
    if (!init) screemAttack.InitWeapon(*this);
    Enemy::Init();
}

void SpitterBoomerZombie::OnEnable() {
    Enemy::OnEnable();
    if (!die) screemAttack.EndAnimationAttack();
}

void SpitterBoomerZombie::ChooseAttack(float magn) {
    // The weapon's band comes first, with the probe choosing punch or leap. Outside that band a
    // true probe allows only the scream, even where the leap would reach; the long leap needs a
    // false probe.
    const bool clear = SphereForward(10);
    if (defoltWeapon.MayAttack(magn))
        SetTypeAttack(clear ? 2 : 1);
    else if (clear) {
        if (screemAttack.MayAttack(magn)) SetTypeAttack(3);
    } else if (jumpAttack.MayAttack(magn)) {
        SetTypeAttack(1);
    }
}

void SpitterBoomerZombie::StartAnimationAttack() {
    // A leap, type 1, opens no weapon here: its damage comes from the JumpAttack event.
    if (_typeAttack == 3) screemAttack.StartAnimationAttack();
    else if (_typeAttack == 2) defoltWeapon.StartAnimationAttack();
}

void SpitterBoomerZombie::EndAnimationAttack() {
    // Both are closed whichever attack ran, so an end forced by death covers the scream as well as
    // the punch.
    defoltWeapon.EndAnimationAttack();
    screemAttack.EndAnimationAttack();
    NextMove();
}

void SpitterBoomerZombie::Dead() {
    EndAnimationAttack();
    Enemy::Dead();
}

const char* TankMutant::AttackTrigger(int value) const {
    return value == 1 ? "JumpAttack" : value == 2 ? "Punch" : nullptr;
}

void TankMutant::Init() {
    // Read before the base call, which may change init, so the spray is set up on the first run
    // only.
    const bool first = !init;
    Enemy::Init();
    if (!first) return;
    spray.InitWeapon(*this);
    spray.EndAnimationAttack();
}

void TankMutant::ChooseAttack(float magn) {
    if (defoltWeapon.MayAttack(magn)) SetTypeAttack(SphereForward(10) ? 2 : 1);
}

void JumperMutant::SetTypeAttack(int value) {
    // Attack 1 has no trigger, so the shared setter would store it without stopping the walk or
    // starting an animation.
    if (value == 1) {
        AnimSetBool("Walk", false);
        FolowingTarget(false);
        defoltWeapon.StartAnimation();
        _typeAttack = value;
        return;
    }
    ZombieKind::SetTypeAttack(value);
}

void JumperMutant::BeforeThink() {
    if (!moveJump) return;
    const Vec3 p = transform().position();
    // Each frame covers a share of the remaining way: speedMove 5 and a 0.02 s frame give 0.1, so
    // 4 units shrink to 3.6. The cap at 1 keeps a long frame from overshooting.
    const float t = std::min(1.0f, speedMove * engine().time().deltaTime);
    transform().SetPosition(glm::mix(p, lastPointTarget, t));
}

void JumperMutant::ChooseAttack(float magn) {
    if (SphereForward(20)) {
        if (defoltWeapon.MayAttack(magn)) {
            SetTypeAttack(1);
        } else if (magn <= jumpDistation) {
            SetTypeAttack(2);
            // Fixed once per leap, one forward vector short of the target, so the leap does not
            // follow a moving player. A target at z 10 with forward (0, 0, 1) gives z 9.
            lastPointTarget = _target->transform().position() - transform().forward();
        }
    } else if (magn < 1) {
        SetTypeAttack(1);
    }
}

}  // namespace hd
