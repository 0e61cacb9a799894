/*
 * Carries an enemy from its spawn to a searchable body and then a loot bag. Awake gathers or adds
 * the components, Init sets weapons, health and home, and Update gains, keeps or drops a target
 * and leaves the fighting to Think. Online one peer simulates the enemy and the others hold copies
 * that follow a streamed state; typeNetwork tells them apart, and animation, damage and death
 * travel as remote calls to the methods whose names begin with an underscore. DamageMessage leads
 * to Dead, and enabling the dead object again makes the bag and removes the body.
 */
#include "enemies/enemy.h"

#include "combat/effects.h"
#include "combat/health_bars.h"
#include "combat/hit_box.h"
#include "combat/loot_bag.h"
#include "combat/surface_sounds.h"
#include "core/core.h"
#include "core/game_manager.h"
#include "core/sound_manager.h"
#include "enemies/enemy_network.h"
#include "items/actions.h"
#include "items/catalogue.h"
#include "items/container.h"
#include "items/loot.h"
#include "platform/animation/animation.h"
#include "platform/core/log.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/render/decals.h"
#include "platform/render/outline.h"
#include "platform/resources/resources.h"
#include "player/player.h"
#include "shelter/procedural_room.h"

#include <cmath>
#include <map>
#include <optional>

namespace hd {
namespace {

constexpr float kHome = 1;  // squared distance under which the enemy is at home

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

/// Controllers are parsed once per path and shared by every enemy that uses them.
/// A controller file either holds a whole controller or names a `base` controller and the
/// events its kinds do not receive (`withoutEvents`), so kinds share the clips without being
/// sent events meant for others.
Result<nlohmann::ordered_json> ControllerJson(const std::string& path) {
    auto json = resources::LoadJson(path);
    if (!json) return Error{json.error()};
    if (!json->contains("base")) return *json;
    const auto& base = (*json)["base"];
    const auto& without = json->value("withoutEvents", nlohmann::ordered_json::array());
    if (!base.is_string() || !without.is_array() || base.get<std::string>() == path)
        return Error{path + ": \"base\" names another controller, \"withoutEvents\" lists event names"};
    auto full = resources::LoadJson(base.get<std::string>());
    if (!full) return Error{full.error()};
    // The base is read as it stands and its own `base` would not be followed, so a chain would
    // yield a controller without clips.
    if (full->contains("base")) return Error{path + ": its base has a base of its own"};
    // Events are walked from last to first because erasing one shifts those behind it: with events
    // 0, 1 and 2, removing 1 leaves 0, the next to be looked at, in its place.
    if (auto clips = full->find("clips"); clips != full->end() && clips->is_object())
        for (auto& clip : *clips)
            if (auto events = clip.find("events"); events != clip.end() && events->is_array())
                for (size_t k = events->size(); k-- > 0;)
                    if (std::find(without.begin(), without.end(), (*events)[k].value("function", "")) != without.end())
                        events->erase(k);
    return *full;
}

Result<std::shared_ptr<const AnimatorController>> LoadController(const std::string& path) {
    static std::map<std::string, std::shared_ptr<const AnimatorController>> cache;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto json = ControllerJson(path);
    // Failures are not cached, so a broken file is read and reported again for each enemy that
    // names it.
    if (!json) return Error{json.error()};
    auto parsed = AnimatorController::FromJson(*json, path);
    if (!parsed) return Error{parsed.error()};
    cache[path] = *parsed;
    return *parsed;
}

void PlayMix(const AudioMix& mix) {
    if (SoundManager* sound = Core::sound.get()) sound->PlayOneShot(mix);
}

void PlayMix(const AudioMix& mix, Vec3 position) {
    if (SoundManager* sound = Core::sound.get()) sound->PlayAt(mix, position, SoundPriority::voice);
}

// Zombies groan, mutants scream, raiders shout.
const AudioMix& VoiceOf(std::string_view kind) {
    // The word may stand anywhere in the name, and "Mutant" is tested first; a name with neither
    // word gets the groan.
    const SoundBank& bank = SoundBank::Get();
    if (kind.find("Mutant") != std::string_view::npos) return bank.mutantScream;
    if (kind.find("Raider") != std::string_view::npos) return bank.raiderShout;
    return bank.zombieGroan;
}

/// Where the enemy should stand: placed over furniture (a shelf top, or a piece drawn without a
/// collider) the agent snaps onto a walkable top above the floor, where the enemy could neither
/// come down nor be met by level shots. Then the walkable floor nearest below is taken: the
/// lowest surface under it.
Vec3 GroundedSpawn(const Enemy& enemy, Vec3 at) {
    const auto* navigation = enemy.engine().FindSystem<NavigationSystem>();
    auto* physics = PhysicsWorld::Of(enemy.engine());
    if (!navigation || !navigation->hasNavMesh() || !physics) return at;
    constexpr float kHeight = 0.5f;
    std::optional<float> ground;
    // The ray starts half a unit up, so a surface level with the feet is hit as well, and looks 20
    // units down. All hits are needed, not the first, since the lowest one counts.
    for (const RaycastHit& hit : physics->RaycastAll(at + Vec3(0, kHeight, 0), -math::Up, 20, layers::kDefaultRaycast,
                                                      QueryTriggers::Ignore)) {
        const Transform& t = hit.collider->transform();
        // The enemy's own colliders lie under the start of the ray and would pass for ground.
        if (&t == &enemy.transform() || t.IsChildOf(enemy.transform())) continue;
        ground = ground ? std::min(*ground, hit.point.y) : hit.point.y;
    }
    // Less than half a unit above the ground counts as standing on it: with the floor at 0, a
    // spawn at 0.3 is kept and one at 1.2 goes on to the search.
    if (!ground || at.y - *ground < kHeight) return at;
    const Vec3 floor(at.x, *ground, at.z);
    // Probes the spot itself, then rings of 12 points, 30 degrees apart, at radii from 0.5 to 5:
    // at most 121 probes, nearest ring first. A probe that snaps to a surface half a unit or more
    // from the floor's height is refused, so another table top is not taken. When nothing fits,
    // the spawn stays where it was.
    for (float radius = 0; radius <= 5; radius += 0.5f) {
        const int steps = radius == 0 ? 1 : 12;
        for (int k = 0; k < steps; ++k) {
            const float angle = glm::two_pi<float>() * float(k) / float(steps);
            const Vec3 probe = floor + Vec3(std::cos(angle), 0, std::sin(angle)) * radius;
            if (auto hit = navigation->SamplePosition(probe, kHeight); hit && std::abs(hit->position.y - floor.y) < kHeight)
                return hit->position;
        }
    }
    return at;
}

/// A body's hit-box parts go to the dead layer and stop being solid: the body lying on the
/// floor is walked over (in a doorway it would shut the way) and stops no more bullets.
void LayDownParts(GameObject& o) {
    if (o.layer() == Enemy::kHitBoxLayer) {
        o.SetLayer(Enemy::kDeadLayer);
        for (Collider* c : o.GetComponents<Collider>()) c->SetIsTrigger(true);
    }
    // Children are visited whatever the layer of this object, since hit boxes may sit at any
    // depth.
    for (Transform* child : o.transform().children()) LayDownParts(child->gameObject());
}

}  // namespace

// --- attack settings ---------------------------------------------------------------------

AttackSetting::AttackSetting(Enemy& enemy, std::vector<Ref<GameObject>> objects, Count band)
    : weaponsGO(std::move(objects)), distanceAttack(band) {
    InitWeapon(enemy);
}

void AttackSetting::InitWeapon(Enemy& enemy) {
    // `weapons` runs parallel to `weaponsGO`: an object that is gone or carries no weapon stores
    // null rather than being skipped. DropWeapon relies on equal indices, and the loops below test
    // for null because of this.
    weapons.clear();
    for (const Ref<GameObject>& o : weaponsGO) {
        IEnemyWeapon* w = o ? o->GetComponent<IEnemyWeapon>() : nullptr;
        weapons.push_back(w);
        if (w) w->StartWeapon(enemy);
    }
}

void AttackSetting::StartAnimationAttack() {
    for (IEnemyWeapon* w : weapons)
        if (w) w->StartAnimationAttack();
}

void AttackSetting::EndAnimationAttack() {
    for (IEnemyWeapon* w : weapons)
        if (w) w->EndAnimationAttack();
}

void AttackSetting::StartAnimation() {
    for (IEnemyWeapon* w : weapons)
        if (w) w->StartAnimation();
}

void AttackSetting::Shoot() {
    for (IEnemyWeapon* w : weapons)
        if (w) w->Shoot();
}

void AttackSetting::SetActive(bool value) {
    // Nothing is switched until InitWeapon has filled `weapons`.
    if (weapons.empty()) return;
    for (const Ref<GameObject>& o : weaponsGO)
        if (o) o->SetActive(value);
}

bool AttackSetting::onAttacked() const {
    // The first weapon answers for the whole setting.
    return !weapons.empty() && weapons.front() && weapons.front()->onAttacked();
}

void AttackSetting::DropWeapon(Enemy& owner) {
    // Only the simulating peer drops the weapon, or each copy would add one of its own.
    if (!dropWeapon || !SimulatesEnemy(owner)) return;
    const InventoryScript& catalogue = Catalogue();
    for (size_t k = 0; k < weaponsGO.size() && k < weapons.size(); ++k) {
        IEnemyWeapon* w = weapons[k];
        if (!w || w->idWeapon() == -1) return;
        GameObject* o = weaponsGO[k].get();
        if (!o || !o->activeSelf()) continue;  // only the firearm the raider carries
        o->SetActive(false);
        const Item* kind = catalogue.Find(w->idWeapon());
        if (!kind) continue;
        FastItem item = catalogue.GetFastItem(w->idWeapon(), owner.engine().random());
        // A dropped weapon is nearly worn out: a roll of 10 with a maximum of 200 leaves 20. The
        // result is cut to a whole number, so a roll of 5 with a maximum of 50 gives 2, not 2.5.
        if (kind)
            item.status = float(int(kind->StatusCount.max / 100.0f * float(owner.engine().random().Range(5, 15))));
        InstantiateWorldItem(item, o->transform().position(), o->transform().rotation());
    }
}

void ParticleSettingAttack::AudioPlay() const {
    PlayMix(audio);
}

// --- enemy -----------------------------------------------------------------------------

Enemy::Enemy() {
    maxHealth = 100;
    health = 100;
}

Random& Enemy::random() const {
    return engine().random();
}

Player* Enemy::targetPlayer() const {
    return _target ? _target->GetComponent<Player>() : nullptr;
}

// Gives 0 where the enemy is simulated and 1 for a copy. It is more than a getter: it also
// switches the agent on or off to match, so calling it after the role or `die` has changed brings
// the agent into line.
int Enemy::typeNetwork() {
    const int type = SimulatesEnemy(*this) ? 0 : 1;
    // A copy whose master left takes over from the state it last received.
    if (type == 0 && lastNetworkType_ == 1 && !die)
        log::Info("{}: simulated here from now on, at ({:.1f}, {:.1f}) with health {}", gameObject().name(),
                  transform().position().x, transform().position().z, health);
    lastNetworkType_ = type;
    // A body stays off the crowd, which would push it about and steer the living round it.
    const bool moves = type == 0 && !die;
    if (agent && agent->enabled() != moves) agent->SetEnabled(moves);
    return type;
}

void Enemy::Step() {
    if (die) return;
    const Vec3 feet = transform().position();
    StepPuff(engine(), feet, gameObject());
    if (SoundManager* sound = Core::sound.get())
        sound->PlayAt(StepSoundAt(engine(), feet, gameObject(), sound->ground()), feet, SoundPriority::footstep, kStepVolume);
}

// Gives 0 without a target, which a range test could take for point-blank, so `_target` must be
// checked before the result is used.
float Enemy::Distance() const {
    return _target ? glm::distance(transform().position(), _target->transform().position()) : 0;
}

void Enemy::Awake() {
    agent = gameObject().GetComponent<NavMeshAgent>();
    if (!agent) agent = &gameObject().AddComponent<NavMeshAgent>();
    agent->updateRotation = false;  // the enemy turns itself toward its target
    anim = gameObject().GetComponent<Animator>();
    if (!anim && !controller.empty()) {
        if (auto c = LoadController(controller)) {
            anim = &gameObject().AddComponent<Animator>();
            anim->SetController(*c);
        } else {
            // The enemy lives on without an animator; the code that uses `anim` tests it for null.
            log::Error("{}: {}", gameObject().name(), c.error());
        }
    }
    if (anim) anim->bodyScale = bodyScale;
    ragdoll = gameObject().GetComponent<RagdollHelper>();
    outline_ = gameObject().GetComponent<Outline>();
    if (!outline_) outline_ = &gameObject().AddComponent<Outline>();
    outline_->SetEnabled(false);
    // Body parts on the hit-box layer route hits on them to this enemy.
    for (Collider* part : gameObject().GetComponentsInChildren<Collider>(true)) {
        GameObject& o = part->gameObject();
        // Passed over are the enemy's own root, parts on other layers and parts that already have
        // a HitBox, so a template may set up its own.
        if (&o == &gameObject() || o.layer() != kHitBoxLayer || o.GetComponent<HitBox>()) continue;
        o.AddComponent<HitBox>().SetHitBox(gameObject());
    }
    MakeBody();
    if (!gameObject().GetComponent<GroundShadow>()) {
        const auto* capsule = gameObject().GetComponent<CapsuleCollider>();
        // A capsule of radius 0.4 gives a shadow of 0.6; without a capsule 0.45 is used.
        gameObject().AddComponent<GroundShadow>().radius = capsule ? capsule->radius() * 1.5f : 0.45f;
    }
    const AudioMix& voice = VoiceOf(gameObject().name());
    // Only sounds the template left empty are filled with the voice of the kind.
    for (AudioMix* mix : {&hurt, &death, &call})
        if (mix->shotAudio.empty()) *mix = voice;
    if (anim) anim->SetFloat("SpeedMove", speedAnim);
}

void Enemy::MakeBody() {
    inventory = gameObject().GetComponent<ObjectInventory>();
    if (!inventory) inventory = &gameObject().AddComponent<ObjectInventory>();
    inventory->nameShow = nameShow.empty() ? gameObject().name() : nameShow;
    // Items set on the inventory itself win over the loot table, which is then not even read.
    if (!lootTable.empty() && inventory->itemConfig.empty()) {
        if (auto table = LootTable::Load(lootTable, Catalogue()))
            inventory->itemConfig = table->items;
        else
            log::Error("{}: {}", gameObject().name(), table.error());
    }
    // A living enemy cannot be searched.
    inventory->visible = false;
    // Dead turns both flags round, which opens the body for searching.
    inventory->use = true;
}

void Enemy::Start() {
    if (!die) Init();
}

void Enemy::OnEnable() {
    if (!die) {
        // The first start waits for Start, when the room that made the enemy has claimed it.
        if (init) defoltWeapon.EndAnimationAttack();
    } else if (typeNetwork() == 0 && !removed_) {
        // Set before anything is made, so enabling the body once more cannot produce a second bag.
        removed_ = true;
        // Loot that was already generated and has all been taken: the body goes without leaving a
        // bag.
        if (inventory && inventory->initGenerate && inventory->items.empty()) {
            if (EnemiesOnline()) EnemyNetwork::Current()->Destroy(gameObject());
            else engine().Destroy(gameObject());
        } else if (EnemiesOnline()) {
            // The bag is drawn here and its contents sent, so every peer finds the same loot;
            // the body goes at once, so this peer's own bag cannot wait for a call to itself.
            _switchOnLoot();
            nlohmann::ordered_json items = nlohmann::ordered_json::array();
            if (inventory)
                for (const FastItem& item : inventory->items)
                    items.push_back(nlohmann::ordered_json::binary(Core::ToByteArray(&item)));
            // Sent to the others only, as this peer's bag was made just above. The items select
            // the overload that stores them instead of drawing new ones.
            CallRemote(int(CallTarget::Others), "_switchOnLoot", std::move(items));
            EnemyNetwork::Current()->Destroy(gameObject());
        } else {
            _switchOnLoot();
            engine().Destroy(gameObject());
        }
    }
    if (anim) anim->SetFloat("SpeedMove", speedAnim);
}

void Enemy::OnDisable() {
    CloseBar();
}

void Enemy::Init() {
    if (init) return;
    init = true;
    defoltWeapon.InitWeapon(*this);
    // Taken before health is scaled, so the score does not grow with the number of players: 100
    // health gives 20.
    score = int(maxHealth / 5);
    int players = 1;
    if (EnemiesOnline() && curentRoom) players = std::max<int>(1, int(EnemyNetwork::Current()->Players().size()));
    // Online, in a room, health grows with the players: 100 becomes 300 for three. Elsewhere the
    // factor is 1.
    maxHealth *= float(players);
    health = maxHealth;
    agent->speed = speedMove;
    // Must come before SpawnPosition is stored and the agent is warped, as both take the corrected
    // position.
    transform().SetPosition(GroundedSpawn(*this, transform().position()));
    if (GameManager* gm = Core::gameManager.get()) {
        aimColor = gm->red;
        colorOutline = gm->blue;
    }
    SpawnPosition = transform().position();
    // A copy's agent is switched off; it follows the stream.
    const bool simulated = typeNetwork() == 0;
    if (simulated) {
        agent->Warp(transform().position());
        transform().Rotate(Vec3(0, float(random().Range(0, 360)), 0));
    }
    StartRoutine(AttachToChunk());
    if (simulated && EnemiesOnline())
        CallRemote(int(CallTarget::Others), "_SetSpawnPoint",
                   {int(SpawnPosition.x), int(SpawnPosition.z)}, true);
}

Routine Enemy::AttachToChunk() {
    // Only the open world groups enemies by chunk; a shelter enemy has nothing to wait for.
    if (!Core::openWorldMap) co_return;
    for (;;) co_await Wait::Seconds(1);
}

void Enemy::_SetSpawnPoint(int x, int z) {
    // Copies receive whole coordinates without a height: a home at x 12.7, z -3.4 arrives as 12,
    // -3 at height 0. ReadState later replaces `correctPos` with exact positions.
    SpawnPosition = correctPos = Vec3(float(x), 0, float(z));
    StartRoutine(AttachToChunk());
}

void Enemy::ShareTarget() {
    // Update calls this each frame, but a message goes out only when the target has changed; -1
    // says that no player is chased.
    if (!EnemiesOnline() || sharedTarget_ == _target) return;
    sharedTarget_ = _target;
    const Player* p = targetPlayer();
    CallRemote(int(CallTarget::Others), "_SetTarget", {p ? EnemyNetwork::Current()->PlayerId(*p) : -1});
}

void Enemy::_SetTarget(int player) {
    EnemyNetwork* net = EnemyNetwork::Current();
    Player* p = net ? net->PlayerById(player) : nullptr;
    // A copy does not chase, but it keeps the target so that a peer taking over the enemy goes on
    // with the same one.
    _target = p ? &p->gameObject() : nullptr;
}

bool Enemy::RoomClosed() const {
    // An enemy without a room counts as open. While its room is closed it neither looks for
    // targets nor takes damage.
    return curentRoom && !curentRoom->isOpened;
}

void Enemy::Update() {
    if (die) return;
    if (outline_) {
        auto* player = dynamic_cast<Player*>(Core::player.get());
        const bool aimed = player && player->targetNPS.get() == &gameObject();
        outline_->SetEnabled(aimed);
        if (aimed) outline_->color = aimColor;
    }
    // A copy stops here: it runs neither the target search nor Think, so decisions are made on one
    // peer.
    if (typeNetwork() != 0) {
        FollowStream(engine().time().deltaTime);
        return;
    }
    ShareTarget();
    const Vec3 position = transform().position();
    const Vec3 home = SpawnPosition - position;
    const float d2 = glm::dot(home, home);
    if (Player* p = targetPlayer(); p && p->die) {
        _target = nullptr;
        TargetLost();
    } else if (_target && !p) {
        _target = nullptr;  // the chased object went away
        TargetLost();
    }
    // While it has no target the enemy searches only at home; one that gave up the chase first
    // walks back, unless a hit makes it look round sooner.
    if (!_target && d2 < kHome) {
        if (agent->enabled()) agent->Stop();
        AnimSetBool("Walk", false);
        FindTarget(radiusFindTarget);
    }
    // Online the search is repeated during the chase, so the enemy can turn to a player who has
    // come nearer.
    if (EnemiesOnline() && _target) FindTarget(radiusFindTarget);
    // Catches health that ran out without DamageMessage, such as a value ReadState stored before
    // this peer took over.
    if (health <= 0 && !die) {
        Dead();
        return;
    }
    // The limit is compared with a squared distance: a radiusSpawmPos of 400 lets the enemy go 20
    // units from home.
    if (d2 >= radiusSpawmPos && _target) {
        _target = nullptr;
        TargetLost();
    }
    if (!_target && d2 > kHome) {
        // On the way home there is no target to face, so the agent turns the enemy; with a target
        // this is switched off again and Rotation does it.
        agent->updateRotation = true;
        SetDestination(SpawnPosition);
        FolowingTarget(true);
        AnimSetBool("Walk", true);
    }
    if (_target) {
        agent->updateRotation = false;
        if (LookAtTarget) Rotation(_target->transform().position() - position, speedRot);
        Think();
    }
}

void Enemy::FollowStream(float dt) {
    // An x this low is taken to mean that no position has arrived, and the copy stays put.
    if (correctPos.x <= -10000) return;
    EnemyNetwork* net = EnemyNetwork::Current();
    const float rate = net ? net->sendRate() : 20;
    const Vec3 p = transform().position();
    // A gap too wide to glide over is jumped: with speedMove 3 and a rate of 20 that is more than
    // 60 units. Below it each frame closes a share of the gap, 0.32 for a frame of 0.016 s, and
    // all of it from 0.05 s on.
    if (glm::distance(correctPos, p) > speedMove * rate)
        transform().SetPosition(correctPos);
    else
        transform().SetPosition(glm::mix(p, correctPos, std::min(1.0f, dt * rate)));
    transform().SetRotation(glm::slerp(transform().rotation(), correctRot, std::min(1.0f, dt * rate)));
}

Enemy::StreamState Enemy::WriteState() const {
    return {transform().position(), transform().rotation(), health, maxHealth};
}

void Enemy::ReadState(const StreamState& state) {
    // Position and rotation are only goals that FollowStream moves toward, while health applies at
    // once. Zero health does not kill the copy here; its death comes through _dead or a local hit.
    correctPos = state.position;
    correctRot = state.rotation;
    health = state.health;
    maxHealth = state.maxHealth;
}

void Enemy::FindTarget(float minDist) {
    if (RoomClosed()) return;
    const Vec3 p = transform().position();
    const bool hadTarget = bool(_target);
    // Its destructor runs at each return below, so the call sounds whichever branch found the
    // target, and only when there was none before.
    struct CallOnNotice {
        Enemy& self;
        bool hadTarget;
        ~CallOnNotice() {
            if (!hadTarget && self._target && !self.die) PlayMix(self.call, self.transform().position());
        }
    } callOnNotice{*this, hadTarget};
    if (EnemiesOnline()) {
        for (Player* player : EnemyNetwork::Current()->Players()) {
            if (!player) continue;
            const float d = glm::distance(player->transform().position(), p);
            if (d < minDist && !player->die && player->curentRoom == curentRoom) {
                _target = &player->gameObject();
                FolowingTarget(true);
                // Lowering the limit makes the nearest player win: with a radius of 10 and players
                // at 8 and 5, the first is taken and then replaced by the second.
                minDist = d;
            }
        }
        return;
    }
    auto* player = dynamic_cast<Player*>(Core::player.get());
    if (player && !player->die && glm::distance(player->transform().position(), p) <= minDist) {
        _target = &player->gameObject();
        FolowingTarget(true);
    }
}

void Enemy::FolowingTarget(bool follow) {
    if (!agent || !agent->enabled()) return;
    agent->SetStopped(!follow);
}

void Enemy::SetDestination(Vec3 point) {
    if (agent && agent->enabled() && agent->isOnNavMesh()) agent->SetDestination(point);
}

bool Enemy::isStoppingAgent(float magnitude) const {
    // True while the target is farther off than the stopping distance: 5 away with a stopping
    // distance of 2 gives true. Without an agent it is false.
    return agent && agent->stoppingDistance < magnitude;
}

void Enemy::Rotation(Vec3 direction, float speed) {
    direction = Flat(direction);
    // Normalising a zero vector would put NaN into the rotation.
    if (glm::length(direction) < 1e-4f) return;
    const Quat look = math::LookRotation(glm::normalize(direction));
    // The share of the remaining turn made this frame: speed 5 and 0.02 s give 0.1. The clamp
    // stops a long frame from turning past the target.
    const float t = std::clamp(engine().time().deltaTime * speed, 0.0f, 1.0f);
    transform().SetRotation(glm::slerp(transform().rotation(), look, t));
}

namespace {

bool HitsTarget(const std::optional<RaycastHit>& hit, const GameObject* target) {
    if (!hit || !hit->collider || !target) return false;
    // Roots are compared, so a hit on any part of the target counts, whichever child holds the
    // collider.
    return &hit->collider->transform().root() == &const_cast<GameObject*>(target)->transform().root();
}

LayerMask EnemyAttackMask() {
    if (GameManager* gm = Core::gameManager.get()) return gm->gameSetting.enemyMaskAttack;
    return VellGameSetting{}.enemyMaskAttack;
}

}  // namespace

bool Enemy::RayForward(float dist) {
    PhysicsWorld* world = PhysicsWorld::Of(engine());
    if (!world || !_target) return false;
    // From chest height: at the feet the ray would graze the floor.
    const Vec3 from = transform().position() + Vec3(0, 1, 0);
    // The first thing hit must be the target, so a wall between them, or an enemy that has not yet
    // turned to it, gives false.
    return HitsTarget(world->Raycast(from, transform().forward() * dist, kUnlimitedDistance, EnemyAttackMask(),
                                     QueryTriggers::Ignore),
                      _target.get());
}

bool Enemy::SphereForward(float dist) {
    PhysicsWorld* world = PhysicsWorld::Of(engine());
    if (!world || !_target) return false;
    const Vec3 from = transform().position() + Vec3(0, 1, 0);
    // The sphere has the agent's radius, so a gap too narrow for the enemy's body counts as
    // blocked.
    return HitsTarget(world->SphereCast(from, agent ? agent->radius : 0.5f, transform().forward() * dist, 30,
                                        EnemyAttackMask(), QueryTriggers::Ignore),
                      _target.get());
}

// --- bars ------------------------------------------------------------------------------

void Enemy::ShowBar() {
    if (OtherHealthBar* bars = CurrentHealthBars())
        hpBar = &bars->UpdateBar(inventory ? inventory->nameShow : gameObject().name(), HealthRef(this),
                                 agent ? agent->height : 2, kBarRed);
}

void Enemy::CloseBar() {
    // The shared bar closes only while it still shows this enemy.
    if (OtherHealthBar* bars = CurrentHealthBars(); bars && hpBar) bars->CloseBar(*hpBar, this);
    hpBar = nullptr;
}

void Enemy::ShowTargetBar(bool show) {
    if (show) ShowBar();
    else CloseBar();
}

// --- animation parameters --------------------------------------------------------------

void Enemy::CallRemote(int target, const std::string& method, nlohmann::ordered_json args, bool buffered) {
    // Offline the call is dropped without a word, so whatever must also happen on this peer has to
    // be done by the caller.
    if (EnemyNetwork* net = EnemyNetwork::Current())
        net->Call(*this, CallTarget(target), method, std::move(args), buffered);
}

void Enemy::AnimSetFloat(const std::string& key, float value) {
    // An unchanged value ends here, so the calls Think makes each frame send nothing while the
    // state holds. A copy or an offline enemy sets its own animator; the simulating peer sends to
    // all, itself included. The setters below work the same way.
    if (!anim || anim->GetFloat(key) == value) return;
    if (typeNetwork() == 1 || !EnemiesOnline()) return _AnimSetFloat(key, value);
    CallRemote(int(CallTarget::All), "_AnimSetFloat", {key, value});
}

void Enemy::AnimSetBool(const std::string& key, bool value) {
    if (!anim || anim->GetBool(key) == value) return;
    if (typeNetwork() == 1 || !EnemiesOnline()) return _AnimSetBool(key, value);
    CallRemote(int(CallTarget::All), "_AnimSetBool", {key, value});
}

void Enemy::AnimSetInt(const std::string& key, int value) {
    if (!anim || anim->GetInt(key) == value) return;
    if (typeNetwork() == 1 || !EnemiesOnline()) return _AnimSetInt(key, value);
    CallRemote(int(CallTarget::All), "_AnimSetInt", {key, value});
}

void Enemy::AnimSetTrigget(const std::string& key) {
    // A trigger has no value to compare, so each call fires, and online each is sent.
    if (!anim) return;
    if (typeNetwork() == 1 || !EnemiesOnline()) return _AnimSetTrigget(key);
    CallRemote(int(CallTarget::All), "_AnimSetTrigget", {key});
}

void Enemy::AnimSetSpeed(float speed) {
    if (!anim || anim->GetFloat("Speed") == speed) return;
    if (typeNetwork() == 1 || !EnemiesOnline()) return _AnimSetSpeed(speed);
    CallRemote(int(CallTarget::All), "_AnimSetSpeed", {speed});
}

void Enemy::_AnimSetFloat(const std::string& key, float value) {
    if (anim) anim->SetFloat(key, value);
}
void Enemy::_AnimSetBool(const std::string& key, bool value) {
    if (anim) anim->SetBool(key, value);
}
void Enemy::_AnimSetInt(const std::string& key, int value) {
    if (anim) anim->SetInt(key, value);
}
void Enemy::_AnimSetTrigget(const std::string& key) {
    if (anim) anim->SetTrigger(key);
}
void Enemy::_AnimSetSpeed(float speed) {
    if (anim) anim->SetFloat("Speed", speed);
}

// --- damage and death ------------------------------------------------------------------

void Enemy::DamageMessage(float damage, KillerRef killer, bool /*boom*/) {
    // NaN would turn health into NaN, which never compares as <= 0, so the enemy could not die; a
    // negative amount would heal it.
    if (!std::isfinite(damage) || damage < 0) {
        log::Info("{}: damage {} ignored", gameObject().name(), damage);
        return;
    }
    if (die || RoomClosed()) return;
    PlayMix(hurt, transform().position());
    // Fractions are dropped: 12.9 takes 12 health and 0.8 takes none.
    const int d = int(damage);
    health -= float(d);
    if (health <= 0 && !die) {
        Dead();
        if (IDamage* k = killer.get()) k->Killed(score);
    }
    // A copy has already lowered its own health for a quick response; the master now applies the
    // same damage, and its streamed health then replaces the copy's. No killer is sent along, so
    // the score goes to the one known on this peer.
    if (typeNetwork() == 1) {
        CallRemote(int(CallTarget::MasterClient), "_DamageMessage", {damage});
        return;
    }
    if (EnemiesOnline()) CallRemote(int(CallTarget::Others), "_showDamage", {d});
    _showDamage(d);
    // A hit makes an enemy without a target look round at once, even when it is away from home.
    if (!_target && !die) FindTarget(radiusFindTarget);
}

void Enemy::Land(const ParticleSettingAttack& attack) {
    if (attack.particle) (void)attack.particle->Instantiate(engine(), transform().position(), Quat(1, 0, 0, 0));
    attack.AudioPlay();
    // Range is measured at the moment of landing, so a target that got away in time is not hurt,
    // though effect and sound still play.
    if (_target && attack.MayAttack(Distance())) HurtTarget(attack.damage.GetCount(random()), "lands on");
}

void Enemy::HurtTarget(float damage, std::string_view how) {
    IDamage* victim = _target ? DamageReceiverOf(*_target).get() : nullptr;
    if (!victim) return;
    const Player* p = targetPlayer();
    // Health is compared before and after because the player may take less than was dealt; the log
    // gives what got through.
    const float before = p ? p->health : 0;
    victim->DamageMessage(damage, KillerRef(this), false);
    if (p && p->health < before) log::Info("{} {} the player ({:.1f} damage)", gameObject().name(), how, before - p->health);
}

void Enemy::_DamageMessage(float damage) {
    DamageMessage(damage, nullptr, false);
}

void Enemy::_showDamage(int damage) {
    if (hpBar && CurrentHealthBars()) hpBar->ShowDamage(damage);
}

void Enemy::Killed(int /*score*/) {
    log::Info("{} killed player", gameObject().name());
}

void Enemy::_dead() {
    // A copy may already have died from a hit on its own peer when the master's message comes.
    if (!die) Dead();
}

void Enemy::Dead() {
    PlayMix(death, transform().position());
    // Set early because later steps depend on it: typeNetwork below takes the agent off the crowd,
    // and steps delayed with After are skipped.
    die = true;
    if (typeNetwork() == 0) log::Info("{} died", gameObject().name());
    CloseBar();
    if (agent && agent->enabled()) {
        agent->Stop();
        agent->SetEnabled(false);
    }
    AnimSetBool("Walk", false);
    AnimSetInt("Attack_type", 0);
    // Layer 1 is silenced so that it does not go on playing over the death.
    if (anim && anim->layerCount() > 1) anim->SetLayerWeight(1, 0);
    gameObject().SetLayer(kDeadLayer);
    gameObject().SetTag("Case");
    if (inventory) {
        inventory->visible = true;
        inventory->use = false;
    }
    // The local player stops aiming at the body.
    if (auto* local = dynamic_cast<Player*>(Core::player.get()); local && local->targetNPS.get() == &gameObject())
        local->targetNPS = nullptr;
    // The body is offered to the player by its container's own reach, which also withdraws it
    // when the body goes; a body added here from afar would be left behind in the player's list.
    EndAnimationAttack();
    if (outline_) outline_->color = colorOutline;
    // A ragdoll takes over the body's fall; without one the parts are laid down and the death
    // animation plays.
    if (ragdoll) {
        ragdoll->SetActive(true);
    } else {
        LayDownParts(gameObject());
        AnimSetTrigget("Dead");
    }
    if (colliderBlockPlayer) colliderBlockPlayer->SetEnabled(false);
    // Only the master sends this, so the copies that run Dead on receiving it do not send it on.
    if (EnemiesOnline() && EnemyNetwork::Current()->isMaster())
        CallRemote(int(CallTarget::Others), "_dead", nlohmann::ordered_json::array());
    if (!Remove.empty()) {
        // A copy is walked because a listener may change `Remove` while it runs.
        auto listeners = Remove;
        for (auto& listener : listeners) listener(gameObject());
    } else if (curentRoom) {
        // The room is told directly only when nobody listens.
        curentRoom->RemoveEnemy(gameObject());
    }
}

void Enemy::_switchOnLoot(std::vector<FastItem> items) {
    if (inventory) {
        inventory->items = std::move(items);
        // Marks the received items as final, so the overload below does not draw its own.
        inventory->initGenerate = true;
    }
    _switchOnLoot();
}

void Enemy::_switchOnLoot() {
    if (inventory && !inventory->initGenerate) inventory->GenerateItems();
    GameObject& bag = CreateRandomLootBag(engine(), transform().position(), transform().rotation(),
                                          inventory ? inventory->items : std::vector<FastItem>{},
                                          inventory ? inventory->nameShow : gameObject().name());
    if (curentRoom) bag.transform().SetParent(&curentRoom->transform(), true);
}

// --- delayed steps ---------------------------------------------------------------------

Routine Enemy::Delayed(float seconds, std::function<void()> step) {
    co_await Wait::Seconds(seconds);
    // Checked after the wait, since the enemy may have died meanwhile.
    if (!die) step();
}

RoutineHandle Enemy::After(float seconds, std::function<void()> step) {
    return StartRoutine(Delayed(seconds, std::move(step)));
}

void Enemy::Recover(float seconds, std::function<void()> step) {
    // Stopping first leaves `step` as the one thing pending, so repeated calls restart the wait
    // instead of piling up.
    StopAllRoutines();
    After(seconds, std::move(step));
}

}  // namespace hd
