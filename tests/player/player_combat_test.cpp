/*
 * Plays hits, uses, deaths, equipment changes and target searches on a player character and checks
 * what they leave in the record, the inventory and the recording HUD. The record holds the real
 * health, and the character copies it on each step. Timed checks count frames at sixty to the
 * second. Death is a state that ordinary actions cannot leave: WakeUp restores health and
 * AnimWakeUp then gives control back. The online tests replace the sender of remote calls with a
 * recorder and play the other peers' calls by hand.
 */
#include "combat_fixture.h"

#include "core/online_manager.h"
#include "items/container.h"
#include "platform/animation/animation.h"

namespace hd::testing {
namespace {

TEST_F(PlayerCombatTest, HitsThatDoNothing) {
    auto& other = engine.CreateObject("OtherPlayer").AddComponent<Target>();
    // A target that says it is a player's character, which makes its hit friendly fire.
    struct OtherPlayer : Target {
        bool IsPlayerCharacter() const override { return true; }
    };
    auto& mate = engine.CreateObject("Mate").AddComponent<OtherPlayer>();
    struct Case {
        const char* what;
        std::function<void()> set;
        KillerRef killer;
    } cases[] = {
        {"protected", [&] { player->unbreakable = true; }, &other},
        {"rolling", [&] { player->SetPlayerStates(States::Rolling); }, &other},
        {"from a player", [] {}, &mate},
        {"a remote copy", [&] { player->typeNetwork = 1; }, &other},
    };
    // Health is refilled before each case and the three kinds of protection are cleared after it,
    // so no case can be shielded by the one before.
    for (const Case& c : cases) {
        record->health = 100;
        c.set();
        player->DamageMessage(30, c.killer, false);
        EXPECT_EQ(record->health, 100) << c.what;
        player->unbreakable = false;
        player->typeNetwork = 0;
        player->SetPlayerStates(States::Defolt);
    }
    // The same hit with nothing in its way takes 100 to 70, which shows that the cases above were
    // stopped by their own condition. The single hurt on the HUD shows that ignored hits are not
    // displayed either.
    player->DamageMessage(30, &other, false);
    EXPECT_EQ(record->health, 70);
    EXPECT_EQ(player->health, 70);
    ASSERT_EQ(hud->hurts.size(), 1u);
}

TEST_F(PlayerCombatTest, TheCharacterShowsAndStreamsTheRecordsHealthEveryStep) {
    // Healing, a revival panel and hunger change the record; the streamed value follows.
    for (float value : {62.0f, 100.0f, 31.0f}) {
        // The values go down, up and down again, so the character must copy the record and not
        // merely follow losses.
        record->health = value;
        Frames(1);
        EXPECT_EQ(player->health, value);
    }
}

TEST_F(PlayerCombatTest, AnObjectDestroyedInReachDropsOutOfTheUsableOnes) {
    struct Usable : Component, IUsable {
        bool CombineWithOther() const override { return false; }
        void Use() override {}
        void Show(bool) override {}
    };
    auto& kept = engine.CreateObject("Kept").AddComponent<Usable>();
    auto& gone = engine.CreateObject("Gone").AddComponent<Usable>();
    player->AddObjects(kept);
    player->AddObjects(gone);
    player->AddObjects(kept);
    EXPECT_EQ(player->nearObjects.size(), 2u) << "each object once";
    engine.Destroy(gone.gameObject());  // without leaving reach first
    Frames(1);
    // The dead entry keeps its place until the list next changes, so code that walks nearObjects
    // has to test each handle before using it.
    ASSERT_EQ(player->nearObjects.size(), 2u);
    EXPECT_FALSE(player->nearObjects[1]) << "a handle that went null, not a dangling pointer";
    player->RemoveObjects(kept);
    EXPECT_TRUE(player->nearObjects.empty()) << "the dead handle goes with the next change";
}

TEST_F(PlayerCombatTest, WalkingToAnObjectUsesItOnArrivalUnlessTheStickOrItsLossStopsTheWalk) {
    enum class Interrupt { none, stick, targetGone };
    for (Interrupt interrupt : {Interrupt::none, Interrupt::stick, Interrupt::targetGone}) {
        SCOPED_TRACE(int(interrupt));
        player->transform().SetPosition({0, 0, 0});
        GameObject& crate = engine.CreateObject("Crate");
        crate.transform().SetPosition({0, 0, 4});
        // The callback holds a reference to this local, so the walk must be over before the pass
        // ends. The check for the Defolt state below makes sure of that.
        int used = 0;
        player->SetMoveTarget(crate.transform(), 1, [&] { ++used; });
        EXPECT_EQ(player->PlayerStates(), States::MoveTarget);
        // Lets the walk get under way, so that the interruption hits a moving player and not one
        // that has yet to start.
        Frames(5);
        if (interrupt == Interrupt::stick) JoystickManager::SetAxis("Move", {1, 0}, true);
        if (interrupt == Interrupt::targetGone) engine.Destroy(crate);
        Frames(120);
        JoystickManager::SetAxis("Move", {0, 0}, false);
        EXPECT_EQ(player->PlayerStates(), States::Defolt);
        EXPECT_EQ(used, interrupt == Interrupt::none ? 1 : 0);
        if (interrupt == Interrupt::none) {
            // Height is flattened out, because only the ground distance counts. The walk was asked
            // to stop at 1, and 0.2 is left as tolerance.
            EXPECT_LT(glm::distance(player->transform().position() * Vec3(1, 0, 1), Vec3(0, 0, 4)), 1.2f);
        }
        if (interrupt != Interrupt::targetGone) engine.Destroy(crate);
        Frames(1);
    }
}

TEST_F(PlayerCombatTest, ArmourTakesItsShareInTurnAndAPieceBreaksAtExactlyZero) {
    Kind("PaddedVest").StatusCount.infinity = false;
    // Armor is the percentage of the incoming damage a piece takes, and a StrengthFactor of 1
    // wears it by one point for each point taken.
    static_cast<Clothes&>(Kind("PaddedVest")).Armor = 20;
    static_cast<Clothes&>(Kind("PaddedVest")).StrengthFactor = 1;
    static_cast<Clothes&>(Kind("CargoPants")).Armor = 50;
    static_cast<Clothes&>(Kind("CargoPants")).StrengthFactor = 1;
    const FastItem vest = Give("PaddedVest", 20);  // absorbs 20 of 100: worn to exactly 0
    const FastItem pants = Give("CargoPants", 100);
    inventory->Set(4, vest);
    inventory->Set(5, pants);
    // The vest in slot 4 goes first and takes 20 of 100. The trousers in slot 5 then take half of
    // the remaining 80, so 40 gets through. Adding the shares up front would give 30 instead.
    EXPECT_FLOAT_EQ(player->GetArmorDamage(100), 40);
    EXPECT_TRUE(inventory->Get(4).IsNone());
    ASSERT_EQ(hud->messages.size(), 1u);
    EXPECT_NE(hud->messages[0].find(static_cast<Clothes&>(Kind("PaddedVest")).Name()), std::string::npos);
    EXPECT_FLOAT_EQ(inventory->Get(5).status, 60);  // 40 of the 80 that reached it
}

TEST_F(PlayerCombatTest, ArmourAboveAHundredPercentNeverHeals) {
    auto& helmet = static_cast<Clothes&>(Kind("MilitaryHelmet"));
    // Unlimited, this would absorb 50 of a hit of 40 and leave -10, which would raise health from
    // 50 to 60.
    helmet.Armor = 125;
    inventory->Set(3, Give("MilitaryHelmet", 100));
    record->health = 50;
    player->DamageMessage(40, nullptr, false);
    EXPECT_EQ(record->health, 50);
    EXPECT_GE(inventory->Get(3).status, 0);
}

TEST_F(PlayerCombatTest, HungerAndThirstKillAtAFifthOfAPointPerSecond) {
    record->food = 0.f;
    record->water = 0.f;
    record->health = 1;
    // With both at zero the loss is 0.2 a second in total, not for each. After 4 seconds 1 - 0.8 =
    // 0.2 is left, and the tolerance of 0.02 is worth about six frames.
    Frames(60 * 4);  // 4 s: 0.8 lost
    EXPECT_FALSE(player->die);
    EXPECT_NEAR(record->health, 0.2f, 0.02f);
    Frames(60 * 2);
    EXPECT_TRUE(player->die);
    EXPECT_EQ(player->PlayerStates(), States::Dead);
    // Death comes after about 5 seconds and the frames go on for one more, so a screen raised
    // again on each step would be counted here.
    EXPECT_EQ(hud->deadShown, 1);
}

TEST_F(PlayerCombatTest, OnlyWakingLeavesTheDeadState) {
    GameObject& hook = engine.CreateObject("Hook");
    player->Dead();
    // Each of these normally sets a new state as it starts or ends something. A late call from an
    // animation or a cancelled action must not bring a dead character back to its feet.
    for (auto end : std::vector<std::function<void()>>{
             [&] { player->StopRolling(); }, [&] { player->StopUsing(true); }, [&] { player->StopMoveTarget(true); },
             [&] { player->StopHooking(); }, [&] { player->LeaveAttack(); }, [&] { player->EnterAttack(); },
             [&] { player->StartHook(hook, 3); }, [&] { player->SetPlayerStates(States::Defolt); }}) {
        end();
        EXPECT_EQ(player->PlayerStates(), States::Dead);
    }
    // Waking takes two steps: this one restores health but leaves the character in the Dead state,
    // and control returns only when AnimWakeUp follows.
    player->WakeUp();
    EXPECT_EQ(record->health, 31);
    EXPECT_EQ(player->health, 31);
    EXPECT_EQ(player->PlayerStates(), States::Dead);
    player->AnimWakeUp();
    EXPECT_EQ(player->PlayerStates(), States::Defolt);
    EXPECT_FALSE(player->die);
}

TEST_F(PlayerCombatTest, DeathCancelsAUseAndTheNextUseRunsItsFullTime) {
    int done = 0;
    player->StartUsing(1, {0, 0, 0}, [&] { ++done; });
    Frames(30);
    player->DamageMessage(500, nullptr, false);
    EXPECT_EQ(player->PlayerStates(), States::Dead);
    EXPECT_FALSE(hud->usingShown);
    // Together with the 30 frames before the hit this is 1.5 seconds, so a use that had outlived
    // the death would have finished.
    Frames(60);
    EXPECT_EQ(done, 0);
    player->WakeUp();
    player->AnimWakeUp();
    player->StartUsing(1, {0, 0, 0}, [&] { ++done; });
    // 50 frames are short of the full second. Had the 30 frames of the cancelled use been carried
    // over, this one would be done by now; 15 more take it past 60.
    Frames(50);
    EXPECT_EQ(done, 0);
    Frames(15);
    EXPECT_EQ(done, 1);
}

TEST_F(PlayerCombatTest, ADamagedOrMovedUseIsCancelled) {
    int done = 0;
    player->StartUsing(1, {0, 0, 0}, [&] { ++done; });
    player->DamageMessage(5, nullptr, false);
    EXPECT_EQ(player->PlayerStates(), States::Defolt);
    player->StartUsing(1, {0, 0, 0}, [&] { ++done; });
    JoystickManager::SetAxis("Move", {1, 0}, true);
    Frames(3);
    JoystickManager::SetAxis("Move", {0, 0}, false);
    // Longer than the whole use, so a cancelled one that was still counting would show up in
    // `done`, which both uses share.
    Frames(70);
    EXPECT_EQ(done, 0);
    EXPECT_NE(player->PlayerStates(), States::Using);
}

TEST_F(PlayerCombatTest, AKillCountsAndScoresForTheLocalPlayerOnly) {
    const int score = record->score.Value();
    player->Killed(20);
    EXPECT_EQ(record->countKills, 1);
    EXPECT_GT(record->score.Value() + record->level.Value(), score);
    player->typeNetwork = 1;  // a team-mate's copy: its own peer counts its kills
    player->Killed(20);
    player->typeNetwork = 0;
    EXPECT_EQ(record->countKills, 1);
}

TEST_F(PlayerCombatTest, EquippingArmsTheCharacterAndWearReachesTheInventory) {
    const FastItem pistol = Give("Pistol", 50);
    // Slot 0 is the hand: putting a firearm in it is enough to arm the character.
    inventory->Set(0, pistol);
    ASSERT_NE(player->weaponManager->ranged(), nullptr);
    player->weaponManager->Shoot();
    // Read again because FastItem is a plain value: `pistol` still says 50 after the shot. The
    // slot, the bag and the weapon each hold a copy, and all three must carry the new durability.
    const FastItem worn = inventory->Get(0);
    EXPECT_LT(worn.status, 50);
    EXPECT_TRUE(inventory->Contains(worn));
    EXPECT_EQ(player->weaponManager->ranged()->item(), worn);
    inventory->Set(0, FastItem::none);
    EXPECT_FALSE(player->weaponManager->weaponObj);
}

TEST_F(PlayerCombatTest, AWeaponThatBreaksLeavesTheHandAndStaysInTheBagAtZero) {
    // One point of durability, so a single shot uses the weapon up.
    const FastItem pistol = Give("Pistol", 1);
    inventory->Set(0, pistol);
    ASSERT_NE(player->weaponManager->ranged(), nullptr);
    player->weaponManager->Shoot();
    EXPECT_TRUE(inventory->Get(0).IsNone());
    EXPECT_FALSE(player->weaponManager->weaponObj);
    EXPECT_FALSE(inventory->Contains(pistol));  // no copy left at its last durability
    // Contains compares durability too, so the spent weapon has to be looked for with a status of
    // 0.
    FastItem spent = pistol;
    spent.status = 0;
    EXPECT_TRUE(inventory->Contains(spent));
    EXPECT_EQ(hud->messages.size(), 1u);
}

TEST_F(PlayerCombatTest, GivingUpLeavesEverythingInABagWhereThePlayerFell) {
    record->nickName = "Scout";
    Give("Axe", 40);
    Give("Bandage", 100, 3);
    player->transform().SetPosition({3, 0, -2});
    // A copy, because the inventory is empty after the drop and there would be nothing left to
    // compare the bag with.
    const std::vector<FastItem> before = inventory->items;
    player->DropAllInventory();
    EXPECT_TRUE(inventory->items.empty());
    const auto bags = engine.FindComponents<ObjectInventory>();
    // Found by the player's nickname, since the scene may hold other containers.
    const auto bag = std::find_if(bags.begin(), bags.end(), [](const ObjectInventory* c) { return c->nameShow == "Scout"; });
    ASSERT_NE(bag, bags.end());
    EXPECT_EQ((*bag)->items, before);
    EXPECT_EQ((*bag)->transform().position(), Vec3(3, 0, -2));
    Frames(2);
    EXPECT_EQ((*bag)->items, before) << "a bag draws nothing of its own";
}

TEST_F(PlayerCombatTest, PeerWeaponAndClothesChangesAreChecked) {
    const auto bytes = [](const FastItem& item) { return Core::ToByteArray(&item); };
    Item& jacket = Kind("LeatherJacket");
    Item& axe = Kind("Axe");
    const FastItem jacketItem(jacket.ID, int(TypeItem::clothes), 1, 50, 3);
    const FastItem axeItem(axe.ID, int(TypeItem::weapon), 1, 50, 3);
    // Well formed in all but its index, which leads to no known item.
    FastItem unknown = axeItem;
    unknown.index = 5000;
    // A real axe that claims to be food: the declared type has to agree with the item the index
    // leads to.
    FastItem lying = axeItem;
    lying.type = int(TypeItem::food);
    EXPECT_TRUE(player->_ChangeWeapon(bytes(axeItem)));
    // The empty item is a valid message, not a broken one: it means bare hands, just as it takes a
    // garment off further down.
    EXPECT_TRUE(player->_ChangeWeapon(bytes(FastItem::none)));
    EXPECT_FALSE(player->_ChangeWeapon(Bytes{1, 2, 3}));
    EXPECT_FALSE(player->_ChangeWeapon(bytes(unknown)));
    EXPECT_FALSE(player->_ChangeWeapon(bytes(jacketItem)));
    EXPECT_FALSE(player->_ChangeWeapon(bytes(lying)));
    const int jacketSlot = int(TypeClothes::jacket);
    EXPECT_TRUE(player->_ChangeClothes(jacketSlot, bytes(jacketItem)));
    EXPECT_TRUE(player->clothes[size_t(jacketSlot)]);
    // The slot number comes from another peer and is used as an array index, so values outside the
    // range must be refused before the lookup. A -1 cast to size_t would become a huge index.
    EXPECT_FALSE(player->_ChangeClothes(5, bytes(jacketItem)));
    EXPECT_FALSE(player->_ChangeClothes(-1, bytes(jacketItem)));
    // The slot exists and the item is clothing, but a jacket does not belong on the feet, so the
    // garment's own kind is checked as well.
    EXPECT_FALSE(player->_ChangeClothes(int(TypeClothes::boots), bytes(jacketItem)));
    EXPECT_FALSE(player->_ChangeClothes(jacketSlot, bytes(axeItem)));
    EXPECT_TRUE(player->_ChangeClothes(jacketSlot, bytes(FastItem::none)));
    EXPECT_FALSE(player->clothes[size_t(jacketSlot)]);
}

TEST_F(PlayerCombatTest, TakingOffTheBackpackRestoresTheDefaultCarryingLimit) {
    inventory->Set(2, Give("LargeBackpack"));
    EXPECT_GT(inventory->maxWeigth, inventory->defoltWeight());
    // The limit has to fall back as soon as the slot is empty, or the larger one would stay
    // without a backpack being worn.
    inventory->Set(2, FastItem::none);
    EXPECT_EQ(inventory->maxWeigth, inventory->defoltWeight());
}

// Adds nothing to the fixture; it gives the target tests a suite name of their own.
class TargetChoice : public PlayerCombatTest {};

TEST_F(TargetChoice, ARayHitBeatsANearerEnemyAtSearchTimeToo) {
    // The one ahead is 8 units away and the other about 3.2, so distance alone would pick the
    // wrong one. Looking along +z, the ray meets only the first.
    Target& ahead = AddTarget({0, 0, 8});
    Target& near = AddTarget({3, 0, 1});
    Frames(1);
    EXPECT_EQ(player->FindTargetForAttack({0, 0, 1}), &ahead.gameObject());
    player->timeFind = 0;  // the next search is due
    EXPECT_EQ(player->FindTargetForAttack({0, 0, 1}), &ahead.gameObject());
    player->targetNPS = &ahead.gameObject();
    // Turned away from both: the nearest in the list is chosen.
    player->timeFind = 0;
    EXPECT_EQ(player->FindTargetForAttack({0, 0, -1}), &near.gameObject());
}

TEST_F(TargetChoice, BetweenSearchesTheTargetStays) {
    Target& first = AddTarget({6, 0, 6});
    Frames(1);
    // The search returns its choice and the test stores it, because the next call reads targetNPS
    // to know which target is held.
    player->targetNPS = player->FindTargetForAttack({0, 0, -1});
    ASSERT_EQ(player->targetNPS.get(), &first.gameObject());
    Target& nearer = AddTarget({1, 0, -1});
    (void)nearer;
    EXPECT_EQ(player->FindTargetForAttack({-1, 0, 0}), &first.gameObject());
    // Just over half a second, enough for the next search to fall due. The new enemy is about 1.4
    // units away against 8.5 for the old one, whose bar is then hidden.
    Frames(31);
    EXPECT_EQ(player->FindTargetForAttack({-1, 0, 0}), &nearer.gameObject());
    EXPECT_GE(first.barHides, 1);
}

TEST_F(TargetChoice, FarAndDeadEnemiesAreNeverChosen) {
    Target& far = AddTarget({15.5f, 0, 0});
    Target& dead = AddTarget({2, 0, 0});
    // Straight in the line of the ray and well within reach, so only being dead can rule it out.
    // Further down it is still nearer than the living target and must again be passed over.
    dead.alive = false;
    Frames(1);
    EXPECT_EQ(player->FindTargetForAttack({1, 0, 0}), nullptr);
    // A target that walks beyond reach is dropped at the next search and its bar hidden.
    far.transform().SetPosition({5, 0, 0});
    player->targetNPS = player->FindTargetForAttack({0, 0, -1});
    ASSERT_EQ(player->targetNPS.get(), &far.gameObject());
    far.transform().SetPosition({20, 0, 0});
    player->timeFind = 0;
    EXPECT_EQ(player->FindTargetForAttack({0, 0, -1}), nullptr);
    EXPECT_GE(far.barHides, 1);
}

// Reports a live room with this peer as its master, and ignores requests to load levels or create
// objects.
class RoomOnline : public OnlineService {
public:
    bool offlineMode() const override { return false; }
    bool inRoom() const override { return true; }
    bool isMasterClient() const override { return true; }
    void LoadLevelForRoom(const std::string&) override {}
    void SetRoomVisible(bool) override {}
    void InstantiateRoomObject(const std::string&, Vec3, Quat) override {}
};

TEST_F(PlayerCombatTest, OnlineAWeaponIsSentToTheOthersAndTakenHereClothesWaitForTheirEcho) {
    Core::online = &engine.CreateObject("Online").AddComponent<RoomOnline>();
    struct Sent {
        std::string method;
        PlayerRemoteCalls::To to;
        bool buffered;
    };
    std::vector<Sent> sent;
    // Takes the place of the network: calls are noted and delivered to nobody, so an echo happens
    // only when the test makes it.
    player->remoteCalls.send = [&](const std::string& method, const nlohmann::ordered_json&, PlayerRemoteCalls::To to,
                                   bool buffered) { sent.push_back({method, to, buffered}); };
    Frames(1);
    ASSERT_TRUE(player->weaponManager);
    EXPECT_FALSE(player->weaponManager->weaponObj) << "bare hands to begin with";
    player->ChangeWeapon(Give("Axe"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "_ChangeWeapon");
    EXPECT_EQ(sent[0].to, PlayerRemoteCalls::To::others);
    EXPECT_TRUE(sent[0].buffered) << "a player who joins later sees it too";
    EXPECT_TRUE(player->weaponManager->weaponObj) << "taken in hand here at once";

    const int jacketSlot = int(TypeClothes::jacket);
    const FastItem jacket = Give("LeatherJacket");
    player->ChangeClothes(jacketSlot, jacket);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].method, "_ChangeClothes");
    EXPECT_EQ(sent[1].to, PlayerRemoteCalls::To::all);
    EXPECT_TRUE(sent[1].buffered);
    EXPECT_FALSE(player->clothes[size_t(jacketSlot)]) << "worn when the call comes back, not twice";
    // Plays the echo by hand. Clothes go to all peers, the sender included, so putting them on at
    // the time of sending as well would do it twice.
    EXPECT_TRUE(player->_ChangeClothes(jacketSlot, Core::ToByteArray(&jacket)));
    EXPECT_TRUE(player->clothes[size_t(jacketSlot)]);
}

TEST_F(PlayerCombatTest, OnlineTheDeathScreensWaitUntilEveryoneElseIsDown) {
    Core::online = &engine.CreateObject("Online").AddComponent<RoomOnline>();
    std::vector<std::string> sent;
    player->remoteCalls.send = [&](const std::string& method, const nlohmann::ordered_json&, PlayerRemoteCalls::To, bool) {
        sent.push_back(method);
    };
    auto mate = CreatePlayerCharacter(engine, {5, 0, 0});
    ASSERT_TRUE(mate);
    (*mate)->remoteCopy = true;
    // Named again now that the scene holds two characters, so that the local player is clearly the
    // one about to die.
    Core::player = player;
    Frames(2);
    player->Dead();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "_WaitPlayers");
    // Time enough for the screen to appear if it did not wait for the team-mate, who is still
    // standing.
    Frames(3);
    EXPECT_EQ(hud->deadShown, 0);  // the team-mate may still come
    (*mate)->_WaitPlayers();
    Frames(2);
    EXPECT_EQ(hud->deadShown, 1);
}

}  // namespace
}  // namespace hd::testing

namespace hd::testing {
namespace {

TEST_F(TargetChoice, AFirearmHeldBesideTheBodyHitsTheTargetItFaces) {
    // The barrel is off the body's centre line by more than a slim enemy's half width: facing
    // the target's centre would send every bullet past it, the nearer the surer.
    inventory->Set(0, Give("AssaultRifle"));
    ASSERT_NE(player->weaponManager->ranged(), nullptr);
    // Different sides and distances from 1.5 to 8 units, since a sideways offset of the barrel
    // turns into a larger error of angle the closer the target is.
    const Vec3 places[] = {{0, 0, 1.5f}, {2, 0, 2}, {-4, 0, 1}, {0, 0, -8}};
    for (const Vec3 at : places) {
        Target& target = AddTarget(at);
        target.gameObject().GetComponent<BoxCollider>()->SetSize({0.5f, 2, 0.5f});
        player->targetNPS = &target.gameObject();
        // Repeated because the barrel turns with the body, so a direction worked out before a turn
        // need not hold after it.
        for (int i = 0; i < 3; ++i) player->SetRotationNow(math::LookRotation(player->GetDirectionToTarget()));
        Frames(1);
        // With no scatter, a miss can only come from the aim.
        player->weaponManager->ranged()->setting.scatter = 0;
        const float before = target.health;
        player->weaponManager->Shoot();
        // Gives the bullet half a second to arrive before health is compared.
        Frames(30);
        EXPECT_LT(target.health, before) << "target at (" << at.x << ", " << at.z << ")";
        // Removed so that it cannot stop the shot at the next place.
        engine.Destroy(target.gameObject());
        Frames(1);
    }
}

}  // namespace
}  // namespace hd::testing
