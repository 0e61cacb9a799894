// The ordinary kinds: which attack each picks, and the attack's timing through the animation.
#include "enemy_fixture.h"
#include "enemies/particle_weapon.h"
#include "platform/render/particles.h"

namespace hd {
namespace {

using test::EnemyWorld;

class EnemyKinds : public EnemyWorld {
protected:
    /// A wall across the line between the enemy at the origin and a player at `distance` on +x.
    GameObject& Wall(float distance) {
        GameObject& wall = engine.CreateObject("Wall");
        wall.transform().SetPosition({distance / 2, 1.5f, 0});
        wall.AddComponent<BoxCollider>().SetSize({0.2f, 3, 4});
        return wall;
    }
};

TEST_F(EnemyKinds, EachKindPicksItsAttackByDistanceAndLine) {
    struct Case {
        const char* kind;
        float distance;
        bool clearLine;
        int expected;  // typeAttack after one decision
    };
    const Case cases[] = {
        {"Zombie", 1.2f, true, 1},          {"Zombie", 3, true, 0},
        {"ZombieFat", 1.5f, true, 1},       {"ZombieFat", 3, true, 0},
        {"ZombieSpitter", 3, true, 1},      {"ZombieSpitter", 3, false, 0},
        {"ZombieRunner", 1.3f, true, 2},    {"ZombieRunner", 1.3f, false, 1},
        {"ZombieScreamer", 1.3f, true, 2},  {"ZombieScreamer", 1.3f, false, 1},
        {"ZombieScreamer", 4, true, 3},     {"ZombieScreamer", 2.2f, false, 1},
        {"ZombieScreamer", 4, false, 0},    {"ZombieScreamer", 6, true, 0},
        {"Mutant", 1.5f, true, 2},          {"Mutant", 1.5f, false, 1},
        {"MutantJumper", 1.2f, true, 1},    {"MutantJumper", 3, true, 2},
        {"MutantJumper", 5, true, 0},       {"MutantJumper", 3, false, 0},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.kind) + " at " + std::to_string(c.distance) +
                                 (c.clearLine ? " in sight" : " behind a wall");
        auto& enemy = Spawn<ZombieKind>(c.kind);
        GameObject* wall = c.clearLine ? nullptr : &Wall(c.distance);
        PutPlayer({c.distance, 0, 0});
        enemy.transform().SetPosition(Vec3(0));
        Face(enemy, {c.distance, 0, 0});
        Frames(1);  // the physics world sees the poses
        enemy.transform().SetPosition(Vec3(0));
        Face(enemy, {c.distance, 0, 0});
        enemy._target = &player->gameObject();
        enemy._typeAttack = 0;
        enemy.Think();
        EXPECT_EQ(enemy.typeAttack(), c.expected) << what;
        engine.Destroy(enemy.gameObject());
        if (wall) engine.Destroy(*wall);
        Frames(1);
    }
}

TEST_F(EnemyKinds, TheStrikeWindowFollowsTheClipAndTheZombieChasesAgainAfterRecovery) {
    auto& zombie = Spawn<ZombieKind>("Zombie");
    auto* hand = zombie.defoltWeapon.weapons.at(0);
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->onAttacked()) << "closed before any attack";
    PutPlayer({1.2f, 0, 0});
    Face(zombie, {1.2f, 0, 0});
    // Frame by frame on the virtual clock: the attack starts, its window opens and shuts at the
    // clip's events, and the recovery brings the chase back.
    float started = -1, opened = -1, closed = -1, chasing = -1;
    for (int frame = 0; frame < 240 && chasing < 0; ++frame) {
        engine.Frame();
        const float t = float(engine.time().time);
        if (started < 0 && zombie.typeAttack() == 1) started = t;
        if (started >= 0 && opened < 0 && hand->onAttacked()) opened = t;
        if (opened >= 0 && closed < 0 && !hand->onAttacked()) closed = t;
        if (closed >= 0 && chasing < 0 && zombie.typeAttack() == 0) chasing = t;
        if (opened < 0 && started < 0) {
            EXPECT_FALSE(hand->onAttacked());
        }
    }
    ASSERT_GE(started, 0) << "the zombie attacks a player in its band";
    ASSERT_GE(opened, 0) << "the clip's StartAnimationAttack opens the window";
    ASSERT_GE(closed, 0) << "EndAnimationAttack shuts it";
    ASSERT_GE(chasing, 0) << "the recovery ends the attack";
    EXPECT_LT(started, opened);
    EXPECT_LT(opened, closed);
    EXPECT_NEAR(chasing - closed, 0.3f, 0.05f) << "a 0.3 s recovery after the window shuts";
}

TEST_F(EnemyKinds, NoDelayedStepTouchesACorpse) {
    // A spitter's death ends its attack, which starts a recovery; the corpse must stay still.
    auto& spitter = Spawn<ZombieKind>("ZombieSpitter");
    spitter._target = &player->gameObject();
    spitter.SetTypeAttack(1);
    spitter.DamageMessage(1000, nullptr, false);
    ASSERT_TRUE(spitter.die);
    Seconds(1.5f);
    EXPECT_FALSE(spitter.anim->GetBool("Walk")) << "no recovery sets Walk on a corpse";
    EXPECT_EQ(spitter.typeAttack(), 1);
}


/// Stands in for a player in a spray's way: tagged as one, and records every hit it takes.
class SprayedTarget : public Component, public IDamage {
public:
    std::vector<float> hits;
    KillerRef lastKiller;
    void DamageMessage(float damage, KillerRef killer, bool) override {
        hits.push_back(damage);
        lastKiller = killer;
    }
    void Killed(int) override {}
};

TEST_F(EnemyKinds, ASpitterSprayHurtsThroughItsParticlesOnlyWhileItsWindowIsOpen) {
    PutPlayer({60, 0, 60});  // away from the spray
    auto& spitter = Spawn<ZombieKind>("ZombieSpitter");
    GameObject& victim = engine.CreateObject("Victim");
    victim.SetTag("Player");
    victim.transform().SetPosition({0, 0, 2.5f});
    victim.AddComponent<CapsuleCollider>().SetHeight(1.8f);
    victim.GetComponent<CapsuleCollider>()->SetCenter({0, 0.9f, 0});
    auto& target = victim.AddComponent<SprayedTarget>();
    spitter.agent->SetEnabled(false);  // stays where it is, facing the target
    Face(spitter, victim.transform().position());
    ASSERT_EQ(spitter.defoltWeapon.weapons.size(), 1u);
    auto* spray = dynamic_cast<EnemyParticleWeapon*>(spitter.defoltWeapon.weapons[0]);
    ASSERT_NE(spray, nullptr) << "the spitter spits through particles";
    Seconds(1);
    EXPECT_TRUE(target.hits.empty()) << "a closed window sprays nothing";

    spray->StartAnimationAttack();
    Seconds(1);
    ASSERT_FALSE(target.hits.empty()) << "the open spray reaches the target";
    for (float hit : target.hits) {
        EXPECT_GE(hit, spray->damage.min);
        EXPECT_LE(hit, spray->damage.max);
    }
    EXPECT_EQ(target.lastKiller.get(), static_cast<IDamage*>(&spitter));
    EXPECT_EQ(spitter.health, spitter.maxHealth) << "a spray spares its owner";

    spray->EndAnimationAttack();
    Seconds(1);  // what was in the air lands
    const size_t afterClose = target.hits.size();
    Seconds(1);
    EXPECT_EQ(target.hits.size(), afterClose) << "nothing more once the window shut";

    // The owner dying while it sprays closes the window.
    spray->StartAnimationAttack();
    spitter.DamageMessage(1000, nullptr, false);
    Frames(2);
    EXPECT_FALSE(spray->onAttacked());
    EXPECT_FALSE(spray->particle()->isPlaying());
}

}  // namespace
}  // namespace hd
