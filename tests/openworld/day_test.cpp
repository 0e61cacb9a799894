// Day and night: phase switch on overshoot, the light's sweep, the preferences read at start.
#include "openworld/day_manager.h"
#include "core/core.h"
#include "core/sound_manager.h"
#include "platform/prefs/prefs.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

// Builds a sun and its day manager in an engine and runs one frame, so a test starts with the
// manager already started. The engine owns both objects; light and day only point to them.
struct DayFixture {
    Engine engine;
    DirectionalLight* light = nullptr;
    DayManager* day = nullptr;
    RenderSettings settings;

    /// With `withSound` the engine carries the game's sound service, as in play.
    explicit DayFixture(const PrefStore* prefs = nullptr, bool withSound = false) {
        // The sound service has to exist before the manager's first frame, since the sound test
        // expects the day bed as soon as the fixture is built.
        if (withSound) {
            InstallAudio(engine);
            Core::sound = &SoundManager::Create(engine);
        }
        GameObject& sun = engine.CreateObject("Sun");
        light = &sun.AddComponent<DirectionalLight>();
        day = &engine.CreateObject("Day").AddComponent<DayManager>();
        day->Light = light;
        day->prefs = prefs;
        day->renderSettings = &settings;
        day->LigthCurve.keys = {{0, 0.2f}, {0.5f, 1}, {1, 0.2f}};
        day->EnviromentLightMoon.SkyColor = {0.05f, 0.05f, 0.1f, 1};
        // The fields above are filled in after AddComponent but before this first frame, in which
        // the manager starts and reads its preferences.
        engine.Frame();
    }
    // A turn about X by an angle stores sin(angle / 2) in the quaternion's x, so x = 0.7071 gives
    // 90 degrees. The clamp keeps a rounding error just above 1 from making asin return NaN.
    float Pitch() const { return glm::degrees(2 * std::asin(glm::clamp(light->transform().rotation().x, -1.f, 1.f))); }
};

TEST(DayManager, AFramePastTheEndStartsTheOtherPhaseAtZero) {
    DayFixture f;
    ASSERT_EQ(f.day->dayType, DayType::Sun);
    f.day->TimeOfDay = 0.9999f;  // one frame (1/60 s of a 30 s phase) carries it past 1
    f.engine.Frame();
    EXPECT_EQ(f.day->dayType, DayType::Moon);
    // The frame adds about 0.00056 and reaches roughly 1.0005. The excess is dropped, not carried
    // into the new phase.
    EXPECT_EQ(f.day->TimeOfDay, 0);
    EXPECT_EQ(f.light->color, f.day->moonColor);
    EXPECT_EQ(f.settings.ambientSky, f.day->EnviromentLightMoon.SkyColor);
    f.day->TimeOfDay = 0.9999f;
    f.engine.Frame();
    EXPECT_EQ(f.day->dayType, DayType::Sun);
}

TEST(DayManager, TheLightSweepsHalfTheSkyInAPhaseAndFollowsTheCurve) {
    DayFixture f;
    // 15 s of the default 30 s phase: half way, the light straight down, the curve's peak.
    for (int i = 0; i < 15 * 60; ++i) f.engine.Frame();
    EXPECT_NEAR(f.day->TimeOfDay, 0.5f, 0.01f);
    EXPECT_NEAR(f.Pitch(), 90, 1.5f);
    EXPECT_NEAR(f.light->intensity, f.day->sunIntensity, 0.03f);
    f.day->SetDay(0.1f, DayType::Moon);
    EXPECT_EQ(f.day->dayType, DayType::Moon);
    // The curve rises from 0.2 at 0 to 1 at 0.5, so at 0.1 it is a fifth of the way: 0.2 + 0.8 *
    // 0.2 = 0.36. No frame runs in between, so SetDay must update the light itself.
    EXPECT_NEAR(f.light->intensity, f.day->moonIntensity * 0.36f, 0.01f);
    f.day->SetDay(NAN, DayType::Sun);  // a peer's bad value
    EXPECT_EQ(f.day->TimeOfDay, 0);
}

TEST(DayManager, ThePreferencesChooseThePhaseAtStart) {
    struct Case { bool hasKey; int type; DayType expected; };
    for (const Case& c : {Case{false, 1, DayType::Sun}, Case{true, 1, DayType::Moon}, Case{true, 0, DayType::Sun}}) {
        PrefStore prefs("");
        if (c.hasKey) {
            prefs.SetFloat("TimeOfDay", 0.5f);
            prefs.SetInt("DayType", c.type);
        }
        // The fixture keeps a pointer to prefs, which is declared first and so outlives it.
        DayFixture f(&prefs);
        EXPECT_EQ(f.day->dayType, c.expected) << c.hasKey << " " << c.type;
        EXPECT_FALSE(prefs.HasKey("TimeOfDay") && !c.hasKey) << "the game never writes the key";
    }
}

TEST(DayManager, TheWorldsAmbientBedFollowsDayAndNight) {
    DayFixture f(nullptr, true);
    ASSERT_TRUE(Core::sound);
    EXPECT_EQ(Core::sound->ambient(), AmbientKind::worldDay);
    // The game starts by day, so the first switch brings the night bed and the second the day bed
    // again.
    for (const char* bed : {"Ambient.Night", "Ambient.Day"}) {
        f.day->TimeOfDay = 0.9999f;
        f.engine.Frame();
        EXPECT_EQ(Core::sound->audioAmbient->clip->name, bed);
        EXPECT_TRUE(Core::sound->audioAmbient->isPlaying());
    }
}

}  // namespace
}  // namespace hd
