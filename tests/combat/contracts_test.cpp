#include "combat/explode.h"
#include "combat/find_enemy.h"
#include "combat/loot_bag.h"
#include "items/container.h"
#include "combat_fixture.h"
#include "platform/physics/joints.h"

namespace hd::testing {
namespace {

TEST_F(CombatTest, HitBoxesPassHitsToTheirCharacterAndOnlyTheMainOneTakesBlasts) {
    Receiver* receiver = nullptr;
    GameObject& body = Character({0, 0, 0}, 3, &receiver);
    auto boxes = body.GetComponentsInChildren<HitBox>();
    ASSERT_EQ(boxes.size(), 3u);
    boxes[0]->main = true;
    Receiver& attacker = engine.CreateObject("Attacker").AddComponent<Receiver>();

    boxes[1]->DamageMessage(7, &attacker, false);
    boxes[1]->DamageMessage(9, &attacker, true);  // a blast on a limb: not passed on
    boxes[0]->DamageMessage(11, &attacker, true);
    ASSERT_EQ(receiver->hits.size(), 2u);
    EXPECT_EQ(receiver->hits[0].damage, 7);
    EXPECT_EQ(receiver->hits[0].killer, &attacker);
    EXPECT_EQ(receiver->hits[1].damage, 11);
    EXPECT_FALSE(receiver->hits[1].boom);

    boxes[2]->Killed(20);
    EXPECT_EQ(receiver->killedScore, 20);
}

TEST_F(CombatTest, AHitBoxWithoutRootTakesItFromTheNearestParentBox) {
    Receiver* receiver = nullptr;
    GameObject& body = Character({0, 0, 0}, 1, &receiver);
    GameObject& finger = engine.CreateObject("Finger");
    finger.transform().SetParent(body.transform().GetChild(0), false);
    auto& box = finger.AddComponent<HitBox>();
    Frames(1);
    EXPECT_EQ(box.root.get(), &body);
    box.DamageMessage(3, nullptr, false);
    EXPECT_EQ(receiver->hits.size(), 1u);
}

TEST_F(CombatTest, AHitOnAPartsColliderFindsItsHitBoxUntilTheBoxGoes) {
    GameObject& body = Character({0, 0, 0}, 1);
    GameObject& part = body.transform().GetChild(0)->gameObject();
    auto* collider = part.GetComponent<BoxCollider>();
    auto* box = part.GetComponent<HitBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(HitReceiverOf(*collider), box);
    engine.Destroy(*box);
    Frames(1);
    EXPECT_EQ(HitReceiverOf(*collider), nullptr) << "a removed hit box still answers for its collider";
}

TEST_F(CombatTest, AKillerIsAWeakHandle) {
    auto& shooter = engine.CreateObject("Shooter").AddComponent<Receiver>();
    KillerRef killer = &shooter;
    EXPECT_EQ(killer.get(), &shooter);
    engine.Destroy(shooter.gameObject());
    Frames(1);
    EXPECT_EQ(killer.get(), nullptr);
}

TEST_F(CombatTest, WhoseHitsCountOnWhichPeer) {
    auto& local = engine.CreateObject().AddComponent<Receiver>();
    local.source = HitSource::localPlayer;
    auto& remote = engine.CreateObject().AddComponent<Receiver>();
    remote.source = HitSource::remotePlayer;
    auto& enemy = engine.CreateObject().AddComponent<Receiver>();
    struct Case {
        KillerRef killer;
        bool simulatedHere;
        bool applies;
    } cases[] = {
        {&local, false, true},   {&local, true, true},     // the local player decides its own hits
        {&remote, true, false},  {&remote, false, false},  // that peer forwards them itself
        {&enemy, true, true},    {&enemy, false, false},   // world hits count where simulated
        {nullptr, true, true},   {nullptr, false, false},  // barrels and traps likewise
    };
    for (const Case& c : cases) EXPECT_EQ(AppliesHit(c.killer, c.simulatedHere), c.applies);
}

TEST_F(CombatTest, RagdollSwitchesPartsBetweenAnimatedAndLimp) {
    GameObject& body = Character({0, 0, 0}, 2);
    auto& ragdoll = *body.GetComponent<RagdollHelper>();
    ASSERT_EQ(ragdoll.rigidbodies.size(), 2u);
    for (auto& part : ragdoll.rigidbodies) {
        EXPECT_FLOAT_EQ(part->mass(), RagdollHelper::kPartMass);
        EXPECT_TRUE(part->isKinematic());
        EXPECT_EQ(part->gameObject().layer(), combat_layers::kEnemyHitBox);
    }
    ragdoll.SetActive(true);
    for (auto& part : ragdoll.rigidbodies) {
        EXPECT_FALSE(part->isKinematic());
        EXPECT_EQ(part->gameObject().layer(), combat_layers::kLimpBody);
    }
}

TEST_F(CombatTest, SmashLoosensOnlySmashableJointedParts) {
    GameObject& body = Character({0, 0, 0}, 2);
    auto& ragdoll = *body.GetComponent<RagdollHelper>();
    auto& a = ragdoll.rigidbodies[0]->gameObject().AddComponent<CharacterJoint>();
    auto& b = ragdoll.rigidbodies[1]->gameObject().AddComponent<CharacterJoint>();
    ragdoll.rigidbodies[0]->gameObject().GetComponent<HitBox>()->smash = true;
    ragdoll.Smash();
    EXPECT_FLOAT_EQ(a.breakForce(), 10);
    EXPECT_EQ(b.breakForce(), kUnlimitedDistance);
}

struct TargetList : Component, ITargetsOwner {
    std::vector<GameObject*> targets;
    void AddTarget(GameObject& enemy) override { targets.push_back(&enemy); }
    void RemoveTarget(GameObject& enemy) override {
        auto it = std::find(targets.begin(), targets.end(), &enemy);
        if (it != targets.end()) targets.erase(it);
    }
};

TEST_F(CombatTest, TheEnemyFinderListsACharacterOncePerHitBoxThatEnters) {
    GameObject& owner = engine.CreateObject("Player");
    auto& list = owner.AddComponent<TargetList>();
    GameObject& finder = engine.CreateObject("Finder");
    finder.transform().SetParent(&owner.transform(), false);
    finder.AddComponent<Rigidbody>().SetIsKinematic(true);
    auto& volume = finder.AddComponent<SphereCollider>();
    volume.SetRadius(5);
    volume.SetIsTrigger(true);
    finder.AddComponent<FindEnemy>();

    GameObject& enemy = Character({30, 0, 0}, 3);
    GameObject& bystander = Character({31, 0, 0}, 1);  // hit boxes off the enemy layer
    bystander.GetComponentInChildren<HitBox>()->gameObject().SetLayer(0);
    Frames(2);
    EXPECT_TRUE(list.targets.empty());

    enemy.transform().SetPosition({1, 0, 0});
    bystander.transform().SetPosition({1, 0, 1});
    Frames(3);
    EXPECT_EQ(std::count(list.targets.begin(), list.targets.end(), &enemy), 3);
    EXPECT_EQ(std::count(list.targets.begin(), list.targets.end(), &bystander), 0);

    enemy.transform().SetPosition({30, 0, 0});
    Frames(3);
    EXPECT_TRUE(list.targets.empty());
}

class ExplodeTest : public CombatTest {
protected:
    Explode& Bomb(Vec3 at, float radius = 3) {
        GameObject& o = engine.CreateObject("Explosion");
        o.transform().SetPosition(at);
        o.AddComponent<Rigidbody>().SetIsKinematic(true);
        o.AddComponent<SphereCollider>().SetRadius(radius);
        return o.AddComponent<Explode>();
    }
};

TEST_F(ExplodeTest, ABlastHurtsACharacterOfFifteenHitBoxesOnceAndFlingsItsLimbs) {
    Receiver* receiver = nullptr;
    GameObject& body = Character({0, 0.5f, 0}, 15, &receiver);
    body.GetComponentInChildren<HitBox>()->main = true;
    body.GetComponent<RagdollHelper>()->SetActive(true);
    for (auto* b : body.GetComponentsInChildren<Rigidbody>()) b->SetUseGravity(false);
    Receiver* standing = nullptr;
    GameObject& plain = engine.CreateObject("Barrel");
    plain.transform().SetPosition({1, 0.5f, 0});
    plain.AddComponent<BoxCollider>();
    standing = &plain.AddComponent<Receiver>();
    Frames(1);

    Explode& bomb = Bomb({0, 0, 0.5f});
    Frames(1);
    bomb.OnExplode(40, nullptr);
    bomb.OnExplode(40, nullptr);  // only the first call counts
    Frames(5);
    ASSERT_EQ(receiver->hits.size(), 1u);
    EXPECT_EQ(receiver->hits[0].damage, 40);
    ASSERT_EQ(standing->hits.size(), 1u);
    EXPECT_TRUE(standing->hits[0].boom);
    int flung = 0;
    for (auto* b : body.GetComponentsInChildren<Rigidbody>()) flung += glm::length(b->velocity()) > 0.5f;
    EXPECT_EQ(flung, 15);
}

TEST_F(ExplodeTest, TheSphereHurtsOnlyForItsMoment) {
    Explode& bomb = Bomb({0, 0, 0});
    Frames(1);
    bomb.OnExplode(10, nullptr);
    Frames(12);  // 0.2 s: the window is long closed
    EXPECT_FALSE(bomb.Hurting());
    GameObject& late = engine.CreateObject("Late");
    late.AddComponent<BoxCollider>();
    auto& receiver = late.AddComponent<Receiver>();
    Frames(3);
    EXPECT_TRUE(receiver.hits.empty());
}

TEST_F(CombatTest, LootBagsHoldWhatTheyAreGivenAndNothingDrawn) {
    const std::vector<FastItem> items{FastItem(10, 1, 1, 50, 3), FastItem(26, 3, 2, 100, 4)};
    for (std::string_view name : {kLootBags[0], kLootBags[1], std::string_view("Loot/Missing")}) {
        GameObject& bag = CreateLootBag(engine, name, {1, 0, 2}, {1, 0, 0, 0}, items, "Scout");
        auto* container = bag.GetComponent<ObjectInventory>();
        ASSERT_NE(container, nullptr) << name;
        Frames(1);
        EXPECT_EQ(container->items, items) << name;
        EXPECT_EQ(container->nameShow, "Scout");
        EXPECT_EQ(bag.transform().position(), Vec3(1, 0, 2));
    }
}

}  // namespace
}  // namespace hd::testing
