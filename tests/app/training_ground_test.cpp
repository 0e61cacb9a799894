// The training ground goes into a floor after it is generated and changes nothing of it.
#include "app/game/game_setup.h"
#include "app/game/training.h"
#include "core/core.h"
#include "items/actions.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "shelter/room_records_io.h"
#include "shelter/shelter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hd::app {
namespace {

struct Started {
    std::vector<uint8_t> layout;  // the floor's published room list
    bool groundLaidOut = false;
};

/// Starts the game on Shelter1 with `seed` and reads the floor's layout once the player is in
/// it (and, with `training`, once the training ground is laid out around him).
Started StartFloor(uint64_t seed, bool training) {
    const auto profile = std::filesystem::path(::testing::TempDir()) / "hd-training-ground-profile";
    std::filesystem::remove_all(profile);
    log::SetStderr(false);
    PrefStore prefs(profile / "prefs.json");
    SetPrefs(&prefs);
    Started started;
    {
        Engine engine({.headless = true, .seed = seed});
        engine.AddSystem<PrefsFlushSystem>();
        GameOptions options;
        options.headless = true;
        options.level = "Shelter1";
        options.profile = profile;
        options.training = training;
        EXPECT_TRUE(SetUpGame(engine, options));
        auto ready = [&] {
            if (!Core::player || !Core::proceduralGenerate || !Core::proceduralGenerate->ready()) return false;
            return !training || (TrainingGround::current && TrainingGround::current->built > 0);
        };
        for (int frame = 0; frame < 3000 && !ready(); ++frame) engine.Frame();
        if (ready()) {
            started.layout = shelter::ToByteArray(Core::proceduralGenerate->PublishedList());
            started.groundLaidOut = TrainingGround::current && TrainingGround::current->dummy &&
                                    TrainingGround::current->vent;
        }
        engine.Quit();
        SetWorldItemSpawner(nullptr);
    }
    SetPrefs(nullptr);
    log::SetStderr(true);
    std::filesystem::remove_all(profile);
    return started;
}

TEST(TrainingGround, LeavesTheFloorLayoutByteForByteAsTheSameSeedWithoutIt) {
    for (uint64_t seed : {1u, 4u}) {
        const Started plain = StartFloor(seed, false);
        const Started training = StartFloor(seed, true);
        ASSERT_FALSE(plain.layout.empty()) << "seed " << seed << ": the floor did not load";
        ASSERT_TRUE(training.groundLaidOut) << "seed " << seed << ": no dummy and vent";
        EXPECT_EQ(training.layout, plain.layout) << "seed " << seed;
    }
}

}  // namespace
}  // namespace hd::app
