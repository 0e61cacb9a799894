// Raiders and their firearms, the hook, and the bosses' timed attacks on the virtual clock.
#include "combat/projectiles.h"
#include "enemies/asset_bundle_enemy.h"
#include "enemies/bosses.h"
#include "enemies/hook_weapon.h"
#include "enemies/raiders.h"
#include "enemy_fixture.h"
#include "core/game_services.h"
#include "items/actions.h"
#include "items/catalogue.h"
#include "shelter/procedural_generate.h"
#include "shelter/procedural_room.h"

#include <map>

namespace hd {
namespace {

// The enemy world with the item catalogue loaded and a spawner that only records. Whatever a dying
// raider or boss drops lands in `dropped` rather than in the world, so a test can count it and
// read its status.
class RaidersAndBosses : public test::EnemyWorld {
protected:
    void SetUp() override {
        EnemyWorld::SetUp();
        catalogue = &engine.CreateObject("InventoryScript").AddComponent<InventoryScript>();
        ASSERT_TRUE(catalogue->Load().ok());
        // The spawner outlives a single test and the lambda captures `this`, so TearDown must
        // clear it before the fixture goes. Left in place, the next drop would write into a
        // destroyed vector.
        SetWorldItemSpawner([this](const FastItem& item, Vec3, Quat) { dropped.push_back(item); });
    }
    void TearDown() override {
        SetWorldItemSpawner(nullptr);
        EnemyWorld::TearDown();
    }
    InventoryScript* catalogue = nullptr;
    std::vector<FastItem> dropped;
};

// Twelve raiders are spawned and killed in turn. For each one, the firearm shown, the first entry
// of `defoltWeapon` and the item that falls must be the same gun.
TEST_F(RaidersAndBosses, ARaiderCarriesOneOfItsFirearmsAndDropsOnlyThat) {
    std::map<std::string, int> carried;
    for (int k = 0; k < 12; ++k) {
        auto& raider = Spawn<SimpleRaider>("Raider");
        ASSERT_EQ(raider.weapons.size(), 3u);
        // Counting the active objects, rather than stopping at the first, is what catches a raider
        // that shows two firearms at once.
        int shown = 0;
        GameObject* chosen = nullptr;
        for (const Ref<GameObject>& w : raider.weapons)
            if (w->activeSelf()) {
                ++shown;
                chosen = w.get();
            }
        ASSERT_EQ(shown, 1) << "exactly one firearm is shown";
        EXPECT_EQ(raider.defoltWeapon.weaponsGO.front().get(), chosen);
        ++carried[chosen->name()];
        // Earlier raiders' drops are still in the list, so it is emptied just before the kill. The
        // size of 1 below then belongs to this raider alone.
        dropped.clear();
        raider.DamageMessage(1000, nullptr, false);
        ASSERT_EQ(dropped.size(), 1u) << "only the carried firearm falls";
        const auto* gun = chosen->GetComponent<EnemyDistanceWeapon>();
        EXPECT_EQ(dropped.front().index, gun->idWeapon());
        const Item* kind = catalogue->Find(gun->idWeapon());
        ASSERT_NE(kind, nullptr);
        // A dropped firearm is nearly worn out: its status lies between 5 % and 14 % of the kind's
        // maximum. The lower bound is cut to a whole number, so a maximum of 50 gives 2.5, hence
        // 2, up to 7.
        EXPECT_GE(dropped.front().status, int(kind->StatusCount.max * 5 / 100));
        EXPECT_LE(dropped.front().status, kind->StatusCount.max * 14 / 100);
        EXPECT_FALSE(chosen->activeSelf()) << "the dropped firearm leaves the hand";
        engine.Destroy(raider.gameObject());
        Frames(1);
    }
    // The map is keyed by the firearm's name, so its size is the number of different guns seen
    // over the twelve spawns. Two are enough to rule out a constant choice.
    EXPECT_GE(carried.size(), 2u) << "the choice is drawn, not fixed";
}

// The master draws a firearm and sends its index through `_InitWeapon`. A copy waits for that
// call, accepts the first valid index and holds to it.
TEST_F(RaidersAndBosses, InARoomTheCopiesCarryTheFirearmTheMasterDrew) {
    test::FakeEnemyNetwork net;
    EnemyNetwork::SetCurrent(&net);
    // Gives the index of the one firearm shown, -1 when none is and -2 when there are several.
    // Comparing it with a valid index therefore also proves that no second firearm is visible.
    const auto shownIndex = [](const SimpleRaider& r) {
        int index = -1;
        for (size_t k = 0; k < r.weapons.size(); ++k)
            if (r.weapons[k]->activeSelf()) index = index == -1 ? int(k) : -2;
        return index;
    };
    auto& drawn = Spawn<SimpleRaider>("Raider");
    ASSERT_EQ(net.Count("_InitWeapon"), 1);
    const auto sent = std::find_if(net.sent.begin(), net.sent.end(), [](const auto& c) { return c.method == "_InitWeapon"; });
    EXPECT_EQ(sent->target, CallTarget::Others);
    EXPECT_EQ(shownIndex(drawn), sent->args[0].get<int>()) << "the copies are told the firearm shown here";

    // From here the fake network reports this peer as a copy, so the next raider must spawn
    // without drawing. It has to be set before Spawn, because the draw happens during spawning.
    net.master = false;
    auto& copy = Spawn<SimpleRaider>("Raider");
    EXPECT_EQ(shownIndex(copy), -1) << "a copy draws nothing itself";
    copy._InitWeapon(7);  // out of range: ignored
    EXPECT_EQ(shownIndex(copy), -1);
    copy._InitWeapon(2);
    EXPECT_EQ(shownIndex(copy), 2);
    EXPECT_EQ(copy.defoltWeapon.weaponsGO.front().get(), copy.weapons[2].get());
    ASSERT_FALSE(copy.defoltWeapon.weapons.empty());
    EXPECT_NE(copy.defoltWeapon.weapons.front(), nullptr) << "the firearm arriving late still gets its owner";
    copy._InitWeapon(0);  // once drawn, it stays
    EXPECT_EQ(shownIndex(copy), 2);
}

// Follows the magazine through its count: with "Shoot" off nothing is spent, 29 shots out of 30
// leave one round, and the next shot starts the reload.
TEST_F(RaidersAndBosses, TheMagazineEmptiesIntoAReloadAndNoShotWithoutShoot) {
    auto& raider = Spawn<LowRaider>("Raider");
    auto* gun = dynamic_cast<EnemyDistanceWeapon*>(raider.defoltWeapon.weapons.front());
    ASSERT_NE(gun, nullptr);
    raider.anim->SetBool("Shoot", false);
    gun->Shoot();
    EXPECT_EQ(gun->clips, gun->maxClips) << "\"Shoot\" false fires nothing";
    raider.anim->SetBool("Shoot", true);
    for (int k = 0; k < 29; ++k) gun->Shoot();
    EXPECT_EQ(gun->clips, 1);
    EXPECT_EQ(raider.typeAttack, LowRaider::TypeAttack::attack);
    // The last round refills the count in the same call, so `clips` cannot tell that a reload is
    // running. The `wait` state carries that, and `Reload()` is what returns the raider to
    // `attack`.
    gun->Shoot();
    EXPECT_EQ(gun->clips, gun->maxClips) << "full again at once";
    EXPECT_EQ(raider.typeAttack, LowRaider::TypeAttack::wait) << "it stands still until the reload ends";
    raider.Reload();
    EXPECT_EQ(raider.typeAttack, LowRaider::TypeAttack::attack);
}

// Takes one hook through a miss, a catch and a switch-off in mid-flight. After each of them both
// `thrown()` and `hooked` must be false, or the player would stay held.
TEST_F(RaidersAndBosses, TheHookCatchesOncePullsAndAlwaysLetsGo) {
    auto& boss = Spawn<BossMutant>("BossMutant");
    auto* hook = boss.hookWeapon->GetComponent<HookWeapon>();
    ASSERT_NE(hook, nullptr);
    // A miss: thrown at an empty spot, it comes home without a catch.
    hook->StartHook(boss.transform().position() + Vec3(-6, 1.5f, 0), KillerRef(&boss));
    EXPECT_TRUE(hook->thrown());
    hook->StartHook(boss.transform().position() + Vec3(6, 1.5f, 0), KillerRef(&boss));  // refused while out
    // The frame limit turns a hook that never comes home into a failed expectation instead of an
    // endless loop. The later loops are bounded for the same reason.
    for (int k = 0; k < 600 && hook->thrown(); ++k) engine.Frame();
    EXPECT_FALSE(hook->thrown());
    EXPECT_FALSE(hook->hooked);
    // A catch: the player is pulled until the hook is home, then let go.
    PutPlayer(boss.transform().position() + Vec3(6, 0, 0));
    const float before = glm::distance(player->transform().position(), boss.transform().position());
    hook->StartHook(player->transform().position() + Vec3(0, 1, 0), KillerRef(&boss));
    // `hooked` is already false again when the loop ends, because the hook lets go at home. The
    // catch has to be noted while the frames run.
    bool caught = false;
    for (int k = 0; k < 600 && hook->thrown(); ++k) {
        engine.Frame();
        caught |= hook->hooked;
    }
    EXPECT_TRUE(caught);
    EXPECT_FALSE(hook->hooked) << "released at home";
    // The player starts 6 units away on the ground, so the pull must bring them to less than 4. A
    // shift of a few centimetres from a collision would not pass.
    EXPECT_LT(glm::distance(player->transform().position(), boss.transform().position()), before - 2);
    // Switched off mid-flight, it still lets go.
    hook->StartHook(player->transform().position() + Vec3(0, 1, 0), KillerRef(&boss));
    for (int k = 0; k < 600 && !hook->hooked; ++k) engine.Frame();
    // Deactivating the object must clear both flags at once: no frame runs between this call and
    // the two checks.
    hook->gameObject().SetActive(false);
    EXPECT_FALSE(hook->thrown());
    EXPECT_FALSE(hook->hooked);
}

// Two moments are timed. `attackState` drops after `timeSpitter`, and 0.2 s later the attack type
// returns to `none`, with `LookAtTarget` on again.
TEST_F(RaidersAndBosses, TheMutantBossSpinsForItsSpittingTimeThenFacesItsTargetAgain) {
    auto& boss = Spawn<BossMutant>("BossMutant");
    boss._target = &player->gameObject();
    PutPlayer(boss.transform().position() + Vec3(3, 0, 0));
    const float start = float(engine.time().time);
    boss.SetTypeAttack(BossMutant::spitter);
    float ended = -1, faced = -1;
    // `Think()` is called by hand before each frame, so the boss decides at every step of the
    // clock. The loop stops at the first frame where the attack type is `none` after the spin has
    // ended.
    for (int k = 0; k < 600 && faced < 0; ++k) {
        boss.Think();
        engine.Frame();
        const float t = float(engine.time().time);
        if (ended < 0 && !boss.attackState) ended = t;
        if (ended >= 0 && boss.typeAttack() == BossMutant::none) faced = t;
    }
    ASSERT_GE(ended, 0);
    EXPECT_NEAR(ended - start, boss.timeSpitter, 0.05f);
    ASSERT_GE(faced, 0);
    EXPECT_NEAR(faced - ended, 0.2f, 0.05f);
    EXPECT_TRUE(boss.LookAtTarget);
}

// Ending the throwing phase with a grenade still in hand must release it: the boss gives up its
// reference and the grenade counts as thrown.
TEST_F(RaidersAndBosses, AGrenadeStillInHandIsThrownWhenThePhaseEnds) {
    auto& boss = Spawn<BossRaider>("BossRaider");
    boss._target = &player->gameObject();
    boss.timerCalling = 1e6f;  // no call for reinforcements in between
    boss.SetTypeAttack(BossRaider::throwing);
    boss.InstantiateGranade();
    ASSERT_TRUE(boss.granadeGO);
    // The pointer is taken now because `EndThrowGranads()` clears `granadeGO`, and the test still
    // has to ask that same grenade whether it was thrown.
    Grenade* held = boss.granadeGO.get();
    boss.EndThrowGranads();
    EXPECT_FALSE(boss.granadeGO);
    EXPECT_TRUE(held->thrown());
    // The return to shooting is delayed by one second, so the wait goes just past it.
    Seconds(1.1f);
    EXPECT_EQ(boss.typeAttack(), BossRaider::shooting) << "shooting again a second later";
}

// Runs the boss through five calls in a room with a single exit. The reinforcements must come in
// waves of 1, 2 and 3, then 1 again, and appear at that exit.
TEST_F(RaidersAndBosses, TheRaiderBossCallsItsWavesInTurnThroughTheExits) {
    auto& catalogueObject = engine.CreateObject("AssetBundleEnemy").AddComponent<AssetBundleEnemy>();
    ASSERT_TRUE(catalogueObject.Load().ok());
    // `Core::enemies` is a global pointer to an object of this test's engine, so it is set back to
    // null at the end.
    Core::enemies = &catalogueObject;
    shelter::FloorSettings settings;
    auto& generator = engine.CreateObject("Generator").AddComponent<shelter::ProceduralGenerate>();
    generator.settings = &settings;
    shelter::Leaf leaf(5, 5, shelter::Point(0, 0));
    leaf.halls().push_back({5, 2, 3, 1, shelter::Direction::Right});
    auto& room = engine.CreateObject("BossRoom").AddComponent<shelter::ProceduralRoom>();
    room.generator = &generator;
    room.leaf = &leaf;
    room.isOpened = true;

    auto& boss = Spawn<BossRaider>("BossRaider");
    boss.curentRoom = &room;
    boss.timeCalling = 4;
    boss.defoltWeapon.distanceAttack.max = 0;  // the count needs no shots
    boss._target = &player->gameObject();
    PutPlayer({-20, 0, -20});  // beyond the reinforcements' reach, so they only arrive
    std::vector<size_t> callsAt;  // reinforcements already called when each call starts
    bool calling = false;
    // Five call starts are needed to measure four waves, since a wave's size is known only when
    // the following call begins. The limit of 2700 frames ends the loop if the calls stop coming.
    for (int k = 0; k < 60 * 45 && callsAt.size() < 5; ++k) {
        boss._target = &player->gameObject();
        engine.Frame();
        const bool now = boss.typeAttack() == BossRaider::callFrieds;
        // Only the change into the calling state counts. Without `calling`, a phase lasting many
        // frames would add an entry for each of them.
        if (now && !calling) callsAt.push_back(boss.called.size());
        calling = now;
        for (const Ref<GameObject>& e : boss.called)
            if (e) e->GetComponent<Enemy>()->health = 1e6f;  // they stay for the count
    }
    ASSERT_EQ(callsAt.size(), 5u);
    std::vector<size_t> waves;
    // Neighbouring totals are subtracted to get the wave sizes: totals of 0, 1, 3, 6 and 7 would
    // give 1, 2, 3 and 1.
    for (size_t k = 1; k < callsAt.size(); ++k) waves.push_back(callsAt[k] - callsAt[k - 1]);
    EXPECT_EQ(waves, (std::vector<size_t>{1, 2, 3, 1}));
    // Halls are measured in tiles, so the centre is scaled by `offsetTile` to reach world units.
    // `SpawnPosition` is compared with it because the enemies may have walked away since.
    const Vec3 exit = leaf.halls().front().GetCenter() * settings.offsetTile;
    for (const Ref<GameObject>& e : boss.called) {
        ASSERT_TRUE(e);
        EXPECT_LT(glm::distance(e->GetComponent<Enemy>()->SpawnPosition, exit), 1.5f) << "created at an exit";
    }
    Core::enemies = nullptr;
}

/// Game services that record the achievements reported to them; sign-in never answers.
class RecordingServices : public GameServicesProvider {
public:
    // How many times each identifier was reported complete. A second unlock shows up as 2 instead
    // of vanishing, as it would in a set.
    std::map<std::string, int> unlocked;
    void Authenticate(std::function<void(bool)>) override {}
    bool IsAuthenticated() const override { return true; }
    void ReportAchievement(const std::string& id, double percent) override {
        // Partial progress is left out: only a report of 100 percent or more counts as an unlock.
        if (percent >= 100) ++unlocked[id];
    }
    void IncrementAchievement(const std::string&, int) override {}
    void ReportScore(int64_t, const std::string&) override {}
    void ShowAchievementsUI() override {}
    void ShowLeaderboardUI() override {}
};

// Each boss is killed, then has `_dead()` called and takes damage again. The count must stay at 1,
// and comparing whole maps also rules out an unlock under another identifier.
TEST_F(RaidersAndBosses, EachBossUnlocksItsAchievementOnce) {
    auto& social = engine.CreateObject("Social").AddComponent<BrimSocialPlatforms>();
    auto services = std::make_unique<RecordingServices>();
    // The reference is taken before the pointer is moved away. Moving a `unique_ptr` leaves the
    // object where it is, so it stays valid while `social` keeps the provider.
    RecordingServices& recorded = *services;
    social.SetProvider(std::move(services));
    social.ids.zombieBoss = "zombie-id";  // the identifiers are settings
    Core::social = &social;
    for (const char* name : {"BossZombie", "BossMutant", "BossRaider"}) {
        Enemy& boss = Spawn(name);
        boss.DamageMessage(1e6f, nullptr, false);
        boss._dead();
        boss.DamageMessage(10, nullptr, false);
    }
    EXPECT_EQ(recorded.unlocked, (std::map<std::string, int>{{"achievement_mutant_boss", 1},
                                                             {"achievement_raider_boss", 1},
                                                             {"zombie-id", 1}}));
}

}  // namespace
}  // namespace hd

namespace hd {
namespace {

// Calls the clip events directly with a null target: the zombie boss must not start its leap, and
// the mutant boss must neither throw its hook nor enter an attack.
TEST_F(RaidersAndBosses, WithoutATargetTheLeapAndTheHookDoNothing) {
    // A copy has no target, and a target can go mid-clip: the events must not read one.
    auto& zombie = Spawn<BossZombie>("BossZombie");
    zombie._target = nullptr;
    const Vec3 at = zombie.transform().position();
    zombie.SetTypeAttack(BossZombie::jump);
    zombie.SetMoveJump(0);
    EXPECT_FALSE(zombie.moveJump);
    Seconds(0.5f);
    EXPECT_LT(glm::distance(zombie.transform().position(), at), 0.1f) << "no leap toward nothing";

    auto& mutant = Spawn<BossMutant>("BossMutant");
    mutant._target = nullptr;
    mutant.ThrowHook();
    auto* hook = mutant.hookWeapon ? mutant.hookWeapon->GetComponent<HookWeapon>() : nullptr;
    ASSERT_NE(hook, nullptr);
    EXPECT_FALSE(hook->thrown());
    EXPECT_FALSE(bool(mutant.attackState));
}

// First the master's side: which `_SetTarget` messages go out. Then the copy's side: `_SetTarget`
// is called as the network would, and the landing and the hook must act on the player it names.
TEST_F(RaidersAndBosses, TheMasterNamesItsTargetAndTheCopysLandingAndHookReachThatPlayer) {
    test::FakeEnemyNetwork net;
    net.players = {player};
    EnemyNetwork::SetCurrent(&net);
    // Collects the player numbers sent with `_SetTarget`, in order. Five frames with one target
    // set and then cleared must give just 0 and -1, where -1 stands for no target.
    const auto named = [&] {
        std::vector<int> ids;
        for (const auto& s : net.sent)
            if (s.method == "_SetTarget") ids.push_back(s.args[0].get<int>());
        return ids;
    };
    // The simulating peer tells the copies each change of target, once.
    auto& master = Spawn<BossZombie>("BossZombie");
    master._target = &player->gameObject();
    Frames(3);
    master._target = nullptr;
    Frames(2);
    EXPECT_EQ(named(), (std::vector<int>{0, -1}));
    engine.Destroy(master.gameObject());
    Frames(1);

    // A copy takes the named target: its landing hurts that player inside the band, and its
    // hook flies at that player.
    net.master = false;
    PutPlayer({1, 0, 0});
    auto& zombie = Spawn<BossZombie>("BossZombie");
    zombie._SetTarget(0);
    ASSERT_EQ(zombie.target(), &player->gameObject());
    const float before = player->health;
    zombie.JumpAttack();
    EXPECT_LT(player->health, before);
    // A number that matches no player clears the target instead of keeping the old one, so the
    // copy does not go on attacking someone the master no longer means.
    zombie._SetTarget(7);  // no such player
    EXPECT_EQ(zombie.target(), nullptr);
    engine.Destroy(zombie.gameObject());
    Frames(1);

    PutPlayer({6, 0, 0});
    auto& mutant = Spawn<BossMutant>("BossMutant");
    mutant._SetTarget(0);
    mutant.ThrowHook();
    auto* hook = mutant.hookWeapon ? mutant.hookWeapon->GetComponent<HookWeapon>() : nullptr;
    ASSERT_NE(hook, nullptr);
    bool caught = false;
    for (int k = 0; k < 600 && hook->thrown(); ++k) {
        engine.Frame();
        caught |= hook->hooked;
    }
    EXPECT_TRUE(caught) << "the copy's hook reaches the player it was thrown at";
    mutant._SetTarget(-1);
    EXPECT_EQ(mutant.target(), nullptr);
}

// A boss that ends an attack has its next step already waiting on a delay. Killing it inside that
// delay must keep the step from setting "Walk" or bringing its firearm back.
TEST_F(RaidersAndBosses, ABossKilledWhileItWaitsToAttackAgainStaysDown) {
    struct Case {
        const char* what;
        // The start is a function so that each boss is spawned only on its turn, after the one
        // before it has been destroyed.
        std::function<Enemy&()> start;  // a boss ending an attack: its next step is delayed
    };
    const Case cases[] = {
        {"BossZombie, 0.3 s before chasing again",
         [&]() -> Enemy& {
             auto& b = Spawn<BossZombie>("BossZombie");
             b.SetTypeAttack(BossZombie::punch);
             b.EndAnimationAttack();
             return b;
         }},
        {"BossMutant, 0.2 s before facing its target again",
         [&]() -> Enemy& {
             auto& b = Spawn<BossMutant>("BossMutant");
             b.SetTypeAttack(BossMutant::swiping);
             b.EndAnimationAttack();
             return b;
         }},
        {"BossRaider, 1 s before shooting again",
         [&]() -> Enemy& {
             auto& b = Spawn<BossRaider>("BossRaider");
             b.EndCalling();
             return b;
         }},
    };
    for (const Case& c : cases) {
        Enemy& boss = c.start();
        boss._target = &player->gameObject();
        boss.DamageMessage(100000, nullptr, false);
        ASSERT_TRUE(boss.die) << c.what;
        // Longer than the longest of the three delays, 1 s, so a step that was not cancelled would
        // have run by now.
        Seconds(1.5f);
        EXPECT_FALSE(boss.anim->GetBool("Walk")) << c.what;
        if (dynamic_cast<BossRaider*>(&boss)) {
            for (const Ref<GameObject>& w : boss.defoltWeapon.weaponsGO) {
                ASSERT_TRUE(w);
                EXPECT_FALSE(w->activeSelf()) << c.what << ": the dropped firearm stays gone";
            }
        }
        engine.Destroy(boss.gameObject());
        Frames(1);
    }
}

}  // namespace
}  // namespace hd
