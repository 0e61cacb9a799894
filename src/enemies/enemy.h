#pragma once
// The base of every hostile character: health scaled by the players in the room, the home
// point and its leash, perception, movement on the navigation mesh, the attacks that drive
// its weapons, damage and death, the body that becomes a container and then a loot bag, and
// what keeps the copies of an online room in step. Kinds add their decision step (`Think`).
#include "combat/damage.h"
#include "core/audio_mix.h"
#include "core/count.h"
#include "core/fast_item.h"
#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "platform/template/template.h"
#include "shelter/room_members.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hd {

class Animator;
class Collider;
class Enemy;
class HealthBar;
class NavMeshAgent;
class ObjectInventory;
class Outline;
class Player;
class RagdollHelper;
class Registry;

/// Every enemy weapon, driven by its enemy's attack settings.
class IEnemyWeapon {
public:
    virtual ~IEnemyWeapon() = default;
    virtual Enemy* nps() const = 0;
    virtual Collider* col() const = 0;
    /// Catalogue id of the item it drops; -1 none.
    virtual int idWeapon() const = 0;
    virtual void StartWeapon(Enemy& owner) = 0;
    virtual void UpdateWeapon() = 0;
    virtual void StartAnimation() = 0;
    virtual void StartAnimationAttack() = 0;
    virtual void EndAnimationAttack() = 0;
    virtual void Shoot() = 0;
    virtual void AudioAttack() = 0;
    /// The strike window of a melee weapon (false for the others).
    virtual bool onAttacked() const { return false; }
};

/// One attack of a kind: its weapon objects and the distance band in which it may start.
struct AttackSetting {
    std::vector<Ref<GameObject>> weaponsGO;
    std::vector<IEnemyWeapon*> weapons;
    Count distanceAttack{0, 2};
    bool dropWeapon = false;

    AttackSetting() = default;
    AttackSetting(Enemy& enemy, std::vector<Ref<GameObject>> weaponsGO, Count distanceAttack);

    void InitWeapon(Enemy& enemy);
    void StartAnimationAttack();
    void EndAnimationAttack();
    void StartAnimation();
    void Shoot();
    bool MayAttack(float magn) const { return magn >= distanceAttack.min && magn <= distanceAttack.max; }
    void SetActive(bool value);
    bool onAttacked() const;
    /// Raiders: the firearm falls as an item (offline or on the master).
    void DropWeapon(Enemy& owner);
};

/// An area attack shown by an effect (landings, swipes).
struct ParticleSettingAttack {
    Count damage{5, 10};
    Count distanceAttack{0, 3};
    TemplateRef particle;
    AudioMix audio;

    void AudioPlay() const;
    bool MayAttack(float magn) const { return magn >= distanceAttack.min && magn <= distanceAttack.max; }
};

class Enemy : public Component, public IDamage, public IHealth, public ILivingTarget, public shelter::RoomEnemy {
public:
    /// Layer a body moves to at death; rays ignore it.
    static constexpr int kDeadLayer = 2;
    static constexpr int kHitBoxLayer = 9;
    /// Enemies' steps against the player's: a crowd of them must not drown the fight.
    static constexpr float kStepVolume = 0.5f;

    std::vector<std::function<void(GameObject&)>> Remove;
    Ref<GameObject> _target;
    /// Its bar in the HUD's list of bars, while shown.
    HealthBar* hpBar = nullptr;
    Ref<Collider> colliderBlockPlayer;
    float radiusFindTarget = 10;
    float radiusExitTarget = 15;
    int _typeAttack = 0;
    int score = 200;
    float speedMove = 1;
    float speedRot = 2;
    float speedAnim = 1;
    Color aimColor{0.9f, 0.15f, 0.1f, 1};
    Color colorOutline{0.2f, 0.5f, 1, 1};
    NavMeshAgent* agent = nullptr;
    shelter::ProceduralRoom* curentRoom = nullptr;
    ObjectInventory* inventory = nullptr;
    RagdollHelper* ragdoll = nullptr;
    bool die = false;
    Animator* anim = nullptr;
    AttackSetting defoltWeapon;
    bool LookAtTarget = true;
    AudioMix death, hurt;
    /// Heard when it first notices a target; with `hurt` and `death` taken from the kind's
    /// voice in the sound bank when the content gives none.
    AudioMix call;
    Vec3 SpawnPosition{0};
    float radiusSpawmPos = 900;
    bool init = false;
    Vec3 correctPos{-10000, -10000, 0};
    Quat correctRot{1, 0, 0, 0};
    /// The body container: its loot table ("Loot/Zombie") and the name it shows.
    std::string lootTable;
    std::string nameShow;
    /// Resource path of its animation controller ("Animators/Zombie").
    std::string controller;
    /// Its size against the build the controller's clips were made for, per axis (a boss
    /// twice as wide and 1.8 times as tall: 2, 1.8, 1.8); the clips' positions follow it.
    Vec3 bodyScale{1};

    Enemy();
    static void Register(Registry& registry);

    GameObject* target() const { return _target.get(); }
    Player* targetPlayer() const;
    /// 0 when this peer simulates the enemy, else 1; the agent runs exactly where it is 0.
    int typeNetwork();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    virtual void Init();
    virtual void Think() {}
    virtual void TargetLost() {}
    virtual void Dead();
    virtual void StartAnimationAttack() { defoltWeapon.StartAnimationAttack(); }
    virtual void EndAnimationAttack() { defoltWeapon.EndAnimationAttack(); }
    virtual void ReloadGun() {}
    virtual void Reload() {}
    /// A footstep of the walk and run clips: a puff of dust off the ground and the ground's step,
    /// softer than the player's.
    void Step();

    void FindTarget(float minDist);
    void FolowingTarget(bool follow);
    void SetDestination(Vec3 point);
    void Rotation(Vec3 direction, float speed);
    bool RayForward(float dist);
    bool SphereForward(float dist);
    bool isStoppingAgent(float magnitude) const;
    void ShowBar() override;
    void CloseBar();

    // Animation parameters, set on every peer.
    void AnimSetFloat(const std::string& key, float value);
    void AnimSetBool(const std::string& key, bool value);
    void AnimSetInt(const std::string& key, int value);
    void AnimSetTrigget(const std::string& key);
    void AnimSetSpeed(float speed);
    void _AnimSetFloat(const std::string& key, float value);
    void _AnimSetBool(const std::string& key, bool value);
    void _AnimSetInt(const std::string& key, int value);
    void _AnimSetTrigget(const std::string& key);
    void _AnimSetSpeed(float speed);

    // Remote-call receivers.
    void _SetSpawnPoint(int x, int z);
    /// The simulating peer's target (a character's network number; -1 none), so the copy's
    /// landings and hooks find the player they are aimed at.
    void _SetTarget(int player);
    void _DamageMessage(float damage);
    void _showDamage(int damage);
    void _dead();
    void _switchOnLoot();
    /// A copy's bag, holding what the simulating peer drew.
    void _switchOnLoot(std::vector<FastItem> items);

    // IDamage.
    void DamageMessage(float damage, KillerRef killer, bool boom) override;
    void Killed(int score) override;
    // IHealth.
    Transform& _transform() override { return transform(); }
    // ILivingTarget.
    bool IsLivingTarget() const override { return !die; }
    void ShowTargetBar(bool show) override;
    // What rooms see.
    GameObject& RoomEnemyObject() override { return gameObject(); }
    bool IsAlive() const override { return !die; }
    shelter::ProceduralRoom* CurentRoom() const override { return curentRoom; }
    void SetCurentRoom(shelter::ProceduralRoom* room) override { curentRoom = room; }
    void AddRemoveListener(std::function<void(GameObject&)> listener) override {
        Remove.push_back(std::move(listener));
    }
    bool IndividualHP() const override { return individualHP; }

    /// State stream written by the simulating peer.
    struct StreamState {
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        float health = 0;
        float maxHealth = 0;
    };
    StreamState WriteState() const;
    void ReadState(const StreamState& state);

protected:
    /// Starts a delayed step that does nothing once the enemy is dead.
    RoutineHandle After(float seconds, std::function<void()> step);
    /// Stops every routine of the enemy (the chunk attachment too) and starts a new recovery.
    void Recover(float seconds, std::function<void()> step);
    Random& random() const;
    float Distance() const;
    void CallRemote(int target, const std::string& method, nlohmann::ordered_json args, bool buffered = false);
    /// A landing: its effect and sound, and its damage to the target inside the band.
    void Land(const ParticleSettingAttack& attack);
    /// Hurts the target; a hit that takes health is logged ("<name> <how> the player").
    /// Only the target's own peer takes the health: a copy of a character ignores hits.
    void HurtTarget(float damage, std::string_view how);

private:
    Routine AttachToChunk();
    Routine Delayed(float seconds, std::function<void()> step);
    bool RoomClosed() const;
    void MakeBody();
    void FollowStream(float dt);
    void ShareTarget();
    Ref<GameObject> sharedTarget_;
    Outline* outline_ = nullptr;
    bool removed_ = false;
    int lastNetworkType_ = -1;
};

/// Registers the enemy types, their fields and the methods animation events and remote calls name.
void RegisterEnemyTypes(Registry& registry);

}  // namespace hd
