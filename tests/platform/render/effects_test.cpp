/*
 * Tests particles, lines, surface marks and lamp dust in two ways. Most tests step or query a
 * component directly with chosen times, so the expected counts, ages and positions can be worked
 * out by hand. The others create a headless renderer and count the vertices BuildFrame lists under
 * the first camera, at six vertices a quad. Those tests need a camera object before they build a
 * frame, and they place some effects behind it to show that these are left out.
 */
#include "platform/render/detail/frame.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

class Effects : public ::testing::Test {
protected:
    // Returns an emitter that is stopped and does not start by itself, so the particles in a test
    // come from its own Emit or Play calls.
    ParticleSystem& Emitter(Vec3 position = Vec3(0)) {
        GameObject& object = engine_.CreateObject("emitter");
        object.transform().SetPosition(position);
        ParticleSystem& system = object.AddComponent<ParticleSystem>();
        system.playOnAwake = false;
        system.Stop();
        return system;
    }
    Engine engine_;
};

TEST_F(Effects, EmittedParticlesStayInsideTheConeAndTheCap) {
    ParticleSystem& system = Emitter();
    system.coneAngle = 20;
    system.maxParticles = 50;
    system.Emit(80);
    ASSERT_EQ(system.particles().size(), 50u);
    for (const Particle& p : system.particles()) {
        EXPECT_NEAR(glm::length(p.velocity), system.startSpeed, 1e-4f);
        // The emitter is not rotated, so its cone opens around +Z. The angle is measured from that
        // axis to the velocity, which makes coneAngle the limit to each side and not the full
        // opening.
        const float angle = glm::degrees(std::acos(glm::dot(glm::normalize(p.velocity), Vec3(0, 0, 1))));
        EXPECT_LE(angle, 20.01f);
    }
}

TEST_F(Effects, ParticlesMoveFallAndDieOfAge) {
    ParticleSystem& system = Emitter({0, 5, 0});
    system.coneAngle = 0;
    system.startSpeed = 2;
    system.gravity = 1;
    system.startLifetime = 1;
    system.Emit(1);
    system.Simulate(0.5f);
    ASSERT_EQ(system.particles().size(), 1u);
    const Particle& p = system.particles()[0];
    // Half a second at speed 2 moves the particle 1 unit along +Z. Gravity acts on y alone, so it
    // leaves this value exact.
    EXPECT_NEAR(p.position.z, 0.5f * 2, 1e-4f);
    EXPECT_LT(p.position.y, 5.0f);
    // At age 0.5 of a lifetime of 1 the colour is halfway between its start and end values.
    EXPECT_NEAR(system.ColorOf(p).a, (system.startColor.a + system.endColor.a) / 2, 1e-4f);
    // The age becomes 0.5 + 0.6 = 1.1, past the lifetime of 1.
    system.Simulate(0.6f);
    EXPECT_TRUE(system.particles().empty());
}

TEST_F(Effects, EmissionFollowsRateAndStopsAfterOneCycleWithoutLoop) {
    ParticleSystem& system = Emitter();
    system.emissionRate = 10;
    // Nothing dies of age during this test, so the number of live particles equals the number
    // emitted.
    system.startLifetime = 100;
    system.loop = false;
    system.duration = 1;
    system.Play();
    for (int i = 0; i < 10; ++i) system.Simulate(0.05f);  // half a second
    EXPECT_EQ(system.particles().size(), 5u);
    // Two more seconds bring the total to 2.5, well past the single cycle of 1 second. That cycle
    // yields 10 particles at 10 a second; the limit of 11 leaves room for one more from rounding.
    for (int i = 0; i < 40; ++i) system.Simulate(0.05f);
    EXPECT_FALSE(system.isPlaying());
    EXPECT_LE(system.particles().size(), 11u);
}

TEST_F(Effects, CollidingParticlesStopAtCollidersAndReportWhatTheyTouched) {
    engine_.AddSystem<PhysicsWorld>(engine_);
    GameObject& floor = engine_.CreateObject("floor");
    // The box is 1 high and centred at -0.5, so its top face is at y = 0, the height at which the
    // listener expects each contact.
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({20, 1, 20});
    GameObject& ghost = engine_.CreateObject("trigger");
    // In the path of the spray, between its start at y = 3 and the floor, so particles that
    // stopped at triggers would be reported here first.
    ghost.transform().SetPosition({0, 1, 0});
    ghost.AddComponent<BoxCollider>().SetIsTrigger(true);
    engine_.Frame();

    ParticleSystem& spray = Emitter({0, 3, 0});
    spray.transform().SetEulerAngles({90, 0, 0});  // straight down
    spray.coneAngle = 0;
    spray.startSpeed = 10;
    spray.startLifetime = 5;
    // One entry for each listener call, holding the object's name and its number of contacts. The
    // listener captures this local by reference while the emitter lives on in engine_, so it has
    // to be removed before the test returns or not be called afterwards.
    std::vector<std::pair<std::string, size_t>> heard;
    const int id = spray.AddContactListener([&](GameObject& other, const std::vector<ParticleContact>& contacts) {
        heard.push_back({other.name(), contacts.size()});
        for (const ParticleContact& c : contacts) EXPECT_NEAR(c.point.y, 0, 1e-3f);
    });
    spray.Emit(3);
    // Half a second at speed 10 covers 5 units, from y = 3 to about -2, which is below the floor.
    for (int i = 0; i < 10; ++i) spray.Simulate(0.05f);
    EXPECT_TRUE(heard.empty()) << "collision is off";
    EXPECT_LT(spray.particles().front().position.y, -1) << "passed through";

    spray.collision = true;
    // A step of 10 seconds exceeds the lifetime of 5. The old particles are already under the
    // floor and moving down, so they add no contact to the count that follows.
    spray.Simulate(10);  // let the first three fall away
    spray.Emit(3);
    for (int i = 0; i < 10; ++i) spray.Simulate(0.05f);
    // The three particles leave together with equal velocities and so land in the same step. Their
    // contacts are grouped by the object touched, which gives one call and not three.
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, size_t>>{{"floor", 3}})) << "one call, three contacts; triggers let them through";
    // Only 0.5 of their 5 seconds have passed, so it is the contact and not their age that removed
    // them.
    EXPECT_TRUE(spray.particles().empty());

    spray.RemoveContactListener(id);
    spray.Emit(1);
    for (int i = 0; i < 10; ++i) spray.Simulate(0.05f);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(Effects, LocalLinePointsFollowTheTransform) {
    GameObject& object = engine_.CreateObject("line");
    object.transform().SetPosition({1, 2, 3});
    LineRenderer& line = object.AddComponent<LineRenderer>();
    line.positions = {{0, 0, 0}, {1, 0, 0}};
    // The object is moved but not turned or scaled, so local points are simply shifted by (1, 2,
    // 3). With world space on, the same numbers are returned untouched.
    line.useWorldSpace = false;
    EXPECT_EQ(line.WorldPositions(), (std::vector<Vec3>{{1, 2, 3}, {2, 2, 3}}));
    line.useWorldSpace = true;
    EXPECT_EQ(line.WorldPositions(), line.positions);
}

TEST_F(Effects, RendererTurnsParticlesAndLinesIntoTriangles) {
    auto created = Renderer::Create(engine_, {.headless = true});
    ASSERT_TRUE(created) << created.error();
    engine_.CreateObject("camera").AddComponent<Camera>();
    ParticleSystem& sparks = Emitter({0, 0, 10});
    sparks.Emit(3);
    Emitter({0, 0, -10}).Emit(2);  // behind the camera: not drawn
    LineRenderer& line = engine_.CreateObject("line").AddComponent<LineRenderer>();
    line.positions = {{-1, 0, 10}, {0, 0, 10}, {1, 1, 10}};
    line.loop = true;
    const detail::FrameData frame = (*created)->BuildFrame();
    const auto& effects = frame.cameras.at(0).effects;
    // The round value tells the two effects apart in the shared vertex list: 1 on the vertices of
    // particles, 0 on those of lines. Both are set exactly, so comparing floats with == is sound
    // here.
    const auto count = [&](float round) {
        return std::count_if(effects.begin(), effects.end(), [&](const detail::EffectVertex& v) { return v.round == round; });
    };
    EXPECT_EQ(count(1), 3 * 6) << "two triangles per visible particle";
    EXPECT_EQ(count(0), 3 * 6) << "two triangles per segment, the loop closing one more";
}

TEST_F(Effects, EachKindOfMarkKeepsItsOwnBoundedPoolAndTheOldestGivesWay) {
    DecalPool& pool = DecalPool::In(engine_);
    EXPECT_EQ(&DecalPool::In(engine_), &pool) << "one pool per scene";
    // Each kind has its own limit; bullet holes get 4. The limits are set before any mark is
    // added.
    pool.capacity = {4, 2, 1};
    pool.Add(DecalKind::blood, {0, 0, 0}, {0, 1, 0});
    // Seven holes at x = 0 to 6 go into four places, so the first three are dropped and 3, 4, 5, 6
    // remain in the order they were added.
    for (int i = 0; i < 7; ++i) pool.Add(DecalKind::bulletHole, {float(i), 0, 0}, {0, 0, -1});
    EXPECT_EQ(pool.CountOf(DecalKind::bulletHole), 4);
    EXPECT_EQ(pool.CountOf(DecalKind::blood), 1) << "holes never push out blood";
    std::vector<float> holes;
    for (const Decal& d : pool.decals())
        if (d.kind == DecalKind::bulletHole) holes.push_back(d.position.x);
    EXPECT_EQ(holes, (std::vector<float>{3, 4, 5, 6})) << "the newest four stay";
    const Decal& floor = pool.Add(DecalKind::scorch, {0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(floor.normal, Vec3(0, 1, 0)) << "no normal given marks a floor";
}

TEST_F(Effects, MarksFadeAtTheEndOfTheirLifeAndThenGo) {
    DecalPool& pool = DecalPool::In(engine_);
    pool.lifetime = {10, 10, 10};
    // The fade takes the last 0.4 of a life of 10, so a mark is at full strength until age 6 and
    // then loses a quarter with each unit of time.
    pool.fadeFraction = 0.4f;
    pool.Add(DecalKind::bulletHole, {0, 0, 0}, {0, 1, 0});
    // Each advance adds to the one before, giving ages 3, 6, 7 and 9. At age 7, 3 of the 4 fading
    // units are left (0.75); at age 9 one is left (0.25).
    const struct {
        float advance, opacity;
    } steps[] = {{3, 1}, {3, 1}, {1, 0.75f}, {2, 0.25f}};
    for (const auto& step : steps) {
        pool.Advance(step.advance);
        ASSERT_EQ(pool.decals().size(), 1u);
        EXPECT_NEAR(pool.Opacity(pool.decals()[0]), step.opacity, 1e-4f) << "at age " << pool.decals()[0].age;
    }
    // This reaches age 10 exactly, and a mark whose age equals its lifetime is already gone.
    pool.Advance(1);
    EXPECT_TRUE(pool.decals().empty());
}

TEST_F(Effects, AMarkLiesFlatOnItsSurfaceJustInFrontOfIt) {
    // Straight up and straight down are included because a sideways direction made by crossing the
    // normal with the world's up axis collapses to zero there.
    const Vec3 normals[] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}, glm::normalize(Vec3(1, 1, 0))};
    for (const Vec3 n : normals) {
        Decal d;
        d.position = {2, 3, 4};
        d.normal = n;
        d.spin = 0.7f;
        const auto corners = DecalPool::Corners(d, 0.5f);
        for (const Vec3 c : corners) {
            // The signed distance from the surface along its normal. It must be positive, since a
            // quad lying exactly in the surface would compete with it for depth, and small, so
            // that the mark does not seem to float.
            const float height = glm::dot(c - d.position, n);
            EXPECT_GT(height, 0.f) << "in front of the surface " << n.x << "," << n.y << "," << n.z;
            EXPECT_LT(height, 0.05f);
        }
        // Two neighbouring sides of equal length at a right angle are enough to show a square. Its
        // side is the size passed to Corners, and the spin does not alter that.
        EXPECT_NEAR(glm::distance(corners[0], corners[1]), 0.5f, 1e-4f);
        EXPECT_NEAR(glm::distance(corners[1], corners[2]), 0.5f, 1e-4f);
        EXPECT_NEAR(glm::dot(corners[1] - corners[0], corners[2] - corners[1]), 0.f, 1e-4f) << "square";
    }
}

TEST_F(Effects, RendererDrawsTheMarksFacingTheEyeAtTheirFadedStrength) {
    auto created = Renderer::Create(engine_, {.headless = true});
    ASSERT_TRUE(created) << created.error();
    engine_.CreateObject("camera").AddComponent<Camera>();  // at the origin, looking along +Z
    DecalPool& pool = DecalPool::In(engine_);
    pool.lifetime = {10, 10, 10};
    pool.fadeFraction = 0.5f;
    pool.Add(DecalKind::bulletHole, {0, 0, 10}, {0, 0, -1});  // a wall facing the camera
    pool.Add(DecalKind::bulletHole, {1, 0, 10}, {0, 0, 1});   // its far side: unseen
    pool.Add(DecalKind::bulletHole, {0, 0, -10}, {0, 0, 1});  // behind the camera
    // With a life of 10 and a fade over its last half, age 7.5 is midway through the fade, so the
    // marks have half their own alpha.
    pool.Advance(7.5f);
    // Taken by value, so the list stays usable after the frame returned by BuildFrame is gone.
    const auto decals = (*created)->BuildFrame().cameras.at(0).decals;
    ASSERT_EQ(decals.size(), 6u) << "one quad";
    EXPECT_NEAR(decals[0].color.a, pool.decals()[0].color.a * 0.5f, 1e-4f);
    // The eye is at the origin, so the direction from the mark to it is (0, 1, -10). Its dot
    // product with the normal is 1 + 2 = 3, which is positive, so the mark faces the eye. Blood
    // draws four quads, adding 24 vertices to the 6 of the hole.
    pool.Add(DecalKind::blood, {0, -1, 10}, {0, 1, -0.2f});  // a floor sloping toward the eye
    EXPECT_EQ((*created)->BuildFrame().cameras.at(0).decals.size(), 6u + 4 * 6) << "a pool and three drops";
}

/// A lamp hanging at (0, 4, 10) with dust in its light.
struct DustLamp {
    // Neither pointer owns its component; both belong to the lamp object in the engine.
    LocalLight* light;
    DustMotes* dust;
};
DustLamp HangLamp(Engine& engine, Vec3 at = {0, 4, 10}) {
    GameObject& bulb = engine.CreateObject("lamp");
    bulb.transform().SetPosition(at);
    auto& light = bulb.AddComponent<LocalLight>();
    light.range = 10;
    light.intensity = 1.5f;
    return {&light, &bulb.AddComponent<DustMotes>()};
}

TEST_F(Effects, DustDriftsThroughItsAirLitByTheLampAndOnlyWhileItShines) {
    DustLamp lamp = HangLamp(engine_);
    DustMotes& dust = *lamp.dust;
    const Vec3 center = dust.Center();
    EXPECT_NEAR(center.y, 4 - dust.below, 1e-5f);
    // MotesAt takes the time as an argument, so two moments can be compared without running the
    // engine. An index names the same mote in both lists.
    const auto before = dust.MotesAt(100, *lamp.light);
    const auto after = dust.MotesAt(101, *lamp.light);
    ASSERT_EQ(before.size(), size_t(dust.count));
    float moved = 0;
    int lit = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i].light > 0) {
            EXPECT_LE(glm::distance(before[i].position, center), dust.radius + 1e-3f) << "seen only inside its air";
        }
        const float step = glm::distance(before[i].position, after[i].position);
        moved = std::max(moved, step);
        // A mote that wraps from the bottom of the ball to its top is out of sight (unlit) there.
        if (before[i].light > 0.05f && after[i].light > 0.05f) {
            EXPECT_LT(step, 0.5f) << "motes drift slowly";
        }
        // Adds 1 for a mote bright enough to be seen. The same threshold decides above whether its
        // step is checked.
        lit += before[i].light > 0.05f;
        EXPECT_NEAR(before[i].color.a, dust.opacity * before[i].light, 1e-5f);
    }
    EXPECT_GT(moved, 0.01f) << "motes move with time";
    EXPECT_GT(lit, dust.count / 2) << "most of the ball is in the light";
    EXPECT_EQ(dust.MotesAt(100, *lamp.light)[3].position, before[3].position) << "the same time shows the same motes";

    // A light of short reach leaves the motes beyond it dark; an unlit lamp shows none.
    lamp.light->range = 1.5f;
    // The lamp's place is repeated here as (0, 4, 10), the default of HangLamp, and has to change
    // along with it.
    for (const auto& m : dust.MotesAt(100, *lamp.light))
        if (glm::distance(m.position, Vec3(0, 4, 10)) > 1.5f) {
            EXPECT_EQ(m.light, 0.f);
        }
    lamp.light->intensity = 0;
    for (const auto& m : dust.MotesAt(100, *lamp.light)) EXPECT_EQ(m.light, 0.f);
}

TEST_F(Effects, RendererDrawsTheDustOfLampsInViewAndHalfOfItAtLow) {
    auto created = Renderer::Create(engine_, {.headless = true});
    ASSERT_TRUE(created) << created.error();
    Renderer& renderer = **created;
    engine_.CreateObject("camera").AddComponent<Camera>();  // at the origin, looking along +Z
    DustLamp seen = HangLamp(engine_);
    seen.light->range = 40;  // every mote well lit
    seen.light->intensity = 3;
    HangLamp(engine_, {0, 4, -10});  // behind the camera
    // Dust is the only effect in this scene, so the vertex count divided by six is the number of
    // motes drawn.
    const auto sprites = [&] { return renderer.BuildFrame().cameras.at(0).effects.size() / 6; };
    renderer.SetQualityLevel(2);
    size_t lit = 0;
    // The engine's clock does not advance between this call and the frames built below, so both
    // see the same motes. The equality also requires the renderer to leave out the motes this
    // count skips, those with alpha of 0.01 or less.
    for (const auto& m : seen.dust->MotesAt(engine_.time().time, *seen.light)) lit += m.color.a > 0.01f;
    EXPECT_EQ(sprites(), lit) << "the lamp in view only";
    renderer.SetQualityLevel(0);
    // Skipping goes by a mote's place in the whole set and not among the lit ones, and the number
    // may be odd, so the result can be off from half by one.
    EXPECT_NEAR(double(sprites()), double(lit) / 2, 1.0) << "Low draws every other mote";
    // The dust component itself stays enabled; turning off its light is enough to hide it.
    seen.light->SetEnabled(false);
    EXPECT_EQ(sprites(), 0u) << "no light, no dust";
}

}  // namespace
}  // namespace hd
