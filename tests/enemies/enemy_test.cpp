// The base behaviour every enemy shares: perception, leash, health, damage and death.
#include "enemy_fixture.h"
#include "enemies/spawn_enemy.h"
#include "core/sound_manager.h"
#include "items/container.h"
#include "platform/core/log.h"
#include "shelter/procedural_room.h"
#include "player/camera_controll.h"
#include "ui/controls/controls.h"

#include <cmath>

namespace hd {
namespace {

using test::EnemyWorld;
using test::FakeEnemyNetwork;

class EnemyBase : public EnemyWorld {};

TEST_F(EnemyBase, PerceptionAndLeash) {
    struct Case {
        const char* what;
        Vec3 enemyAt;   // where the enemy stands when the frame runs (home is the origin)
        Vec3 playerAt;
        bool hadTarget;  // it was chasing the player before
        bool playerDead;
        bool expectTarget;
    };
    // In the 31-unit case the player stands only 2 units from the enemy, so it is the distance
    // from home, not from the player, that ends the chase. At 20 units the square is 400, within
    // 900, and the target stays.
    const Case cases[] = {
        {"at home, player 10 units away: noticed (inclusive)", {0, 0, 0}, {10, 0, 0}, false, false, true},
        {"at home, player 10.5 units away: not noticed", {0, 0, 0}, {10.5f, 0, 0}, false, false, false},
        {"chasing 20 units from home: keeps the target", {20, 0, 0}, {24, 0, 0}, true, false, true},
        {"31 units from home (961 > 900): drops the target", {31, 0, 0}, {33, 0, 0}, true, false, false},
        {"away from home, player near: no search", {5, 0, 0}, {7, 0, 0}, false, false, false},
        {"the target died: dropped", {0, 0, 0}, {3, 0, 0}, true, true, false},
    };
    for (const Case& c : cases) {
        Enemy& enemy = Spawn("Zombie");
        PutPlayer(c.playerAt);
        player->die = c.playerDead;
        // Home, position and target are forced only now, because the frame inside PutPlayer may
        // already have changed them.
        enemy.SpawnPosition = Vec3(0);
        enemy.transform().SetPosition(c.enemyAt);
        enemy._target = c.hadTarget ? &player->gameObject() : nullptr;
        // Called directly, so one decision is judged without the rest of a frame moving anything.
        enemy.Update();
        EXPECT_EQ(enemy.target() != nullptr, c.expectTarget) << c.what;
        // The player is shared by all cases and must be alive again for the next one.
        player->die = false;
        engine.Destroy(enemy.gameObject());
        Frames(1);
    }
}

TEST_F(EnemyBase, ALeashedEnemyWalksHomeAndLooksAgainOnlyThereOrWhenHit) {
    Enemy& enemy = Spawn("Zombie");
    enemy.SpawnPosition = Vec3(0);
    enemy.transform().SetPosition({31, 0, 0});
    // The agent has a position of its own. Both are moved, so that the way home starts from where
    // the enemy stands.
    enemy.agent->Warp({31, 0, 0});
    enemy._target = &player->gameObject();
    PutPlayer({33, 0, 0});
    enemy.Update();
    ASSERT_EQ(enemy.target(), nullptr);
    EXPECT_LT(glm::distance(enemy.agent->destination(), Vec3(0)), 0.5f) << "it walks home";
    // The player is 2 units away but was not looked for, as the enemy is off its home. The hit
    // names no killer, yet it still makes the enemy find the player.
    enemy.DamageMessage(1, nullptr, false);
    EXPECT_EQ(enemy.target(), &player->gameObject()) << "a hit wakes it up";
}

TEST_F(EnemyBase, HealthScoreAndDamage) {
    Enemy& alone = Spawn("Zombie");
    EXPECT_EQ(alone.score, int(60 / 5)) << "score from the template's health";
    // 7.9 is cut to 7, which leaves 53 of 60.
    alone.DamageMessage(7.9f, nullptr, false);
    EXPECT_FLOAT_EQ(alone.health, 60 - 7) << "damage is truncated before it is subtracted";

    // A negative amount would heal, and NaN would spoil the health for good. Such hits must leave
    // it unchanged and say so in the log.
    for (float bad : {-5.0f, std::nanf(""), INFINITY}) {
        log::Capture capture;
        const float before = alone.health;
        alone.DamageMessage(bad, nullptr, false);
        EXPECT_FLOAT_EQ(alone.health, before) << bad;
        EXPECT_TRUE(capture.Contains("ignored")) << bad;
    }

    // Three players in an online room: 300 health, worth a fifth of the unscaled 100.
    FakeEnemyNetwork net;
    // Only the number of entries matters here, so the same player may stand in three times.
    net.players = {player, player, player};
    EnemyNetwork::SetCurrent(&net);
    auto& room = engine.CreateObject("Room").AddComponent<shelter::ProceduralRoom>();
    // Made without Spawn, because health is scaled and the score worked out in the first frame:
    // maxHealth and the room have to be set before it. 100 times three players gives 300, while
    // the score stays 100 / 5 = 20.
    auto made = Instantiate(engine, "Enemy/Zombie", Placement{});
    ASSERT_TRUE(made);
    Enemy& shared = *(*made)->GetComponent<Enemy>();
    shared.maxHealth = 100;
    shared.curentRoom = &room;
    Frames(1);
    EXPECT_FLOAT_EQ(shared.health, 300);
    EXPECT_FLOAT_EQ(shared.maxHealth, 300);
    EXPECT_EQ(shared.score, 20);
    EXPECT_EQ(net.Count("_SetSpawnPoint"), 1);
}

TEST_F(EnemyBase, NothingHappensBeforeTheRoomOpens) {
    Enemy& enemy = Spawn("Zombie");
    auto& room = engine.CreateObject("Room").AddComponent<shelter::ProceduralRoom>();
    // A new room is closed until isOpened is set, and the enemy does nothing while its room is
    // closed.
    enemy.curentRoom = &room;
    PutPlayer({2, 0, 0});
    enemy.Update();
    // This hit is dropped, not saved up for later: health is still full afterwards.
    enemy.DamageMessage(20, nullptr, false);
    EXPECT_EQ(enemy.target(), nullptr);
    EXPECT_FLOAT_EQ(enemy.health, enemy.maxHealth);
    room.isOpened = true;
    // Nothing but the room has changed since the last Update, so the target found now is due to
    // its opening.
    enemy.Update();
    EXPECT_EQ(enemy.target(), &player->gameObject());
}

TEST_F(EnemyBase, OnlinePerceptionIsStrictAndKeepsToTheRoom) {
    FakeEnemyNetwork net;
    net.players = {player};
    EnemyNetwork::SetCurrent(&net);
    auto& roomA = engine.CreateObject("A").AddComponent<shelter::ProceduralRoom>();
    auto& roomB = engine.CreateObject("B").AddComponent<shelter::ProceduralRoom>();
    roomA.isOpened = roomB.isOpened = true;
    struct Case {
        const char* what;
        float distance;
        shelter::ProceduralRoom* playerRoom;
        bool expectTarget;
    };
    // Offline a player at exactly 10 units is noticed, as the perception test shows; online the
    // same distance is just outside.
    const Case cases[] = {
        {"exactly 10 units: not noticed online", 10, &roomA, false},
        {"9 units, same room", 9, &roomA, true},
        {"2 units, another room", 2, &roomB, false},
    };
    for (const Case& c : cases) {
        Enemy& enemy = Spawn("Zombie");
        enemy.curentRoom = &roomA;
        player->curentRoom = c.playerRoom;
        PutPlayer({c.distance, 0, 0});
        // Put back at the origin after PutPlayer's frame, so that the distance is exactly the one
        // in the table.
        enemy.transform().SetPosition(Vec3(0));
        enemy.SpawnPosition = Vec3(0);
        enemy.FindTarget(enemy.radiusFindTarget);
        EXPECT_EQ(enemy.target() != nullptr, c.expectTarget) << c.what;
        engine.Destroy(enemy.gameObject());
        Frames(1);
    }
}

TEST_F(EnemyBase, EachKindSpeaksInItsOwnVoiceFromWhereItStandsAndStepsSoftly) {
    AudioSystem& audio = InstallAudio(engine);
    Core::sound = &SoundManager::Create(engine);
    Core::sound->SetSoundVolume(0.8f);
    const SoundBank& bank = SoundBank::Get();
    // The voices playing one of `mix`'s clips.
    auto playing = [&](const AudioMix& mix) {
        std::vector<AudioSystem::Voice> found;
        for (const auto& voice : audio.voices())
            if (std::find(mix.shotAudio.begin(), mix.shotAudio.end(), voice.clip) != mix.shotAudio.end()) found.push_back(voice);
        return found;
    };
    const std::pair<const char*, const AudioMix*> kinds[] = {
        {"Zombie", &bank.zombieGroan}, {"MutantJumper", &bank.mutantScream}, {"RaiderShotgun", &bank.raiderShout}};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        const auto& [name, voice] = kinds[i];
        SCOPED_TRACE(name);
        // The three stand at x = -20, 0 and 20, far from the player, so no cry of having noticed
        // someone mixes with the cry of pain.
        Enemy& enemy = Spawn(name, {float(i) * 20 - 20, 0, 0});
        const size_t before = playing(*voice).size();
        enemy.DamageMessage(1, nullptr, false);
        const auto hurt = playing(*voice);
        ASSERT_EQ(hurt.size(), before + 1) << "a hurt enemy cries out";
        EXPECT_TRUE(hurt.back().positioned);
        EXPECT_EQ(hurt.back().position, enemy.transform().position());
        EXPECT_EQ(hurt.back().priority, SoundPriority::voice);
    }

    // A zombie calls when it notices the player; its steps are the floor's, softer than the
    // player's, and stop with its death.
    Enemy& zombie = Spawn("Zombie", {0, 0, 30});
    const size_t calls = playing(bank.zombieGroan).size();
    PutPlayer({5, 0, 30});  // noticed in this frame or the next
    // Called once more in case the frame ran the enemy before the player's move showed. The check
    // below also proves that noticing cries out once, even if both updates saw the player.
    zombie.Update();
    ASSERT_TRUE(zombie.target());
    EXPECT_EQ(playing(bank.zombieGroan).size(), calls + 1);
    const AudioMix& steps = bank.step(Core::sound->ground());
    zombie.Step();
    const auto stepped = playing(steps);
    ASSERT_EQ(stepped.size(), 1u);
    EXPECT_EQ(stepped[0].priority, SoundPriority::footstep);
    // The sound setting of 0.8 chosen above is multiplied by the enemy's own step factor.
    EXPECT_FLOAT_EQ(stepped[0].volume, 0.8f * Enemy::kStepVolume);
    zombie.DamageMessage(1000, nullptr, false);
    // Counted from before the player was noticed: one call on noticing, one for the blow and one
    // for the death make three.
    EXPECT_EQ(playing(bank.zombieGroan).size(), calls + 3) << "the blow's cry, then its death's";
    zombie.Step();
    EXPECT_EQ(playing(steps).size(), 1u) << "the dead do not walk";
}

TEST_F(EnemyBase, DeathRunsOnceAndTellsItsRoomOnce) {
    FakeEnemyNetwork net;
    net.master = false;  // a copy: the master's "_dead" may arrive after a local kill
    EnemyNetwork::SetCurrent(&net);
    Enemy& enemy = Spawn("Zombie");
    int removed = 0;
    enemy.AddRemoveListener([&](GameObject&) { ++removed; });
    enemy.DamageMessage(1000, nullptr, false);
    ASSERT_TRUE(enemy.die);
    // Plays the master's late message by hand. The enemy is already dead, so the remove listeners
    // must not run a second time.
    enemy._dead();
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(enemy.gameObject().layer(), Enemy::kDeadLayer);
    EXPECT_EQ(enemy.gameObject().tag(), "Case");
    EXPECT_EQ(net.Count("_DamageMessage"), 1) << "a copy forwards the hit to the master";
    // The amount is forwarded as it was given, not cut down to the 60 health the zombie had. It is
    // also the last call sent, so dying on a copy sends nothing after it.
    EXPECT_FLOAT_EQ(net.sent.back().args[0].get<float>(), 1000);
}

TEST_F(EnemyBase, ABodyLyingInTheWayDoesNotStopThePlayer) {
    for (const char* kind : {"Zombie", "ZombieFat"}) {
        // The first case leaves the player beyond the body, so each one starts again from the same
        // spot.
        PutPlayer({60, 0, 60});
        Enemy& enemy = Spawn(kind, {60, 0, 61.5f});
        enemy.DamageMessage(1000, nullptr, false);
        Seconds(2);  // the death clip lays it down
        EXPECT_FALSE(enemy.agent->enabled()) << kind << ": a body is off the crowd";
        const Quat screen = player->cameraControll ? player->cameraControll->ScreenSpace() : Quat(1, 0, 0, 0);
        // The stick works in screen directions, which the camera's rotation turns into world
        // directions. The inverse finds the stick position that walks along world +z; without a
        // camera it is simply (0, 1).
        const Vec3 north = glm::inverse(screen) * Vec3(0, 0, 1);
        JoystickManager::SetAxis("Move", Vec2(north.x, north.z), true);
        Seconds(1.5f);
        // The stick is let go, or the player would keep walking into the next case.
        JoystickManager::SetAxis("Move", Vec2(0), false);
        // Straight over it: pushed aside, a player in a doorway would be stuck behind it.
        EXPECT_GT(player->transform().position().z, 63) << kind;
        // The body lies 1.5 units ahead, at z = 61.5. Passing z = 63 while x stays within 0.3 of
        // 60 means the player went over it, not around.
        EXPECT_NEAR(player->transform().position().x, 60, 0.3f) << kind;
        engine.Destroy(enemy.gameObject());
        Frames(1);
    }
}

TEST_F(EnemyBase, TheKillerIsCreditedWithTheScore) {
    struct Killer : Component, IDamage {
        // No score is negative, so -1 shows that Killed has not been called yet.
        int score = -1;
        void DamageMessage(float, KillerRef, bool) override {}
        void Killed(int s) override { score = s; }
    };
    auto& killer = engine.CreateObject("Killer").AddComponent<Killer>();
    Enemy& enemy = Spawn("Zombie");
    // With 60 health the first hit leaves 30, so nobody is credited. The second brings it to
    // exactly 0, which counts as dead.
    enemy.DamageMessage(30, KillerRef(&killer), false);
    EXPECT_EQ(killer.score, -1);
    enemy.DamageMessage(30, KillerRef(&killer), false);
    EXPECT_EQ(killer.score, enemy.score);
    enemy.DamageMessage(30, KillerRef(&killer), false);
    EXPECT_EQ(killer.score, enemy.score) << "a body takes no more hits";
}

TEST_F(EnemyBase, AnEnemyPlacedOverNothingSolidStandsOnTheFloorBeside) {
    // The navigation mesh keeps a table top whose table has no collider: an enemy put there
    // would hang in the air, out of reach and above every level shot.
    GameObject& table = engine.CreateObject("Table");
    // The box is 0.4 high and centred at 1.2, so the top is at 1.4, the height at which the first
    // case puts its enemy.
    table.transform().SetPosition({40, 1.2f, 40});
    table.AddComponent<BoxCollider>().SetSize({3, 0.4f, 3});
    Frames(1);
    NavigationSystem& nav = NavigationSystem::Of(engine);
    ASSERT_TRUE(nav.Build(nav.CollectGeometry(), {}, "floor").ok());
    // Destroyed only after the mesh is built and without building it again. The mesh keeps a
    // walkable patch at table height with no collider under it.
    engine.Destroy(table);
    Frames(1);
    struct Case { Vec3 at; bool moved; };
    const Case cases[] = {{{40, 1.4f, 40}, true}, {{30, 0, 30}, false}};
    for (const Case& c : cases) {
        Enemy& enemy = Spawn("Zombie", c.at);
        const Vec3 p = enemy.transform().position();
        EXPECT_LT(p.y, 0.3f) << c.at.x;
        // The enemy over the missing table may be shifted sideways, but by less than 3 units. The
        // one on real floor must stay where it was put, so the correction does not touch good
        // positions.
        EXPECT_LT(glm::distance(Vec2(p.x, p.z), Vec2(c.at.x, c.at.z)), c.moved ? 3.0f : 0.01f) << c.at.x;
        engine.Destroy(enemy.gameObject());
        Frames(1);
    }
}

TEST_F(EnemyBase, ABodyIsOfferedOnlyWithinReachAndNeverOutlivesItsOffer) {
    // Shot dead from afar, then removed before the player came near: nothing of it is left in
    // the player's list of things to use.
    PutPlayer({60, 0, 60});
    // 7 units is within the 10 at which a player is noticed but too far to use the body. The enemy
    // therefore knows its player when it dies, and distance alone must keep the body off the list.
    Enemy& far = Spawn("Zombie", {60, 0, 67});
    far.FindTarget(far.radiusFindTarget);
    ASSERT_EQ(far.targetPlayer(), player);
    far.DamageMessage(1000, nullptr, false);
    Frames(2);
    EXPECT_TRUE(player->nearObjects.empty()) << "out of reach";
    engine.Destroy(far.gameObject());
    // A frame follows Destroy so that the removal has taken effect before the list is read.
    Frames(1);
    EXPECT_TRUE(player->nearObjects.empty());
    // Killed within reach: offered, and withdrawn with the body.
    Enemy& near = Spawn("Zombie", {60, 0, 61.5f});
    near.DamageMessage(1000, nullptr, false);
    Frames(2);
    EXPECT_EQ(player->nearObjects.size(), 1u);
    engine.Destroy(near.gameObject());
    Frames(1);
    EXPECT_TRUE(player->nearObjects.empty());
}

TEST_F(EnemyBase, ADeadBodyBecomesABagOrGoesWhenEmpty) {
    Enemy& looted = Spawn("Zombie");
    looted.DamageMessage(1000, nullptr, false);
    // Marks the loot as already drawn, so that the empty list below is taken as it is and not
    // filled.
    looted.inventory->initGenerate = true;  // searched and emptied
    looted.inventory->items.clear();
    // Switching the body off and on again is what makes a dead enemy turn into a bag or disappear.
    looted.gameObject().SetActive(false);
    looted.gameObject().SetActive(true);
    Frames(1);
    EXPECT_TRUE(engine.FindComponents<Enemy>().empty()) << "removed";
    EXPECT_EQ(engine.FindComponents<ObjectInventory>().size(), 0u) << "without a bag";

    Enemy& full = Spawn("Zombie");
    full.DamageMessage(1000, nullptr, false);
    full.inventory->initGenerate = true;
    full.inventory->items = {FastItem()};
    full.gameObject().SetActive(false);
    full.gameObject().SetActive(true);
    Frames(1);
    EXPECT_TRUE(engine.FindComponents<Enemy>().empty());
    // The body's own inventory goes with the body, so the single one left is the new bag.
    ASSERT_EQ(engine.FindComponents<ObjectInventory>().size(), 1u) << "a bag holds what the body held";
    EXPECT_EQ(engine.FindComponents<ObjectInventory>().front()->items.size(), 1u);
}

TEST_F(EnemyBase, OnlineTheMasterDrawsTheBagAndSendsItsContentsToTheCopies) {
    FakeEnemyNetwork net;
    EnemyNetwork::SetCurrent(&net);
    FastItem item;
    item.index = 3;
    item.type = 0;
    item.count = 2;
    Enemy& body = Spawn("Zombie");
    body.DamageMessage(1000, nullptr, false);
    body.inventory->initGenerate = true;
    body.inventory->items = {item};
    body.gameObject().SetActive(false);
    body.gameObject().SetActive(true);
    Frames(1);
    EXPECT_TRUE(engine.FindComponents<Enemy>().empty());
    ASSERT_EQ(engine.FindComponents<ObjectInventory>().size(), 1u) << "the master's own bag, made at once";
    ASSERT_EQ(net.Count("_switchOnLoot"), 1);
    const auto sent = std::find_if(net.sent.begin(), net.sent.end(), [](const auto& c) { return c.method == "_switchOnLoot"; });
    EXPECT_EQ(sent->target, CallTarget::Others);
    ASSERT_EQ(sent->args.size(), 1u);
    // The one item travels as binary data in the call's only argument. Decoding it with
    // FromByteArray shows that index and count arrive unchanged.
    const auto& bytes = sent->args[0].get_binary();
    auto decoded = Core::FromByteArray<FastItem>(Bytes(bytes.begin(), bytes.end()));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->index, 3);
    EXPECT_EQ(decoded->count, 2);

    // A copy's bag holds what the master drew, not a draw of its own.
    net.master = false;
    Enemy& copy = Spawn("Zombie");
    copy.DamageMessage(1000, nullptr, false);
    // The dead copy's own inventory is of the same type as a bag, so it is remembered here and
    // left out of the count below.
    ObjectInventory* own = copy.inventory;
    // Two items are sent on purpose: the master's bag from the first half is still in the world
    // with one, and the size tells them apart.
    copy._switchOnLoot({item, item});
    int bags = 0;
    for (ObjectInventory* bag : engine.FindComponents<ObjectInventory>())
        if (bag != own && bag->items.size() == 2) ++bags;
    EXPECT_EQ(bags, 1);
}

}  // namespace
}  // namespace hd

namespace hd {
namespace {

TEST_F(EnemyBase, ASpawnerFillsItsSquareAndRefusesWhatItCannotFill) {
    auto zombie = Template::Load("Enemy/Zombie");
    ASSERT_TRUE(zombie);
    struct Case {
        const char* what;
        int count;
        bool withTemplate;
        bool withPoint;
        size_t expected;
    };
    const Case cases[] = {
        {"three around one point", 3, true, true, 3},
        {"a count of 0", 0, true, true, 0},
        {"no templates", 2, false, true, 0},
        {"no spawn points", 2, true, false, 0},
    };
    for (const Case& c : cases) {
        GameObject& point = engine.CreateObject("Point");
        point.transform().SetPosition({20, 0, 20});
        GameObject& o = engine.CreateObject("Spawner");
        // The spawner is filled in while inactive, as it makes its enemies once it is switched on.
        o.SetActive(false);
        auto& spawner = o.AddComponent<SpawnEnemy>();
        spawner.countEnemy = c.count;
        if (c.withTemplate) spawner.enemyes = {*zombie};
        if (c.withPoint) spawner.PointSpawnEnemy = {&point};
        o.SetActive(true);
        Frames(1);
        // The enemies are made as children of the spawner, which keeps those of one case apart
        // from any others.
        const auto made = o.GetComponentsInChildren<Enemy>();
        EXPECT_EQ(made.size(), c.expected) << c.what;
        for (Enemy* e : made) {
            // Measured from SpawnPosition, since the enemy itself may have moved during the frame.
            // The square is not centred on the point: for a point at 20, x and z run from 15.5 to
            // 23.5.
            const Vec3 d = e->SpawnPosition - point.transform().position();
            EXPECT_TRUE(d.x >= -4.5f && d.x <= 3.5f && d.z >= -4.5f && d.z <= 3.5f) << c.what;
        }
        engine.Destroy(o);
        engine.Destroy(point);
        Frames(1);
    }
}

}  // namespace
}  // namespace hd
