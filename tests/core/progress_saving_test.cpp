// Progress between level changes: saves on focus loss and at the autosave interval, skipped
// where a save would store a half-built level, and failed saves that are never silent.
#include "core/core.h"
#include "core/game_manager.h"
#include "core/player_information_static.h"
#include "fake_level_objects.h"
#include "game_flow_fixture.h"
#include "platform/core/player_notice.h"

#include <gtest/gtest.h>

#include <fstream>

namespace hd::test {
namespace {

class ProgressSaving : public GameFlowTest {
protected:
    /// A run that is past loading, in a level with a local player.
    void StartPlaying(double autosaveSeconds) {
        GameOptions options;
        options.autosaveSeconds = autosaveSeconds;
        StartRun(options);
        RunFrames(5);
        ASSERT_NE(PlayerInformationStatic::gameState, nullptr);
        GameObject& object = engine->CreateObject("Player");
        engine->DontDestroyOnLoad(object);
        Core::player = &object.AddComponent<FakePlayer>();
    }
    /// Coins of the saved game on disk, read as the next start would.
    int StoredCoins() const {
        PrefStore disk(prefsFile());
        auto controller = JsonCore::JsonController("GameState", JsonCore::AES::Settings().password, disk);
        auto text = controller.LoadText();
        if (!text) return -1;
        auto state = controller.GetGameState<GameState>(*text);
        return state ? state->playerStatic.coins : -1;
    }
    void SetCoins(int coins) { Core::pis->coins = coins; }
};

TEST_F(ProgressSaving, LosingFocusSavesOnceAndNothingElse) {
    StartPlaying(0);
    SetCoins(41);
    engine->Focus(false);
    EXPECT_EQ(StoredCoins(), 41);
    SetCoins(42);
    engine->Focus(false);  // minimising also reports focus loss: one save is enough
    EXPECT_EQ(StoredCoins(), 41);
    engine->Focus(true);
    engine->Focus(false);
    EXPECT_EQ(StoredCoins(), 42);
}

TEST_F(ProgressSaving, AutosaveComesAfterTheIntervalOfPlayOnly) {
    StartPlaying(10);
    SetCoins(7);
    RunFrames(290);  // 30 frames a second on the virtual clock: 9.7 s
    EXPECT_NE(StoredCoins(), 7);
    RunFrames(20);
    EXPECT_EQ(StoredCoins(), 7);

    // While a level is generated, or where the level says it is not saved, time does not count.
    const struct {
        const char* what;
        bool* flag;
    } skips[] = {{"loading", &Core::loading}, {"sceneObject", &GameManager::sceneObject}};
    for (const auto& skip : skips) {
        SCOPED_TRACE(skip.what);
        SetCoins(StoredCoins() + 1);
        *skip.flag = true;
        RunFrames(400);
        engine->Focus(false);
        engine->Focus(true);
        EXPECT_NE(StoredCoins(), Core::pis->coins.Value());
        *skip.flag = false;
        RunFrames(310);
        EXPECT_EQ(StoredCoins(), Core::pis->coins.Value());
    }
}

TEST_F(ProgressSaving, AFailedSaveKeepsTheOldOneTellsThePlayerAndIsRetried) {
    StartPlaying(0);
    SetCoins(5);
    ASSERT_TRUE(Core::gameManager->SaveProgress());
    ASSERT_EQ(StoredCoins(), 5);

    // The profile folder turns into a file: no save can be written there (even as root).
    const auto kept = profile.string() + ".kept";
    std::filesystem::rename(profile, kept);
    std::ofstream(profile) << "in the way";
    PlayerNotices::Clear();
    log::Capture capture;
    SetCoins(6);
    Core::gameManager->SaveProgress();
    Core::gameManager->SaveProgress();
    ASSERT_TRUE(PlayerInformationStatic::lastSaveError);
    EXPECT_TRUE(capture.Contains("Save failed: ")) << capture.Text();
    EXPECT_NE(PlayerInformationStatic::lastSaveError->find("Not a directory"), std::string::npos) << "the reason"
        << *PlayerInformationStatic::lastSaveError;
    EXPECT_EQ(PlayerNotices::Posted().size(), 1u) << "told once, not at every retry";

    std::filesystem::remove(profile);
    std::filesystem::rename(kept, profile);
    EXPECT_EQ(StoredCoins(), 5) << "the old save survives";
    Core::gameManager->SaveProgress();
    EXPECT_FALSE(PlayerInformationStatic::lastSaveError);
    EXPECT_EQ(StoredCoins(), 6);
}

}  // namespace
}  // namespace hd::test
