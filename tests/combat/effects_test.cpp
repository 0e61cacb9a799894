// Dust raised by footsteps: by the surface under the feet, never from the walker's own body.
#include "combat/effects.h"
#include "platform/render/mesh.h"
#include "platform/render/particles.h"
#include "support/game_scene.h"

namespace hd::testing {
namespace {

class StepPuffs : public GameScene {
protected:
    /// A 4 × 4 slab with its top at y = 0 at `x`, of the given surface.
    void Slab(float x, SurfaceKind surface) {
        GameObject& slab = engine.CreateObject("Slab");
        slab.transform().SetPosition({x, -0.5f, 0});
        slab.AddComponent<BoxCollider>().SetSize({4, 1, 4});
        auto material = std::make_shared<Material>();
        material->surface = surface;
        slab.AddComponent<MeshRenderer>().materials = {material};
    }
    /// The puffs' particles alive now.
    std::vector<Particle> Puffs() {
        std::vector<Particle> out;
        if (GameObject* pool = engine.Find("StepPuffs"))
            for (ParticleSystem* ps : pool->GetComponentsInChildren<ParticleSystem>())
                out.insert(out.end(), ps->particles().begin(), ps->particles().end());
        return out;
    }
};

TEST_F(StepPuffs, AStepRaisesDustByTheSurfaceUnderItOnly) {
    struct Case {
        SurfaceKind surface;
        bool dust;
    };
    const Case cases[] = {{SurfaceKind::soil, true},          {SurfaceKind::concrete, true},
                          {SurfaceKind::grass, true},         {SurfaceKind::paintedMetal, false},
                          {SurfaceKind::rustedMetal, false},  {SurfaceKind::fabric, false}};
    float x = 0;
    for (const Case& c : cases) {
        Slab(x, c.surface);
        // The walker's own feet carry a metal collider: the ground is what counts.
        GameObject& walker = engine.CreateObject("Walker");
        walker.transform().SetPosition({x, 0, 0});
        GameObject& foot = engine.CreateObject("Foot");
        foot.transform().SetParent(&walker.transform(), false);
        foot.transform().SetLocalPosition({0, 0.1f, 0});
        foot.AddComponent<BoxCollider>().SetSize({0.3f, 0.2f, 0.3f});
        auto metal = std::make_shared<Material>();
        metal->surface = SurfaceKind::paintedMetal;
        foot.AddComponent<MeshRenderer>().materials = {metal};
        Frames(1);
        const size_t before = Puffs().size();
        StepPuff(engine, walker.transform().position(), walker);
        const auto puffs = Puffs();
        EXPECT_EQ(puffs.size() > before, c.dust) << "surface " << int(c.surface);
        EXPECT_EQ(puffs.size() - before, size_t(StepPuffOf(c.surface).count)) << "surface " << int(c.surface);
        for (size_t i = before; i < puffs.size(); ++i) {
            EXPECT_NEAR(puffs[i].position.x, x, 1e-3f);
            EXPECT_NEAR(puffs[i].position.y, 0.05f, 0.02f) << "on the ground under the feet";
        }
        x += 10;
    }
    // In the air, nothing.
    GameObject& jumper = engine.CreateObject("Jumper");
    jumper.transform().SetPosition({0, 5, 0});
    const size_t before = Puffs().size();
    StepPuff(engine, jumper.transform().position(), jumper);
    EXPECT_EQ(Puffs().size(), before);
    // The dust settles and goes.
    Frames(60);
    EXPECT_TRUE(Puffs().empty());
}

// A burst throws its particles at once and no more (it used to go on spraying at the
// particle system's ordinary rate until it was removed).
TEST_F(StepPuffs, ABurstThrowsItsParticlesOnceAndNoMore) {
    for (Burst kind : {Burst::blood, Burst::spark, Burst::dust, Burst::smoke}) {
        SpawnBurst(engine, kind, {0, 1, 0});
        ParticleSystem* burst = nullptr;
        for (ParticleSystem* ps : engine.FindComponents<ParticleSystem>()) burst = ps;
        ASSERT_NE(burst, nullptr);
        const size_t thrown = burst->particles().size();
        EXPECT_GT(thrown, 0u);
        for (int frame = 0; frame < 10; ++frame) {
            Frames(1);
            EXPECT_LE(burst->particles().size(), thrown) << "frame " << frame;
        }
        Frames(120);  // gone with its particles
    }
}

}  // namespace
}  // namespace hd::testing
