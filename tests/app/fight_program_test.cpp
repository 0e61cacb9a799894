// The training ground and the fight bot, run as a user would.
#include "support/game_program.h"

#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using hd::test::ReadFile;

// Keeps only the exit code: these tests learn what happened in the game from log.txt in the
// profile folder.
int RunProgram(const std::string& args, const std::string& environment = "") {
    return hd::test::RunProgram(HD_GAME_PROGRAM, args, environment, 120).exitCode;
}

class FightProgram : public ::testing::Test {
protected:
    // The process id and the test's name keep the folders of tests running side by side apart.
    fs::path profile = fs::temp_directory_path() / ("hd-fight-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::remove_all(profile); }
    void TearDown() override { fs::remove_all(profile); }
};

TEST_F(FightProgram, TheFightBotPlaysEveryStepAndStartsANewLife) {
    for (int seed = 1; seed <= 5; ++seed) {
        // SetUp clears the folder only once per test, so each seed needs its own wipe; otherwise a
        // line logged for seed 1 could satisfy the search for seed 2.
        fs::remove_all(profile);
        const int code = RunProgram("--headless --bot fight --seed " + std::to_string(seed) + " --profile " + profile.string());
        const std::string log = ReadFile(profile / "log.txt");
        EXPECT_EQ(code, 0) << "seed " << seed << "\n" << log;
        for (const char* step : {"Training: dummy, vent and 5 pick-ups", "Bot: reloading", "Bot: the dummy is down (shot)",
                                 "Bot: the dummy is down (knifed)", "Bot: the dummy is down (blasted)", "Bot: revived with", "Bot: a new life started; the save holds it"})
            EXPECT_NE(log.find(step), std::string::npos) << "seed " << seed << ": " << step << "\n" << log;
    }
}

TEST_F(FightProgram, TheScreenshotShowsTheDummysBarAndTheHealthBar) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test command provides one)";
    const fs::path shot = profile / "fight.png";
    // SetUp has just removed the folder, and the screenshot is to be written into it.
    fs::create_directories(profile);
    const int code = RunProgram("--bot fight --touch --width 640 --height 360 --seed 2 --screenshot " + shot.string() +
                             " --profile " + profile.string(),
                         "ASAN_OPTIONS=detect_leaks=0");
    ASSERT_EQ(code, 0) << ReadFile(profile / "log.txt");
    EXPECT_NE(ReadFile(profile / "log.txt").find("Bot: the dummy's bar is shown"), std::string::npos);
    int width = 0, height = 0, channels = 0;
    // The last argument asks for three bytes per pixel whatever the PNG holds; `channels` receives
    // the file's own count, so the loop must step by 3 and not by `channels`.
    unsigned char* pixels = stbi_load(shot.string().c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "not a readable PNG";
    // The enemy bar is pure red, the player's own bar (full health) pure green.
    int red = 0, green = 0;
    for (int i = 0; i < width * height; ++i) {
        const unsigned char* p = pixels + 3 * i;
        // Each comparison adds 0 or 1. A pixel of (230, 20, 10) counts as red; (230, 60, 10) does
        // not, since its green is not below 40.
        red += p[0] > 220 && p[1] < 40 && p[2] < 40;
        green += p[1] > 220 && p[0] < 40 && p[2] < 40;
    }
    stbi_image_free(pixels);
    // The picture has 640 x 360 = 230,400 pixels, so a bar passes with less than a thousandth of
    // them.
    EXPECT_GT(red, 200) << "no red enemy bar";
    EXPECT_GT(green, 200) << "no green health bar";
}

}  // namespace
