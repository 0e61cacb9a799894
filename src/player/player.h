#pragma once
// The player character. On the peer that owns it, it reads the named controls every physics
// step and moves its body through the routine of its current state; a remote copy follows
// the owner's state stream.
#include "core/level_contracts.h"
#include "items/usable.h"
#include "platform/core/engine.h"
#include "shelter/room_members.h"

#include <functional>
#include <vector>

namespace hd {

class Animator;
class AudioSource;
class CameraControll;
class Rigidbody;

enum class States : int { Defolt = 0, Rolling = 1, Attack = 2, MoveTarget = 3, Using = 4, Hooking = 5, Dead = 6 };

/// What the owner streams to the other peers, in this order.
struct PlayerStreamState {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 velocity{0};
    Vec3 angularVelocity{0};
    float health = 100;
    float maxHealth = 100;
};

class Player : public LocalPlayer, public UsablePlayer, public shelter::RoomPlayer {
public:
    float health = 100;
    float maxHealth = 100;
    bool individualHP = false;
    int typeNetwork = -1;  ///< -1 not started, 0 local player, 1 remote copy
    Animator* anim = nullptr;
    Rigidbody* controller = nullptr;
    float speed = 6;
    float speedMove = 6;
    float speedRolling = 10;
    float speedRot = 2;
    float distLookTarget = 15;
    Ref<CameraControll> cameraControll;
    Quat screenMovementSpace{1, 0, 0, 0};
    Vec3 screenMovementForward{0, 0, 1};
    Vec3 screenMovementRight{1, 0, 0};
    bool controlRolling = false;
    float statusRolling = 100;
    float rollingOffset = 10;
    float timeLastRolling = 0;
    Vec3 moveDirection{0};
    Vec3 rotDirection{0};
    Vec3 lastMove{0};
    Vec3 moveAnim{0};
    std::vector<IUsable*> nearObjects;
    bool die = false;
    Vec2 move{0};
    uint32_t layerMouse = ~0u;
    /// A remote copy is held here until the first state arrives.
    Vec3 correctPlayerPos{-10000, -10000, 0};
    Quat correctPlayerRot{1, 0, 0, 0};
    Vec3 coorectVelocity{0};
    Vec3 coorectAngularVelocity{0};
    /// True when this character belongs to another peer (set by whoever creates it online).
    bool remoteCopy = false;
    /// The shelter room the character is in (set by the room it enters).
    shelter::ProceduralRoom* curentRoom = nullptr;
    /// Enemies of the room the player fights in; the aimed one is `targetNPS`.
    std::vector<Ref<GameObject>> targets;
    Ref<GameObject> targetNPS;

    States PlayerStates() const { return _playerStates; }
    void SetPlayerStates(States state);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    // Movement.
    void SetSpeed();
    float GetSpeed() const { return speed; }
    void ControllerMove(Vec3 direction);
    void Rotation(Vec3 vector, float factor);
    void SetPosintin(Vec3 position);
    /// Starts a roll if the control was pressed, the gauge allows it and the last one is over.
    void Rolling();
    /// End of the roll animation (animation event).
    void StopRolling();
    /// Footfall (animation event).
    void Step();

    // Animation parameters, set on every copy of this player.
    void AnimSetFloat(std::string_view key, float value);
    void AnimSetBool(std::string_view key, bool value);
    void AnimSetInt(std::string_view key, int value);
    void AnimSetTrigget(std::string_view key);
    void SetLayersWeight(int weight);
    void _SetLayersWeight(int weight);

    // State stream.
    PlayerStreamState WriteState() const;
    void ReadState(const PlayerStreamState& state, float sendRate);

    // What the player record sees.
    bool IsDead() const override { return die; }
    void MinusHealth(float amount) override;
    void SetHealth(float value) override { health = value; }

    // What rooms see.
    bool IsLocalPlayer() const override { return !remoteCopy; }
    shelter::ProceduralRoom* CurentRoom() const override { return curentRoom; }
    void SetCurentRoom(shelter::ProceduralRoom* room) override { curentRoom = room; }
    void SetTargets(const std::vector<Ref<GameObject>>& enemies) override { targets = enemies; }

    // What usable objects see.
    Vec3 Position() const override;
    Vec3 Forward() const override;
    bool IsBusy() const override { return _playerStates != States::Defolt; }
    void AddObjects(IUsable& usable) override;
    void RemoveObjects(IUsable& usable) override;
    void StartUsing(float seconds, Vec3 anchor, std::function<void()> done) override;
    void SetMoveTarget(const Transform& target, float distance, std::function<void()> arrived) override;

    /// Registers the event methods the character's animations call.
    static void RegisterAnimationEvents();

private:
    void Move(float dt);
    void RunState(float x, float z, float dt);
    void Movement(float x, float z, float dt);
    void Attack(float x, float z, float dt);
    void CameraRelative(float x, float z);
    void MoveWithMouseAttack(float x, float z, float dt);
    void MoveWithBtnAttack(float x, float z, float dt);
    void RollingStep(float dt);
    void UpdateUsing(float dt);
    void MoveTarget(float dt);
    void FollowStream(float dt);
    Routine RampLayer(int weight);

    States _playerStates = States::Defolt;
    RoutineHandle layerRamp_;
    float sendRate_ = 20;
    // Using an object / walking to one.
    float usingUntil_ = 0;
    std::function<void()> usingDone_;
    Ref<GameObject> moveTarget_;
    float moveTargetDistance_ = 1;
    std::function<void()> moveTargetArrived_;
};

}  // namespace hd
