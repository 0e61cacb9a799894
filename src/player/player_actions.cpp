// Target choice, attack input and weapons, timed use, walking to objects and hooking.
#include "combat/hit_box.h"
#include "combat/weapons.h"
#include "core/core.h"
#include "core/localization.h"
#include "core/sound_manager.h"
#include "items/catalogue.h"
#include "platform/animation/animation.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "player/player.h"
#include "ui/controls/controls.h"

namespace hd {
namespace {
// Drops the height, so distances and headings are measured on the ground plane.
Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }
}  // namespace

// --- targeting --------------------------------------------------------------------------

void Player::RemoveTarget(GameObject& enemy) {
    // Removes one entry only. An enemy with three hit boxes in reach is listed three times and
    // stays a candidate until the third removal.
    auto it = std::find_if(targets.begin(), targets.end(), [&](const Ref<GameObject>& t) { return t.get() == &enemy; });
    if (it != targets.end()) targets.erase(it);
}

void Player::HideTargetBar(GameObject* target) {
    if (ILivingTarget* t = LivingTargetOf(target)) t->ShowTargetBar(false);
}

void Player::ShowTargetBar(GameObject* target) {
    if (ILivingTarget* t = LivingTargetOf(target)) t->ShowTargetBar(true);
}

GameObject* Player::FindTargetForAttack(Vec3 direction) {
    // Works in stages: an enemy straight ahead is taken at once, otherwise the held target is kept
    // until the next search is due, then the nearest one is chosen and checked. The caller stores
    // the result in targetNPS.
    GameObject* previous = targetNPS.get();
    // A living enemy straight ahead wins, now and at the search below (else a nearer one would
    // take over every half second and the target would flicker).
    GameObject* rayHit = nullptr;
    // The ray starts 1 unit above the character's origin and, for a unit direction, reaches
    // distLookTarget. With the stick at rest there is no direction and so no ray.
    if (auto* physics = PhysicsWorld::Of(engine()); physics && glm::length(direction) > 1e-6f)
        rayHit = LivingTargetAhead(*physics, transform().position() + Vec3(0, 1, 0), direction * distLookTarget, transform());
    if (rayHit && rayHit != previous) {
        HideTargetBar(previous);
        targetNPS = rayHit;
        ShowTargetBar(rayHit);
        // The old target's bar is already hidden, so the new one takes its place for the
        // comparison at the end.
        previous = rayHit;
    }
    const float now = float(engine().time().time);
    // Between searches the held target is returned as it is. A target that no longer exists makes
    // targetNPS null, which starts a search at once.
    if (now < timeFind && targetNPS) return targetNPS.get();

    GameObject* result = rayHit;
    if (!result) {
        // Starting from the reach itself leaves out anything at 15 or farther. With distances 9, 4
        // and 12 the choice goes to 9, then 4, and 12 is passed over. Repeated entries of one
        // enemy do not change the outcome.
        float best = distLookTarget;
        for (const Ref<GameObject>& t : targets) {
            ILivingTarget* living = LivingTargetOf(t.get());
            if (!living || !living->IsLivingTarget()) continue;
            const float d = glm::distance(t->transform().position(), transform().position());
            if (d < best) {
                best = d;
                result = t.get();
            }
        }
    }
    // With no candidate listed the previous target may stay, but it has to pass the same check for
    // life and distance below.
    if (!result) result = targetNPS.get();
    if (result) {
        ILivingTarget* living = LivingTargetOf(result);
        if (!living || !living->IsLivingTarget() ||
            glm::distance(result->transform().position(), transform().position()) > distLookTarget)
            result = nullptr;
    }
    timeFind = now + timeUpdateFindTarget;
    if (previous && previous != result) HideTargetBar(previous);
    if (result) ShowTargetBar(result);
    return result;
}

Vec3 Player::GetDirectionToTarget() const {
    if (!targetNPS) return Vec3(0);
    const Vec3 to = Flat(targetNPS->transform().position() - transform().position());
    const float distance = glm::length(to);
    if (distance < 1e-6f) return Vec3(0);
    const Vec3 toward = to / distance;
    // A firearm is held beside the body and fires along its barrel: face so that the barrel's
    // line, not the body's centre line, meets the target (else a near target is always missed).
    const RangedWeapons* gun = weaponManager ? weaponManager->ranged() : nullptr;
    if (!gun) return toward;
    // Signed sideways offset of the muzzle from the body's centre, positive to the right.
    const float side = glm::dot(Flat(gun->MuzzlePosition() - transform().position()), transform().right());
    // A target closer than the muzzle's offset cannot be brought onto the barrel's line, and the
    // square root below would get a negative number.
    if (std::abs(side) >= distance) return toward;
    const Vec3 right = math::LookRotation(toward, math::Up) * math::Right;
    // Distance and offset form a right triangle with the target distance as its longest side. At
    // distance 5 and offset 3 the result is 0.8 toward the target and 0.6 to the left; from there
    // the muzzle's line runs 4 units forward through the target.
    return glm::normalize(std::sqrt(distance * distance - side * side) * toward - side * right);
}

// --- weapons ------------------------------------------------------------------------------

bool Player::AttackHeld() const {
    // A press meant for an open screen must not fire the weapon behind it.
    if (Core::hud && Core::hud->IsScreenOpen()) return false;
    return JoystickManager::GetPress("Attack");
}

void Player::WeaponWorn(const FastItem& old, const FastItem& updated) {
    if (PlayerInventory* inventory = Inventory()) inventory->UpdateEntry(old, updated);
}

void Player::WeaponBroken(const FastItem& item) {
    const Item* kind = Catalogue().GetItem(item);
    // An item the catalogue does not know gives no message, but it is still taken out of the
    // equipment below.
    if (Core::hud && kind) {
        Core::hud->ShowMessage(LocalizationManager::Localize("Hud.WeaponBreak", {kind->Name()}), kind->Sprite);
    }
    if (PlayerInventory* inventory = Inventory()) {
        // Out of the equipment while the entry still matches the held record, then the entry
        // itself reads 0: a broken weapon stays in the bag, spent.
        inventory->DeleteEquipment(item);
        // Changed in a copy, because the unchanged `item` is what UpdateEntry looks for.
        FastItem spent = item;
        spent.status = 0;
        inventory->UpdateEntry(item, spent);
    }
    if (Core::sound) Core::sound->AudioBreak();
}

void Player::StartAnimationAttack() {
    // A downed character starts no swing and fires no shot, even if the clip still sends its
    // events.
    if (weaponManager && !die) weaponManager->StartAnimationAttack();
}
void Player::EndAnimationAttack() {
    // Passed on even when down, so a swing begun before death still gets its end.
    if (weaponManager) weaponManager->EndAnimationAttack();
}
void Player::Shoot() {
    if (weaponManager && !die) weaponManager->Shoot();
}
void Player::Reload() {
    if (weaponManager) weaponManager->Reload();
}

// --- timed use ------------------------------------------------------------------------------

void Player::StartUsing(float seconds, Vec3 anchor, std::function<void()> done) {
    // A refused call drops `done` without running it.
    if (_playerStates == States::Using || _playerStates == States::Dead) return;
    // useObject is shared with SetMoveTarget, so this replaces an action still waiting there.
    useObject = std::move(done);
    timeWait = seconds;
    timeUpdateUsing = 0;
    if (Core::hud) Core::hud->SetUsing(anchor + Vec3(0, 3, 0), seconds);
    SetPlayerStates(States::Using);
    // UpdateUsing does not touch these parameters, so the walk animation has to be stopped here.
    AnimSetFloat("_x", 0);
    AnimSetFloat("_y", 0);
    AnimSetFloat("Direction", 0);
    ControllerMove(Vec3(0));
}

void Player::UpdateUsing(float x, float z, float dt) {
    ControllerMove(Vec3(0));
    // Any push of the stick cancels the use, and the action does not run.
    if (x != 0 || z != 0) {
        StopUsing(false);
        return;
    }
    timeUpdateUsing += dt;
    // A wait of 0 seconds finishes on the first step after the start.
    if (timeUpdateUsing >= timeWait) StopUsing(true);
}

void Player::StopUsing(bool value) {
    if (_playerStates == States::Using) SetPlayerStates(States::Defolt);
    timeUpdateUsing = 0;
    // The action is moved out and the state already reset before it runs, so it may itself start
    // another use without that one being refused or wiped.
    auto action = std::move(useObject);
    useObject = nullptr;
    if (Core::hud) Core::hud->StopUsing();
    if (value && action) action();
}

// --- walking to an object --------------------------------------------------------------------

void Player::SetMoveTarget(const Transform& target, float distance, std::function<void()> arrived) {
    // A second request during a walk is ignored and the first goal stays.
    if (_playerStates == States::MoveTarget || _playerStates == States::Dead) return;
    moveTragetTr = &target.gameObject();
    minDistTargetStop = distance;
    useObject = std::move(arrived);
    SetPlayerStates(States::MoveTarget);
}

void Player::MoveTarget(float x, float z, float dt) {
    // The goal can be destroyed on the way; the walk then ends without its action.
    if (!moveTragetTr) {
        StopMoveTarget(false);
        return;
    }
    const Vec3 to = Flat(moveTragetTr->transform().position() - transform().position());
    const Vec3 unit = glm::length(to) > 1e-6f ? glm::normalize(to) : Vec3(0);
    moveDirection = unit * speed;
    ControllerMove(moveDirection);
    moveAnim = glm::mix(moveAnim, unit, glm::min(1.0f, 5 * dt));
    AnimSetFloat("Direction", speed);
    AnimSetFloat("_x", 0);
    AnimSetFloat("_y", glm::length(moveAnim));
    Rotation(moveDirection, 3);
    // Tested before the arrival below, so a stick push wins even on the step that would have
    // reached the object.
    if (x != 0 || z != 0) {
        StopMoveTarget(false);
        return;
    }
    // Ground distance only, and strictly less: with a stop distance of 2 the character arrives at
    // 1.9, not at 2.0.
    if (glm::length(to) < minDistTargetStop) {
        auto action = std::move(useObject);
        useObject = nullptr;
        ControllerMove(Vec3(0));
        if (action) action();
        StopMoveTarget(true);
    }
}

void Player::StopMoveTarget(bool value) {
    // Leaves only its own state, so one set in the meantime, such as death, is kept.
    if (_playerStates == States::MoveTarget) SetPlayerStates(States::Defolt);
    if (value && _playerStates != States::Dead) {
        AnimSetTrigget("Grab");
        // Stays at 0 until the StopGrab event sets it back to 1.
        SetLayersWeight(0);
    }
    moveTragetTr = nullptr;
    useObject = nullptr;
}

void Player::GradItem() {
    // The pick-up clip's own event: the grab is already playing, so it is not triggered again.
}

void Player::StopGrab() { SetLayersWeight(1); }

// --- hooking -------------------------------------------------------------------------------

void Player::StartHook(GameObject& hook, float speedHook) {
    // Only death refuses a hook; a roll, an attack or a walk is cut short by the state change.
    if (_playerStates == States::Dead) return;
    hookTarget = &hook;
    speedHooking = speedHook;
    SetPlayerStates(States::Hooking);
}

void Player::UpdateHooking() {
    AnimSetFloat("Direction", 0);
    AnimSetFloat("_x", 0);
    AnimSetFloat("_y", 0);
    // The hook may disappear while pulling, which ends the pull.
    if (!hookTarget) {
        StopHooking();
        return;
    }
    moveDirection = hookTarget->transform().position() - transform().position();
    // The pull grows with the distance: at speedHooking 2, a hook 4 units away gives 8 units a
    // second and one at 1 unit gives 2. It is set directly, not through ControllerMove, so height
    // counts and no downward 1 is added. Nothing here tests for arrival; the state lasts until
    // StopHooking or another state change.
    if (controller) controller->SetVelocity(moveDirection * speedHooking);
}

void Player::StopHooking() {
    if (_playerStates == States::Hooking) SetPlayerStates(States::Defolt);
    hookTarget = nullptr;
}

}  // namespace hd
