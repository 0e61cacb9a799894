// The tutorial level: its steps stop time and show panels in the order the level walks the
// player through them; rooms lock while their enemies live; the light enemies notice the
// player only once their room's fight is on.
#include "../enemies/enemy_fixture.h"

#include "core/game_manager.h"
#include "core/player_information_static.h"
#include "items/container.h"
#include "shelter/shelter_objects.h"
#include "tutorial/tutorial_controller.h"
#include "tutorial/tutorial_enemies.h"
#include "tutorial/tutorial_objects.h"
#include "tutorial/tutorial_types.h"
#include "ui/ads/watch_tv.h"

namespace hd::test {
namespace {

using Panel = TutorialHUD::Panel;

/// A striker that counts the kills it is credited with.
class CountingKiller : public Component, public IDamage {
public:
    int kills = 0;
    void DamageMessage(float, KillerRef, bool) override {}
    void Killed(int) override { ++kills; }
};

// Adds the tutorial's types and a stand-by game manager to the enemy fixture. The controller is
// made on demand, so a test can use a bare one from `Controller()` or take the one that comes with
// the instantiated level.
class TutorialWorld : public EnemyWorld {
protected:
    // Null until `Controller()` makes one or a test assigns the level's own.
    TutorialController* tutorial = nullptr;

    void SetUp() override {
        EnemyWorld::SetUp();
        RegisterTutorialTypes(Registry::Default());
        shelter::RegisterShelterTypes(Registry::Default());
        WatchTV::Register(Registry::Default());
        // A game manager that is there but does nothing: the level must not make its own.
        GameObject& idle = engine.CreateObject("GameManager");
        // Switched off before the component goes on, so the manager is never added to an active
        // object.
        idle.SetActive(false);
        Core::gameManager = &idle.AddComponent<GameManager>(GameOptions{});
        GameHud::endTutorial = false;
    }
    // These flags are static and would otherwise carry over into the next test.
    void TearDown() override {
        EnemyWorld::TearDown();
        GameHud::endTutorial = false;
        GameManager::sceneObject = false;
    }
    TutorialController& Controller() {
        if (!tutorial) tutorial = &engine.CreateObject("Tutorial").AddComponent<TutorialController>();
        return *tutorial;
    }
    float timeScale() { return engine.time().timeScale; }
    /// A trigger volume of size `size` at `at` (on a kinematic body, so it hears what moves).
    GameObject& Volume(const char* name, Vec3 at, Vec3 size = Vec3(3, 2, 3)) {
        GameObject& o = engine.CreateObject(name);
        o.transform().SetPosition(at);
        o.AddComponent<Rigidbody>().SetIsKinematic(true);
        o.AddComponent<BoxCollider>().SetSize(size);
        o.GetComponent<BoxCollider>()->SetIsTrigger(true);
        return o;
    }
    TutorialZombie& Zombie(Vec3 at) {
        auto made = Instantiate(engine, "Tutorial/TutorialZombie", Placement{nullptr, at, Quat(1, 0, 0, 0)});
        EXPECT_TRUE(made) << (made ? "" : made.error());
        return *(*made)->GetComponent<TutorialZombie>();
    }
    // A doorway built in code, 3 m wide and 0.4 m deep. The collider is handed to the door
    // explicitly, and the room test reads its trigger flag to learn whether the way is blocked.
    TutorialDoor& Door(Vec3 at) {
        GameObject& o = engine.CreateObject("Door");
        o.transform().SetPosition(at);
        auto& col = o.AddComponent<BoxCollider>();
        col.SetSize({3, 3, 0.4f});
        auto& door = o.AddComponent<TutorialDoor>();
        door.col = &col;
        return door;
    }
};

// Time is tied to the panels as a group: with two up, closing one leaves the scale at 0, and only
// closing the second returns it to 1.
TEST_F(TutorialWorld, StepsStopTimeAndTheLastOkStartsItAgain) {
    TutorialController& c = Controller();
    EXPECT_FALSE(GameManager::sceneObject);  // a game manager was there already
    c.ClearRoom();
    c.LevelUp();  // two steps at once: both panels up
    EXPECT_EQ(timeScale(), 0);
    EXPECT_TRUE(c.hud.shown(Panel::ClearRoom) && c.hud.shown(Panel::LevelUp));
    c.hud.LevelUpOk();
    EXPECT_EQ(timeScale(), 0) << "time stays stopped while a panel is up";
    c.hud.LevelUpOk();  // a second tap on a closed panel changes nothing
    EXPECT_EQ(timeScale(), 0);
    c.hud.ClearRoomOk();
    EXPECT_EQ(timeScale(), 1);
    EXPECT_FALSE(c.hud.anyShown());

    // Raised by hand so that the closing panel's Ok has something to clear.
    GameHud::endTutorial = true;
    c.EndTutorial();
    c.hud.EndTutorialOk();
    EXPECT_FALSE(GameHud::endTutorial);
    // An unknown step name is reported as a failure, and no panel comes up from it.
    EXPECT_FALSE(c.RunStep("NoSuchStep"));
    EXPECT_TRUE(c.RunStep(""));
    EXPECT_FALSE(c.hud.anyShown());

    // Leaves a panel up with time stopped while the controller is destroyed. The frame after
    // `Destroy` lets the removal take effect before the time scale and `Core::tutorial` are read.
    c.Marauding();
    engine.Destroy(c.gameObject());
    Frames(1);
    EXPECT_EQ(timeScale(), 1) << "leaving the level with a panel up does not freeze the next one";
    EXPECT_EQ(Core::tutorial.get(), nullptr);
}

// Sends two separate things through the volume for each setting of `once` and counts how often the
// panel comes up: one firing when set, two when not.
TEST_F(TutorialWorld, ActivatorsFireOnceOrOnEveryEntryOfAnything) {
    TutorialController& c = Controller();
    struct Case {
        bool once;
        int expectedFirings;
    } cases[] = {{true, 1}, {false, 2}};
    for (const Case& k : cases) {
        GameObject& v = Volume("Activator", {0, 1, 0});
        GameObject& shown = engine.CreateObject("Shown");
        // Both objects start in the state opposite to the expected one, so the checks at the end
        // cannot pass unless the activator has switched them.
        shown.SetActive(false);
        GameObject& hidden = engine.CreateObject("Hidden");
        auto& a = v.AddComponent<TutorialActivator>();
        a.once = k.once;
        a.onTrigger = "Marauding";
        a.goToActivate = {&shown};
        a.goToDisable = {&hidden};
        int firings = 0;
        for (int entry = 0; entry < 2; ++entry) {
            // Not the player: a thrown body part enters and leaves.
            GameObject& thing = engine.CreateObject("Thing");
            // The start lies 8 m from the volume's centre, and the volume reaches only 1.5 m that
            // way, so the later move to the centre is a real entry.
            thing.transform().SetPosition({0, 1, 8});
            thing.AddComponent<Rigidbody>().SetIsKinematic(true);
            thing.AddComponent<SphereCollider>();
            Frames(2);
            thing.transform().SetPosition({0, 1, 0});
            Frames(2);
            if (c.hud.shown(Panel::Marauding)) ++firings;
            // Closing the panel makes the next entry's firing visible; left open, it would be
            // counted again even if nothing fired.
            c.hud.MaraudingOk();
            // Destroying the thing takes it out of the volume, so the second pass is a new entry
            // by a new object.
            engine.Destroy(thing);
            Frames(2);
        }
        EXPECT_EQ(firings, k.expectedFirings) << "once " << k.once;
        EXPECT_TRUE(shown.activeSelf());
        EXPECT_FALSE(hidden.activeSelf());
        // The old activator has to go before the next case, which puts its own volume in the same
        // place.
        engine.Destroy(v);
        Frames(1);
    }
}

TEST_F(TutorialWorld, ASignFiresWhenUsedAndIsInReachOnlyNearby) {
    TutorialController& c = Controller();
    GameObject& o = engine.CreateObject("Sign");
    o.transform().SetPosition({55, 0, 60});
    GameObject& glow = engine.CreateObject("Glow");
    glow.SetActive(false);
    auto& sign = o.AddComponent<NameplateTutorial>();
    sign.outline = &glow;
    sign.onTrigger = "StartTutorialHUD";
    sign.once = true;
    // Compares through the `IUsable` base because that is the pointer type the player's list
    // holds. The count must be exactly one, so a sign listed twice is not accepted as in reach.
    const auto inReach = [&] {
        return std::count(player->nearObjects.begin(), player->nearObjects.end(), static_cast<IUsable*>(&sign)) == 1;
    };
    Frames(2);
    EXPECT_FALSE(inReach());  // 5 m away
    EXPECT_FALSE(glow.activeSelf());
    // Now 2 m from the sign, so the reach has to begin somewhere between 2 and 5 m.
    PutPlayer({57, 0, 60});
    Frames(1);
    EXPECT_TRUE(inReach());
    EXPECT_TRUE(glow.activeSelf());
    sign.Use();
    // The step name and the panel name differ: "StartTutorialHUD" brings up `LootObject`.
    EXPECT_TRUE(c.hud.shown(Panel::LootObject));
    c.hud.LootObjectOk();
    sign.Use();  // once: spent
    EXPECT_FALSE(c.hud.shown(Panel::LootObject));
}

TEST_F(TutorialWorld, ARoomLocksWhileItsEnemiesLiveAndOpensTheFrameTheLastDies) {
    TutorialController& c = Controller();
    // The volume covers x and z from 15 to 25, so both enemies at z = 22 stand inside it and the
    // door at z = 14 lies just outside.
    GameObject& roomObject = Volume("Room", {20, 1, 20}, {10, 2, 10});
    TutorialDoor& door = Door({20, 0, 14});
    TutorialZombie& a = Zombie({18, 0, 22});
    TutorialZombie& b = Zombie({22, 0, 22});
    // Kept inactive while its enemy and door lists are filled, so the room never runs with half of
    // them set.
    roomObject.SetActive(false);
    auto& room = roomObject.AddComponent<TutorialRoom>();
    room.tutorialEnemies = {&a, &b};
    room.tutorialDoors = {&door};
    roomObject.SetActive(true);
    Frames(2);
    EXPECT_EQ(door.curentStatus, TutorialDoor::StatusDoor::open);
    EXPECT_EQ(a.target(), nullptr) << "nobody is noticed before the fight is on";

    PutPlayer({20, 0, 20});
    Frames(2);
    EXPECT_TRUE(room.isOpened);
    EXPECT_EQ(door.curentStatus, TutorialDoor::StatusDoor::close);
    // A closed door has to be solid; as a trigger its collider would let the player walk through.
    EXPECT_FALSE(door.col->isTrigger());
    // Each enemy must be among the player's targets, but being listed more than once is allowed.
    for (TutorialZombie* z : {&a, &b})
        EXPECT_GE(std::count(player->targets.begin(), player->targets.end(), Ref<GameObject>(&z->gameObject())), 1);
    EXPECT_EQ(a.target(), &player->gameObject());

    auto& killer = engine.CreateObject("Killer").AddComponent<CountingKiller>();
    // One of the two is still alive after this hit, so the room has to stay locked.
    a.DamageMessage(1000, KillerRef(&killer), false);
    EXPECT_TRUE(room.isOpened);
    // No frame runs between this hit and the checks below, so the doors must open and the panel
    // must appear within the damage call itself.
    b.DamageMessage(1000, nullptr, true);  // an explosion without a killer
    EXPECT_TRUE(b.die);
    EXPECT_FALSE(room.isOpened) << "the doors open as the list empties";
    EXPECT_EQ(door.curentStatus, TutorialDoor::StatusDoor::open);
    EXPECT_TRUE(c.hud.shown(Panel::Marauding));
    c.hud.MaraudingOk();
    // Further frames with no enemies left must not bring the panel up again.
    Frames(3);
    EXPECT_FALSE(c.hud.shown(Panel::Marauding)) << "fired once";
    EXPECT_EQ(killer.kills, 1) << "the explosion credits nobody";
}

TEST_F(TutorialWorld, AnEnemyTakesHitsBeforeItsRoomOpensAndItsBodyIsSearchedByTheLocalPlayer) {
    TutorialZombie& z = Zombie({50, 0, 60});  // no room, the player 10 m away
    Frames(2);
    EXPECT_EQ(z.target(), nullptr);
    EXPECT_EQ(z.health, 100);
    EXPECT_EQ(z.score, 20);
    // The fraction is cut off, not rounded: 30.9 takes 30 points and leaves 70, where rounding
    // would leave 69.
    z.DamageMessage(30.9f, nullptr, false);
    EXPECT_EQ(z.health, 70) << "hits are whole points";
    EXPECT_EQ(z.target(), nullptr);
    // Neither a negative amount nor NaN may change health; subtracting -5 would have healed the
    // enemy to 75.
    z.DamageMessage(-5, nullptr, false);
    z.DamageMessage(std::nanf(""), nullptr, false);
    EXPECT_EQ(z.health, 70);
    // Exactly the remaining health is enough to kill.
    z.DamageMessage(70, nullptr, false);
    ASSERT_TRUE(z.die);
    // The dead enemy becomes a lootable body: its tag changes, it has an inventory, and that
    // inventory is listed once among the objects near the player.
    EXPECT_TRUE(z.gameObject().CompareTag("Case"));
    ASSERT_NE(z.inventory, nullptr);
    EXPECT_EQ(std::count(player->nearObjects.begin(), player->nearObjects.end(), static_cast<IUsable*>(z.inventory)), 1)
        << "killed without a target: the local player gets the body";
}

TEST_F(TutorialWorld, TheBossDeathCompletesTheTutorial) {
    auto made = Instantiate(engine, "Tutorial/TutorialBoss", Placement{nullptr, Vec3(40, 0, 40), Quat(1, 0, 0, 0)});
    ASSERT_TRUE(made) << made.error();
    auto* boss = (*made)->GetComponent<TurotialBoss>();
    Frames(1);
    // The checks follow with no frame between, so the boss has to raise the flag while taking the
    // hit.
    boss->DamageMessage(10000, nullptr, false);
    EXPECT_TRUE(boss->die);
    EXPECT_TRUE(GameHud::endTutorial);
}

/// Walks the player through the real level document from spawn to the boss.
TEST_F(TutorialWorld, TheLevelShowsItsPanelsInOrderWithTimeStoppedForEach) {
    // The fixture's player is removed first; one made at the level's own spawn point takes its
    // place below.
    engine.Destroy(player->gameObject());
    Frames(1);
    auto level = Instantiate(engine, "Tutorial/Tutorial");
    ASSERT_TRUE(level) << level.error();
    tutorial = (*level)->GetComponent<TutorialController>();
    ASSERT_NE(tutorial, nullptr);
    Frames(2);
    // The idle game manager makes no player: put one at the spawn point.
    auto made = CreatePlayerCharacter(engine, tutorial->spawnPoint->transform().position());
    ASSERT_TRUE(made) << made.error();
    player = *made;
    Frames(2);
    std::vector<std::string> order;
    // Records and closes whatever is up, checking that time stands still before each Ok and runs
    // again at the end. Panels are visited in enum order, so two that are up together are recorded
    // in that order and not in the order they appeared. With nothing up it only checks that time
    // is running.
    const auto answer = [&] {
        for (int i = 0; i < TutorialHUD::kPanelCount; ++i) {
            const auto panel = Panel(i);
            if (!tutorial->hud.shown(panel)) continue;
            EXPECT_EQ(timeScale(), 0) << TutorialHUD::Name(panel);
            order.push_back(TutorialHUD::Name(panel));
            tutorial->hud.Ok(panel);
        }
        EXPECT_EQ(timeScale(), 1);
    };
    auto* sign = (*level)->transform().Find("Sign")->gameObject().GetComponent<NameplateTutorial>();
    sign->Use();
    answer();
    // Places the player at depth `z` on the level's centre line and gives the triggers three
    // frames before answering the panels.
    const auto walkTo = [&](float z) {
        PutPlayer({0, 0.1f, z});
        Frames(3);
        answer();
    };
    walkTo(13.2f);  // into the first room: the fight starts and the room is explained
    auto rooms = engine.FindComponents<TutorialRoom>();
    ASSERT_EQ(rooms.size(), 2u);
    // The search order is not relied on: the boss room is the one whose `boss` is set.
    TutorialRoom* first = rooms[0]->boss ? rooms[1] : rooms[0];
    TutorialRoom* bossRoom = rooms[0]->boss ? rooms[0] : rooms[1];
    walkTo(18);
    EXPECT_TRUE(first->isOpened);
    // The room's list shrinks as its enemies die, so the loop runs over a copy, and empty
    // references are skipped.
    for (const Ref<TutorialEnemy>& z : std::vector<Ref<TutorialEnemy>>(first->tutorialEnemies))
        if (z) z->DamageMessage(1000, nullptr, false);
    Frames(2);
    answer();
    walkTo(31);
    walkTo(37.2f);
    walkTo(44);
    EXPECT_TRUE(bossRoom->isOpened);
    // The boss room is still locked here, so the closing panel has to come from this death alone.
    bossRoom->boss->DamageMessage(10000, nullptr, false);
    Frames(2);
    answer();
    // The exact comparison also shows that no panel came up twice, since `answer` would have
    // recorded it again.
    EXPECT_EQ(order, (std::vector<std::string>{"LootObject", "ClearRoom", "Marauding", "LevelUp", "KillBoss", "EndTutorial"}));
    EXPECT_FALSE(GameHud::endTutorial) << "the closing panel's Ok clears it; leaving sets it again";
}

}  // namespace
}  // namespace hd::test
