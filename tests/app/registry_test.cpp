// The registry entries later parts of the game read, on the assembled game once a shelter
// floor has loaded.
#include "app/game/game_setup.h"
#include "core/core.h"
#include "items/catalogue.h"
#include "items/actions.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "shelter/shelter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hd::app {
namespace {

TEST(Registry, CataloguesAndTheFloorGeneratorAreSetOnceAFloorLoads) {
    const auto profile = std::filesystem::path(::testing::TempDir()) / "hd-registry-profile";
    std::filesystem::remove_all(profile);
    log::SetStderr(false);
    PrefStore prefs(profile / "prefs.json");
    SetPrefs(&prefs);
    {
        Engine engine({.headless = true, .seed = 3});
        engine.AddSystem<PrefsFlushSystem>();
        GameOptions options;
        options.headless = true;
        options.level = "Shelter1";
        options.profile = profile;
        ASSERT_TRUE(SetUpGame(engine, options));
        for (int frame = 0; frame < 3000 && !Core::player; ++frame) engine.Frame();
        ASSERT_TRUE(Core::player) << "the floor did not load";

        EXPECT_EQ(Core::inventory.get(), &Catalogue());
        EXPECT_FALSE(Catalogue().allItems.empty());
        ASSERT_NE(Core::assetObjectsRoom, nullptr);
        EXPECT_EQ(Core::assetObjectsRoom, &(*shelter::DefaultShelterContent())->catalogue);
        ASSERT_TRUE(Core::proceduralGenerate);
        EXPECT_TRUE(Core::proceduralGenerate->ready());
        engine.Quit();
        SetWorldItemSpawner(nullptr);
    }
    EXPECT_FALSE(Core::proceduralGenerate) << "cleared with its floor";
    SetPrefs(nullptr);
    log::SetStderr(true);
    std::filesystem::remove_all(profile);
}

}  // namespace
}  // namespace hd::app
