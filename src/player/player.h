#pragma once
// The player character. On the peer that owns it, it reads the named controls every physics
// step and moves its body through the routine of its current state; a remote copy follows
// the owner's state stream.
#include "combat/damage.h"
#include "combat/find_enemy.h"
#include "combat/weapon_owner.h"
#include "core/level_contracts.h"
#include "items/inventory.h"
#include "items/usable.h"
#include "platform/core/engine.h"
#include "persistence/byte_array.h"
#include "shelter/room_members.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace hd {

class Animator;
namespace net {
class NetworkView;
}
class AudioSource;
class CameraControll;
class CameraInventory;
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

namespace combat {
class WeaponManager;
}

/// How a character's remote calls reach the other peers of a room; the room's online
/// controller sets it. Without one (offline) the receivers are called directly.
struct PlayerRemoteCalls {
    enum class To { others, all };
    std::function<void(const std::string& method, const nlohmann::ordered_json& args, To to, bool buffered)> send;
};

class Player : public LocalPlayer,
               public UsablePlayer,
               public IDamage,
               public IHealth,
               public IWeaponOwner,
               public ITargetsOwner,
               public EquipmentListener,
               public shelter::RoomPlayer {
public:
    int typeNetwork = -1;  ///< -1 not started, 0 local player, 1 remote copy
    Animator* anim = nullptr;
    Rigidbody* controller = nullptr;
    float speed = 6;
    float speedMove = 6;
    float speedRolling = 10;
    float speedRot = 2;
    float distLookTarget = 15;
    Ref<CameraControll> cameraControll;
    /// The inventory preview camera (local player only).
    Ref<CameraInventory> cameraInventory;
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
    /// Usable objects in reach, held weakly: one destroyed without leaving reach drops out.
    std::vector<WeakInterface<IUsable>> nearObjects;
    bool die = false;
    /// Down in an online shelter, waiting for a team-mate (set on the copies of the others).
    bool wait = false;
    // Targeting (`targets` holds one entry per enemy hit box in reach, or the room's enemies).
    float timeUpdateFindTarget = 0.5f;
    float timeFind = 0;
    // Timed use, walking to an object, hooking.
    std::function<void()> useObject;
    float timeWait = 0;
    float timeUpdateUsing = 0;
    Ref<GameObject> moveTragetTr;
    float minDistTargetStop = 2;
    Ref<GameObject> hookTarget;
    float speedHooking = 0;
    // Equipment shown on the body.
    std::array<Ref<GameObject>, 5> clothes;
    /// Every clothing model of the character: slot id × kClothesPerSlot + the item's IndexClothes.
    std::vector<Ref<GameObject>> clothesAll;
    static constexpr int kClothesPerSlot = 5;
    combat::WeaponManager* weaponManager = nullptr;
    PlayerRemoteCalls remoteCalls;
    Vec2 move{0};
    /// Aim rays skip layer 2 (room trigger volumes, dead bodies) and every trigger volume.
    uint32_t layerMouse = ~(1u << 2);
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

    /// Every player character alive (the local one and the copies of the others).
    static const std::vector<Player*>& Characters() { return characters_; }

    States PlayerStates() const { return _playerStates; }
    void SetPlayerStates(States state);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    /// Shows or hides the inventory preview (the inventory or a container screen opens or closes).
    void SetCameraInventory(bool shown);

    // Movement.
    void SetSpeed();
    float GetSpeed() const { return speed; }
    void ControllerMove(Vec3 direction);
    void Rotation(Vec3 vector, float factor);
    void SetPosintin(Vec3 position);
    /// Turns the character and its body at once (scripted play).
    void SetRotationNow(Quat rotation);
    /// Starts a roll if the control was pressed, the gauge allows it and the last one is over.
    void Rolling();
    /// End of the roll animation (animation event).
    void StopRolling();
    /// Footfall (animation event).
    void Step();

    // Animation parameters, set on every copy of this player.
    void AnimSetFloat(std::string_view key, float value) override;
    void AnimSetBool(std::string_view key, bool value) override;
    void AnimSetInt(std::string_view key, int value) override;
    void AnimSetTrigget(std::string_view key) override;
    void SetLayersWeight(int weight);
    void _SetLayersWeight(int weight);
    void _AnimSetFloat(std::string_view key, float value);
    void _AnimSetBool(std::string_view key, bool value);
    void _AnimSetInt(std::string_view key, int value);
    void _AnimSetTrigget(std::string_view key);

    // State stream.
    PlayerStreamState WriteState() const;
    void ReadState(const PlayerStreamState& state, float sendRate);

    // What the player record sees.
    bool IsDead() const override { return die; }
    /// False for a remote copy that has not had its owner's first state yet (it is held out of
    /// the way until then, so its position says nothing).
    bool StateReceived() const { return !remoteCopy || stateReceived_; }
    /// Hunger, thirst and other direct losses: no armour; death at 0.
    void MinusHealth(float amount) override;
    void SetHealth(float value) override { health = value; }

    // Damage and health.
    void DamageMessage(float damage, KillerRef killer, bool boom) override;
    void Killed(int score) override;
    HitSource Source() const override { return typeNetwork == 1 ? HitSource::remotePlayer : HitSource::localPlayer; }
    bool IsPlayerCharacter() const override { return true; }
    Transform& _transform() override { return transform(); }
    /// Worn clothing takes its share of a hit and wears; returns what is left.
    float GetArmorDamage(float damage);
    void Dead();
    void WakeUp();
    void _WakeUp();
    /// End of the wake-up animation.
    void AnimWakeUp();
    void _WaitPlayers();
    /// The inventory's items go into a bag on the ground.
    void DropAllInventory();
    void DestoryPlayer();

    // Equipment changes (the inventory tells the character).
    void ChangeWeapon(const FastItem& weapon) override;
    void ChangeClothes(int clothesSlot, const FastItem& item) override;
    void SetQuickSlot(const FastItem& item) override;
    /// Receivers of the peers' weapon and clothing changes; bad input is logged and ignored.
    bool _ChangeWeapon(const Bytes& bytes);
    bool _ChangeClothes(int id, const Bytes& bytes);

    // What weapons see.
    bool AttackHeld() const override;
    bool CanUseWeapon() const override {
        return _playerStates == States::Defolt || _playerStates == States::Attack;
    }
    bool InAttack() const override { return _playerStates == States::Attack; }
    void EnterAttack() override {
        if (_playerStates == States::Defolt) SetPlayerStates(States::Attack);
    }
    void LeaveAttack() override {
        if (_playerStates == States::Attack) SetPlayerStates(States::Defolt);
    }
    bool IsRemoteCopy() const override { return typeNetwork == 1; }
    KillerRef Attacker() override { return this; }
    void WeaponWorn(const FastItem& old, const FastItem& updated) override;
    void WeaponBroken(const FastItem& item) override;
    // Animation events forwarded to the weapons.
    void StartAnimationAttack();
    void EndAnimationAttack();
    void Shoot();
    void Reload();

    // Targeting.
    void AddTarget(GameObject& enemy) override { targets.emplace_back(&enemy); }
    void RemoveTarget(GameObject& enemy) override;
    /// The enemy to face while moving along `direction`, or null.
    GameObject* FindTargetForAttack(Vec3 direction);
    Vec3 GetDirectionToTarget() const;

    // Using and hooking.
    void StopUsing(bool value);
    void StopMoveTarget(bool value);
    void StartHook(GameObject& hook, float speed);
    void StopHooking();
    void GradItem();
    void StopGrab();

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
    /// The inventory (on the record's object), or null.
    PlayerInventory* Inventory() const;

    /// Registers the receivers of the animation calls and the state stream on the character's
    /// network view, if it has one. Whoever creates a networked character calls it at once, so
    /// calls arriving before the character starts are not lost.
    void AttachNetwork();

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
    void UpdateUsing(float x, float z, float dt);
    void MoveTarget(float x, float z, float dt);
    void UpdateHooking();
    void WaitOtherPlayer();
    void HideTargetBar(GameObject* target);
    void ShowTargetBar(GameObject* target);
    bool InRoom() const;
    void FollowStream(float dt);
    /// The network view while this character is in a room; null offline.
    net::NetworkView* RoomView() const;
    Routine RampLayer(int weight);

    States _playerStates = States::Defolt;
    net::NetworkView* view_ = nullptr;
    RoutineHandle layerRamp_;
    float sendRate_ = 20;
    bool stateReceived_ = false;
    bool waking_ = false;  // only the end of waking may leave the dead state
    static inline std::vector<Player*> characters_;
};

}  // namespace hd
