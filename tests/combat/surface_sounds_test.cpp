// Steps and shots sound like the surface they meet.
#include "combat/surface_sounds.h"

#include "combat_fixture.h"
#include "platform/physics/colliders.h"
#include "platform/render/mesh.h"

namespace hd::testing {
namespace {

class SurfaceSoundsTest : public CombatTest {
protected:
    /// A 2 × 2 pad with its top at y = 0 and `kind` on its first material; the collider sits on
    /// a child when `colliderBelowRenderer` (as merged floors and pieces carry them).
    GameObject& Pad(float x, SurfaceKind kind, bool colliderBelowRenderer = false) {
        GameObject& pad = engine.CreateObject("Pad");
        pad.transform().SetPosition({x, -0.5f, 0});
        auto material = std::make_shared<Material>();
        material->surface = kind;
        auto& renderer = pad.AddComponent<MeshRenderer>();
        renderer.materials = {material};
        GameObject* holder = &pad;
        if (colliderBelowRenderer) {
            holder = &engine.CreateObject("Collision");
            holder->transform().SetParent(&pad.transform(), false);
        }
        holder->AddComponent<BoxCollider>().SetSize({2, 1, 2});
        return *holder;
    }
};

TEST_F(SurfaceSoundsTest, StepsAndShotsSoundLikeTheSurfaceTheyMeet) {
    struct Case {
        SurfaceKind kind;
        Surface step;
        HitMaterial hit;
        bool colliderBelowRenderer;
    };
    const Case cases[] = {
        {SurfaceKind::concrete, Surface::concrete, HitMaterial::concrete, false},
        {SurfaceKind::asphalt, Surface::concrete, HitMaterial::concrete, false},
        {SurfaceKind::tiles, Surface::tiles, HitMaterial::concrete, false},
        {SurfaceKind::paintedMetal, Surface::metal, HitMaterial::metal, true},
        {SurfaceKind::rustedMetal, Surface::metal, HitMaterial::metal, false},
        {SurfaceKind::wood, Surface::wood, HitMaterial::wood, true},
        {SurfaceKind::fabric, Surface::soil, HitMaterial::flesh, false},
        {SurfaceKind::soil, Surface::soil, HitMaterial::flesh, false},
        {SurfaceKind::grass, Surface::grass, HitMaterial::flesh, false},
        // A plain colour walks as the level's ground and rings as concrete when shot.
        {SurfaceKind::none, Surface::tiles, HitMaterial::concrete, false},
    };
    std::vector<GameObject*> pads;
    for (size_t i = 0; i < std::size(cases); ++i)
        pads.push_back(&Pad(float(i) * 4, cases[i].kind, cases[i].colliderBelowRenderer));
    GameObject& walker = Character({0, 0, 0}, 1);
    Frames(1);
    const SoundBank& bank = SoundBank::Get();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(SurfaceKindName(c.kind)));
        // Feet a little sunk into the floor still find it.
        for (float y : {0.f, -0.1f})
            EXPECT_EQ(&StepSoundAt(engine, {float(i) * 4, y, 0}, walker, Surface::tiles), &bank.step(c.step));
        EXPECT_EQ(&ImpactSoundOf(*pads[i]), &bank.hit(c.hit));
    }
}

TEST_F(SurfaceSoundsTest, TheWalkersOwnBodyAndEmptyAirGiveTheLevelsGround) {
    Pad(0, SurfaceKind::paintedMetal);
    // The character's own part stands under its feet, above the metal: it is not the ground.
    GameObject& walker = Character({0, 0.2f, 0}, 1);
    Frames(1);
    const SoundBank& bank = SoundBank::Get();
    EXPECT_EQ(&StepSoundAt(engine, {0, 0.05f, 0}, walker, Surface::grass), &bank.step(Surface::metal));
    EXPECT_EQ(&StepSoundAt(engine, {30, 0, 0}, walker, Surface::grass), &bank.step(Surface::grass)) << "nothing below";
    EXPECT_EQ(&StepSoundAt(engine, {0, 5, 0}, walker, Surface::grass), &bank.step(Surface::grass)) << "high above the pad";
}

}  // namespace
}  // namespace hd::testing
