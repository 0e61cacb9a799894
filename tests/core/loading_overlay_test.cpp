/*
 * Checks the loading overlay's status text, its changing pictures and its fade once a HUD is
 * registered. The overlay is reached through a static instance, so status calls must work with or
 * without one, and destroying the object must clear it.
 */
#include "core/loading_overlay.h"

#include "core/core.h"
#include "core/localization.h"
#include "fake_level_objects.h"
#include "platform/core/engine.h"

#include <gtest/gtest.h>

#include <set>

namespace hd {
namespace {

TEST(LoadingOverlay, StatusLineShowsLocalisedText) {
    LocalizationManager::Clear();
    LocalizationManager::ReadText("Key,English\nOpenWorld.WaitServer,Waiting for the host...\n");
    LoadingOnScene::ShowStatusLoading("OpenWorld.WaitServer");  // no overlay: nothing happens
    Engine engine;
    auto& overlay = engine.CreateObject("Overlay").AddComponent<LoadingOnScene>();
    LoadingOnScene::ShowStatusLoading("OpenWorld.WaitServer");
    EXPECT_EQ(overlay.loading, "Waiting for the host...");
    // Without a label the call leaves the old text alone.
    overlay.hasLabel = false;
    LoadingOnScene::ShowStatusLoading("OpenWorld.BuildingGrid");
    EXPECT_EQ(overlay.loading, "Waiting for the host...");
    engine.Destroy(overlay.gameObject());
    engine.Frame();
    EXPECT_EQ(LoadingOnScene::instance, nullptr);
    LocalizationManager::Clear();
}

TEST(LoadingOverlay, ChangesPicturesThenFadesOnceTheHudExists) {
    Core::Clear();
    Engine engine;  // 60 frames per second
    GameObject& object = engine.CreateObject("Overlay");
    auto& overlay = object.AddComponent<LoadingOnScene>();
    overlay.sptites = {"Loading/1", "Loading/2", "Loading/3"};
    overlay.timer = 1;
    std::set<std::string> seen;
    // 1200 frames at 60 per second are 20 seconds, long enough for many changes at a timer of 1.
    for (int frame = 0; frame < 60 * 20; ++frame) {
        engine.Frame();
        seen.insert(overlay.image);
    }
    EXPECT_GT(seen.size(), 1u);
    EXPECT_FLOAT_EQ(overlay.opacity, 1);

    // Becomes empty when the component is destroyed, so the test can ask about an overlay that has
    // removed itself.
    Ref<LoadingOnScene> alive(overlay);
    Core::hud = &engine.CreateObject("HUD").AddComponent<test::FakeHud>();
    for (int frame = 0; frame < 6; ++frame) engine.Frame();  // 0.1 s: half faded
    ASSERT_TRUE(alive);
    EXPECT_NEAR(alive->opacity, 0.5f, 0.02f);
    // Half the fade took 6 frames, so 16 in total are past its end.
    for (int frame = 0; frame < 10; ++frame) engine.Frame();
    EXPECT_FALSE(alive);
    Core::Clear();
}

}  // namespace
}  // namespace hd
