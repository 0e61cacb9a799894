// How enemy figures read: they lie down whole when they die, flash when hit, and bosses are
// marked by a glow of their own.
#include "combat/hit_box.h"
#include "enemy_fixture.h"
#include "platform/render/hit_flash.h"
#include "platform/render/mesh.h"

#include <utility>

#include <algorithm>

namespace hd::test {
namespace {

class Figures : public EnemyWorld {
protected:
    /// The highest point of any mesh of the figure.
    static float TopOf(GameObject& figure) {
        float top = -1e9f;
        for (MeshRenderer* r : figure.GetComponentsInChildren<MeshRenderer>()) {
            const MeshFilter* filter = r->gameObject().GetComponent<MeshFilter>();
            if (!filter || !filter->mesh) continue;
            top = std::max(top, TransformBounds(filter->mesh->ComputeBounds(), r->transform().localToWorld()).max.y);
        }
        return top;
    }
    /// The strongest glow a mesh of the figure shows, and how many meshes glow at all.
    static std::pair<float, int> Glowing(GameObject& figure) {
        float brightest = 0;
        int count = 0;
        for (Glow* g : figure.GetComponentsInChildren<Glow>()) {
            if (!g->enabled()) continue;
            brightest = std::max({brightest, g->color.r, g->color.g, g->color.b});
            ++count;
        }
        return {brightest, count};
    }
};

TEST_F(Figures, ADeadFigureLiesOnTheGroundLegsAndAll) {
    float x = 0;
    for (const char* kind : {"Zombie", "ZombieFat", "Mutant", "Raider", "BossZombie"}) {
        Enemy& enemy = Spawn(kind, {x, 0, 0});
        x += 8;
        Seconds(0.5f);
        const float standing = TopOf(enemy.gameObject());
        enemy.DamageMessage(1e6f, nullptr, false);
        ASSERT_TRUE(enemy.die) << kind;
        Seconds(1.5f);
        EXPECT_LT(TopOf(enemy.gameObject()), standing * 0.45f) << kind << " stood " << standing << " high";
    }
}

// Every kind shares the clips of a common build; bigger, wider and smaller bodies must keep
// their own proportions in them: standing, the body sits on its legs at its own height (the
// clips once pulled a boss's body down into its legs); lying dead, its hips keep their width.
TEST_F(Figures, EveryKindKeepsItsProportionsInItsPoses) {
    const char* kinds[] = {"Zombie",       "ZombieFat",  "ZombieRunner", "ZombieScreamer", "ZombieSpitter",
                           "Mutant",       "MutantJumper", "Raider",     "RaiderShotgun",  "RaiderSniper",
                           "BossZombie",   "BossMutant", "BossRaider"};
    float x = 0;
    for (const char* kind : kinds) {
        auto made = Instantiate(engine, std::string("Enemy/") + kind, Placement{nullptr, Vec3(x, 0, 0), Quat(1, 0, 0, 0)});
        ASSERT_TRUE(made) << made.error();
        x += 8;
        GameObject& figure = **made;
        Transform* body = figure.transform().Find("Body");
        Transform* leg = figure.transform().Find("LegL");
        ASSERT_TRUE(body && leg) << kind;
        const Vec3 restBody = body->localPosition(), restLeg = leg->localPosition();
        const float restTop = TopOf(figure);
        Seconds(0.5f);
        EXPECT_NEAR(body->localPosition().y, restBody.y, restBody.y * 0.05f) << kind << ": the body's height";
        EXPECT_NEAR(TopOf(figure), restTop, restTop * 0.06f) << kind << ": the figure's height";
        auto* enemy = figure.GetComponent<Enemy>();
        ASSERT_NE(enemy, nullptr) << kind;
        enemy->DamageMessage(1e6f, nullptr, false);
        Seconds(1.5f);
        const float hips = std::abs(leg->localPosition().x);
        EXPECT_GE(hips, std::abs(restLeg.x) * 0.9f) << kind << ": lying, the legs keep the hips' width";
        EXPECT_LE(hips, std::abs(restLeg.x) * 1.3f) << kind;
        engine.Destroy(figure);
        Frames(1);
    }
}

TEST_F(Figures, AHitFlashesEveryPartAndFadesBackToItsOwnGlow) {
    for (const char* kind : {"Zombie", "BossZombie"}) {
        Enemy& enemy = Spawn(kind, {0, 0, 0});
        GameObject& figure = enemy.gameObject();
        const auto resting = Glowing(figure);
        if (std::string_view(kind) == "BossZombie") EXPECT_GT(resting.first, 0.2f) << "a boss is marked by its glow";
        else EXPECT_EQ(resting.second, 0) << "nothing glows on a common zombie";
        HitBox* part = nullptr;
        for (HitBox* box : figure.GetComponentsInChildren<HitBox>()) part = part ? part : box;
        ASSERT_NE(part, nullptr) << kind;
        part->DamageMessage(1, nullptr, false);
        for (MeshRenderer* r : figure.GetComponentsInChildren<MeshRenderer>()) {
            const Glow* g = r->gameObject().GetComponent<Glow>();
            EXPECT_TRUE(g && g->enabled() && g->color.r > 0.5f) << kind << " " << r->gameObject().name();
        }
        Seconds(0.5f);
        EXPECT_FALSE(HitFlash::On(figure).flashing());
        EXPECT_EQ(Glowing(figure), resting) << kind << ": back to its own glow";
        engine.Destroy(figure);
        Frames(1);
    }
}

}  // namespace
}  // namespace hd::test
