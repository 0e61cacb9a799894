/*
 * Runs a player character through its physics steps, as the locally controlled character or as a
 * copy of another peer's. Start chooses the role, and FixedUpdate does nothing before that. For
 * the local character, Move reads the controls, refreshes the speed and hands over to the routine
 * of the current state, which sets the body's velocity and heading. A copy skips all that:
 * ReadState stores the latest received state and FollowStream eases toward it. Transform and
 * rigidbody are written together, and animation events such as StopRolling end what a state
 * routine began.
 */
#include "player/player.h"

#include "combat/effects.h"
#include "combat/surface_sounds.h"
#include "combat/weapons.h"
#include "core/core.h"
#include "core/game_manager.h"
#include "core/player_information_static.h"
#include "core/sound_manager.h"
#include "items/inventory.h"
#include "platform/animation/animation.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "player/camera_controll.h"
#include "player/camera_inventory.h"
#include "progression/abilities.h"
#include "ui/controls/controls.h"

namespace hd {
namespace {

/// `v` expressed in the axes of `rotation`.
Vec3 InLocalAxes(Quat rotation, Vec3 v) { return glm::inverse(rotation) * v; }

// A zero-length vector stays zero, because normalizing it would divide by zero and spread NaN into
// velocity and rotation.
Vec3 SafeNormalize(Vec3 v) { return glm::length(v) > 1e-6f ? glm::normalize(v) : Vec3(0); }

}  // namespace

void Player::RegisterAnimationEvents() {
    // The strings are the names the animation events call, so an odd spelling such as "GradItem"
    // has to stay the same here and in the clips.
    AnimationEventMethods::Register<Player>("StopRolling", &Player::StopRolling);
    AnimationEventMethods::Register<Player>("Step", &Player::Step);
    AnimationEventMethods::Register<Player>("StartAnimationAttack", &Player::StartAnimationAttack);
    AnimationEventMethods::Register<Player>("EndAnimationAttack", &Player::EndAnimationAttack);
    AnimationEventMethods::Register<Player>("Shoot", &Player::Shoot);
    AnimationEventMethods::Register<Player>("Reload", &Player::Reload);
    AnimationEventMethods::Register<Player>("AnimWakeUp", &Player::AnimWakeUp);
    AnimationEventMethods::Register<Player>("GradItem", &Player::GradItem);
    AnimationEventMethods::Register<Player>("StopGrab", &Player::StopGrab);
}

void Player::Awake() {
    // Neither role matches -1, so FixedUpdate returns early until Start has run.
    typeNetwork = -1;
    anim = gameObject().GetComponentInChildren<Animator>(true);
    controller = gameObject().GetComponent<Rigidbody>();
    weaponManager = gameObject().GetComponent<combat::WeaponManager>();
    characters_.push_back(this);
}

// Looked up on each call and possibly null, so callers test the result before using it.
PlayerInventory* Player::Inventory() const { return engine().FindComponent<PlayerInventory>(); }

void Player::Start() {
    // The creator of a networked character may have attached it already; the check avoids
    // registering the receivers twice.
    if (!view_) AttachNetwork();
    if (remoteCopy) {
        typeNetwork = 1;
        // Other players' characters are on their own layer; their camera rig is not needed.
        std::vector<Transform*> stack{&transform()};
        // Walks the whole hierarchy with an explicit stack, since the layer is set object by
        // object and has to reach every child.
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            t->gameObject().SetLayer(17);
            for (Transform* c : t->children()) stack.push_back(c);
        }
        if (cameraControll) engine().Destroy(cameraControll->gameObject());
        if (cameraInventory) engine().Destroy(cameraInventory->gameObject());
        log::Info("A team-mate's character is in the scene");
        return;
    }
    typeNetwork = 0;
    // Reached by the local character alone: a copy has returned above, so it does not replace the
    // player that the HUD, items and rooms work with.
    Core::player = this;
    SetCurrentUsablePlayer(this);
    // Detached from the character, so the camera no longer turns and moves as its child.
    if (cameraControll) cameraControll->transform().SetParent(nullptr, true);
    SetPlayerStates(States::Defolt);
    if (auto* pis = Core::pis.get()) {
        health = pis->health;
        maxHealth = pis->maxHealth.Value();
    }
    if (auto* inventory = Inventory()) {
        // The listener is set before UpdateEquipment, so this character is already in place for
        // changes reported during that call.
        inventory->listener = this;
        inventory->UpdateEquipment();
    }
    transform().SetRotation(startRotation);
    if (controller) controller->SetRotation(startRotation);
}

void Player::SetCameraInventory(bool shown) {
    if (cameraInventory) cameraInventory->gameObject().SetActive(shown);
}

void Player::OnDestroy() {
    // Characters() hands out raw pointers, so the entry has to go before the object does. The
    // shared pointers below are cleared only if they still name this character; destroying a copy
    // must not unhook the local player.
    std::erase(characters_, this);
    if (auto* inventory = Inventory(); inventory && inventory->listener == this) inventory->listener = nullptr;
    if (Core::player.get() == this) Core::player = nullptr;
    if (CurrentUsablePlayer() == this) SetCurrentUsablePlayer(nullptr);
}

void Player::SetPlayerStates(States state) {
    // A downed body stays down whatever ends meanwhile (a roll, a use, a hook); only waking
    // leaves the dead state.
    if (_playerStates == States::Dead && state != States::Dead && !waking_) return;
    _playerStates = state;
    // A kinematic body is no longer moved by forces or contacts. This method does not switch it
    // back when the dead state is left.
    if (state == States::Dead && controller) controller->SetIsKinematic(true);
}

void Player::FixedUpdate() {
    const float dt = engine().time().deltaTime;
    if (typeNetwork == 1) {
        FollowStream(dt);
        return;
    }
    if (typeNetwork != 0) return;
    // The record holds the health; the character shows and streams it.
    if (auto* pis = Core::pis.get()) {
        // Copied from the record every step, so a value written straight to `health` on the local
        // character lasts only until the next step while a record exists.
        health = pis->health;
        maxHealth = pis->maxHealth.Value();
    }
    Move(dt);
    // The roll gauge refills by 5 a second up to 100, whatever the state: a roll that cost 10 is
    // earned back in 2 seconds.
    if (statusRolling < 100) statusRolling = glm::min(100.0f, statusRolling + 5 * dt);
}

void Player::Move(float dt) {
    if (!Core::hud) return;
    Vec3 p = transform().position();
    // Above 0.5 the character is drawn toward height 0 by a share of its height. With speedMove 6
    // and a 0.02 s step that is 12%, so 1.0 becomes 0.88. The cap at 1 keeps a long step from
    // overshooting below 0.
    if (p.y > 0.5f) SetPosintin(glm::mix(p, Vec3(p.x, 0, p.z), glm::min(1.0f, speedMove * dt)));
    // RunState is not reached while a screen is open, so a timed use, a walk to an object or a
    // hook pauses in its state and goes on after the screen closes.
    if (Core::hud->IsScreenOpen()) {
        AnimSetFloat("_x", 0);
        AnimSetFloat("_y", 0);
        AnimSetFloat("Direction", 0);
        ControllerMove(Vec3(0));
        return;
    }
    // Has to come before RunState, whose movement routines multiply by `speed`.
    SetSpeed();
    controlRolling = JoystickManager::GetPressThisStep("Rolling");
    move = JoystickManager::GetAxis("Move");
    RunState(move.x, move.y, dt);
}

void Player::RunState(float x, float z, float dt) {
    switch (_playerStates) {
        case States::Defolt: Movement(x, z, dt); break;
        case States::Rolling: RollingStep(dt); break;
        // The attack state moves and turns like the default one but does not pass through
        // Movement, so no roll can start from it.
        case States::Attack: Attack(x, z, dt); break;
        case States::MoveTarget: MoveTarget(x, z, dt); break;
        case States::Using: UpdateUsing(x, z, dt); break;
        case States::Hooking: UpdateHooking(); break;
        case States::Dead: WaitOtherPlayer(); break;
    }
}

void Player::SetSpeed() {
    const Abilities& a = PlayerAbilities();
    speed = _playerStates == States::Rolling ? float(a.rollingUpAbility.GetValue(speedRolling))
                                             : float(a.speedUpAbility.GetValue(speedMove));
}

void Player::Movement(float x, float z, float dt) {
    // Attack comes first because it computes this step's moveDirection, which Rolling takes as the
    // direction of the roll.
    Attack(x, z, dt);
    Rolling();
}

void Player::Attack(float x, float z, float dt) {
    const GameManager* gm = Core::gameManager.get();
    // Despite the name, this picks a movement scheme and strikes nothing: facing the mouse pointer
    // on PC, facing a target or the walking direction otherwise. Without a game manager the second
    // one applies.
    if (gm && gm->gameSetting.plarform == Plarform::PC) MoveWithMouseAttack(x, z, dt);
    else MoveWithBtnAttack(x, z, dt);
}

void Player::CameraRelative(float x, float z) {
    moveDirection = Vec3(x, 0, z);
    AnimSetFloat("Direction", glm::length(moveDirection));
    // Turns stick axes into world axes by the camera's rotation, so pushing up moves away from the
    // viewer. Without a camera the identity rotation leaves them as world axes.
    screenMovementSpace = cameraControll ? cameraControll->ScreenSpace() : Quat(1, 0, 0, 0);
    screenMovementForward = screenMovementSpace * math::Forward;
    screenMovementRight = screenMovementSpace * math::Right;
    moveDirection = screenMovementForward * z + screenMovementRight * x;
}

void Player::MoveWithMouseAttack(float x, float z, float dt) {
    CameraRelative(x, z);
    // The body faces the pointer while walking anywhere, so the blend needs the direction as the
    // body sees it: walking north while facing east plays as a sidestep.
    const Vec3 local = InLocalAxes(transform().rotation(), SafeNormalize(moveDirection));
    moveAnim = glm::mix(moveAnim, local, glm::min(1.0f, 3 * dt));
    AnimSetFloat("_x", moveAnim.x);
    AnimSetFloat("_y", moveAnim.z);
    // ControllerMove takes off another 1, so walking carries a downward velocity of 2, standing
    // still through ControllerMove(0) only 1.
    ControllerMove(moveDirection * speed - Vec3(0, 1, 0));
    // Turn toward the point under the mouse pointer.
    auto* renderer = engine().FindSystem<Renderer>();
    auto* physics = engine().FindSystem<PhysicsWorld>();
    auto* input = engine().FindSystem<Input>();
    // Movement is already applied here; a missing system or camera only costs the turn toward the
    // pointer.
    if (!renderer || !physics || !input || !cameraControll || !cameraControll->mainCamera) return;
    const Ray ray = cameraControll->mainCamera->ScreenPointToRay(input->mousePosition());
    if (auto hit = physics->Raycast(ray.origin, ray.direction, kUnlimitedDistance, layerMouse, QueryTriggers::Ignore)) {
        Vec3 to = hit->point - transform().position();
        to.y = 0;
        rotDirection = SafeNormalize(to);
        Rotation(rotDirection, 3);
    }
}

void Player::MoveWithBtnAttack(float x, float z, float dt) {
    CameraRelative(x, z);
    const Vec3 unit = SafeNormalize(moveDirection);
    // Stored at once because GetDirectionToTarget below reads targetNPS, and the next search
    // starts from it.
    targetNPS = FindTargetForAttack(unit);
    if (targetNPS) {
        // Facing the target: the animation blends in the character's own axes.
        moveAnim = glm::mix(moveAnim, InLocalAxes(transform().rotation(), unit), glm::min(1.0f, 3 * dt));
        AnimSetFloat("_x", moveAnim.x);
        AnimSetFloat("_y", moveAnim.z);
    } else {
        moveAnim = glm::mix(moveAnim, unit, glm::min(1.0f, 5 * dt));
        // With no target the body turns to where it walks, so there is no sideways part and the
        // blend's length alone drives the forward motion.
        AnimSetFloat("_x", 0);
        AnimSetFloat("_y", glm::length(moveAnim));
    }
    ControllerMove(moveDirection * speed - Vec3(0, 1, 0));
    // With the stick at rest and no target the vector is zero, and Rotation then keeps the present
    // heading.
    Rotation(targetNPS ? GetDirectionToTarget() : moveDirection, 3);
}

void Player::ControllerMove(Vec3 direction) {
    // Replaces the whole velocity, so falling speed does not build up between calls; the constant
    // 1 downward presses the body to the ground.
    if (controller) controller->SetVelocity(direction - Vec3(0, 1, 0));
}

void Player::Rotation(Vec3 vector, float factor) {
    vector.y = 0;
    if (glm::length(vector) < 1e-6f) return;
    // Turns by a share of the remaining angle, so the motion eases out: 0.02 s × speedRot 2 ×
    // factor 3 gives 12% a step. The clamp stops a long step from turning past the goal.
    const float t = glm::clamp(engine().time().deltaTime * speedRot * factor, 0.0f, 1.0f);
    const Quat to = math::LookRotation(glm::normalize(vector), math::Up);
    const Quat turned = glm::slerp(transform().rotation(), to, t);
    transform().SetRotation(turned);
    if (controller) controller->SetRotation(turned);
}

void Player::SetRotationNow(Quat rotation) {
    transform().SetRotation(rotation);
    if (controller) controller->SetRotation(rotation);
}

void Player::SetPosintin(Vec3 position) {
    transform().SetPosition(position);
    if (controller) controller->SetPosition(position);
}

void Player::Rolling() {
    // High endurance levels would make the cost negative (a roll refilling the gauge).
    const float cost = glm::max(0.0f, float(PlayerAbilities().enduranceUpAbility.GetValue(rollingOffset)));
    // The gauge must exceed the cost: with 10 left and a cost of 10 the roll is refused.
    // timeLastRolling holds the moment after which the next roll may start.
    if (!controlRolling || engine().time().time <= timeLastRolling || statusRolling - cost <= 0) return;
    lastMove = glm::length(moveDirection) > 1e-6f ? moveDirection : transform().forward();
    lastMove.y = 0;
    statusRolling -= cost;
    SetPlayerStates(States::Rolling);
    AnimSetBool("Roll", true);
    if (Core::sound) Core::sound->PlayAt(SoundLibrary::Get().rolling, transform().position(), SoundPriority::footstep);
    // Layer weight 0 lasts for the roll; StopRolling brings it back to 1.
    SetLayersWeight(0);
}

void Player::RollingStep(float) {
    // Steers by the direction saved at the start and ignores the stick. There is no timer: the
    // roll lasts until the clip's event calls StopRolling.
    Rotation(lastMove, 3);
    const float rollingSpeed = float(PlayerAbilities().rollingUpAbility.GetValue(speedRolling));
    ControllerMove(SafeNormalize(lastMove) * rollingSpeed);
}

void Player::StopRolling() {
    AnimSetBool("Roll", false);
    // The flag is cleared in any case, but if another state, such as death, has taken over, that
    // state and its layers are left alone.
    if (_playerStates != States::Rolling) return;
    SetPlayerStates(States::Defolt);
    lastMove = Vec3(0);
    SetLayersWeight(1);
    // Half a second of rest: a roll ending at 12.0 allows the next one only after 12.5.
    timeLastRolling = float(engine().time().time) + 0.5f;
}

void Player::Step() {
    // Clips can fire footfalls while blending out, so a step counts only with the stick pushed,
    // and only on the local character.
    if (typeNetwork != 0 || move == Vec2(0)) return;
    StepPuff(engine(), transform().position(), gameObject());
    const Surface level = Core::sound ? Core::sound->ground() : Surface::concrete;
    PlayCombatSound(StepSoundAt(engine(), transform().position(), gameObject(), level), transform().position(),
                    SoundPriority::footstep);
}

Vec3 Player::Position() const { return transform().position(); }
Vec3 Player::Forward() const { return transform().forward(); }

void Player::AddObjects(IUsable& usable) {
    // Entries whose object is gone are dropped first, then a second entry for the same object is
    // refused, so one RemoveObjects call is enough.
    std::erase_if(nearObjects, [](const WeakInterface<IUsable>& near) { return !near; });
    if (std::find(nearObjects.begin(), nearObjects.end(), &usable) != nearObjects.end()) return;
    // Every usable object is a component; its handle goes null with it.
    if (auto near = WeakInterface<IUsable>::Of(dynamic_cast<Component*>(&usable))) nearObjects.push_back(near);
    else log::Error("Player: a usable object that is no component cannot be held in reach");
}

void Player::RemoveObjects(IUsable& usable) {
    std::erase_if(nearObjects, [&](const WeakInterface<IUsable>& near) { return !near || near == &usable; });
}

PlayerStreamState Player::WriteState() const {
    PlayerStreamState s;
    s.position = controller ? controller->position() : transform().position();
    s.rotation = controller ? controller->rotation() : transform().rotation();
    s.velocity = controller ? controller->velocity() : Vec3(0);
    s.angularVelocity = controller ? controller->angularVelocity() : Vec3(0);
    s.health = health;
    s.maxHealth = maxHealth;
    return s;
}

void Player::ReadState(const PlayerStreamState& s, float sendRate) {
    // Only stores the values; FollowStream applies them over the following physics steps.
    correctPlayerPos = s.position;
    correctPlayerRot = s.rotation;
    coorectVelocity = s.velocity;
    coorectAngularVelocity = s.angularVelocity;
    health = s.health;
    maxHealth = s.maxHealth;
    sendRate_ = sendRate;
    stateReceived_ = true;
}

void Player::FollowStream(float dt) {
    const Vec3 p = controller ? controller->position() : transform().position();
    const float t = glm::clamp(dt * sendRate_, 0.0f, 1.0f);
    // Beyond speed × sendRate_ the copy jumps instead of gliding: 6 × 20 is 120 units. The first
    // real state therefore brings it straight back from its far holding place. Nearer, a 0.02 s
    // step covers 0.02 × 20 = 40% of the gap.
    const Vec3 next = glm::distance(p, correctPlayerPos) > speed * sendRate_ ? correctPlayerPos
                                                                             : glm::mix(p, correctPlayerPos, t);
    const Quat rot = glm::slerp(transform().rotation(), correctPlayerRot, t);
    transform().SetPositionAndRotation(next, rot);
    if (controller) {
        controller->SetPosition(next);
        controller->SetRotation(rot);
        controller->SetVelocity(glm::mix(controller->velocity(), coorectVelocity, t));
        controller->SetAngularVelocity(glm::mix(controller->angularVelocity(), coorectAngularVelocity, t));
    }
}

}  // namespace hd
