// Runs the real game program as a user would.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode;
    std::string output;  // stdout and stderr
};

ProgramRun RunGame(const std::string& args) {
    const fs::path out = fs::temp_directory_path() / ("hd-game-out-" + std::to_string(::getpid()));
    const std::string command = std::string("timeout 60 ") + HD_GAME_PROGRAM + " " + args + " >" + out.string() + " 2>&1";
    int status = std::system(command.c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove(out);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class GameProgram : public ::testing::Test {
protected:
    fs::path profile = fs::temp_directory_path() / ("hd-profile-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::remove_all(profile); }
    void TearDown() override { fs::remove_all(profile); }
};

TEST_F(GameProgram, HeadlessRunQuitsAfterFramesAndWritesLog) {
    ProgramRun run = RunGame("--headless --frames 60 --profile " + profile.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string log = ReadFile(profile / "log.txt");
    EXPECT_NE(log.find("LoadingScene"), std::string::npos) << log;
    EXPECT_NE(log.find("quit after 60 frames"), std::string::npos) << log;
}

TEST_F(GameProgram, UnknownFlagPrintsUsageAndExitsTwo) {
    ProgramRun run = RunGame("--no-such-flag");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("usage: hollowdeep"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--no-such-flag"), std::string::npos) << run.output;
}

TEST_F(GameProgram, HelpAndVersionExitZero) {
    EXPECT_EQ(RunGame("--help").exitCode, 0);
    ProgramRun version = RunGame("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.output.find("hollowdeep "), std::string::npos);
}

TEST_F(GameProgram, UnwritableProfileIsAClearError) {
    ProgramRun run = RunGame("--headless --frames 1 --profile /proc/hollowdeep-cannot-be-here");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("profile"), std::string::npos) << run.output;
}

}  // namespace

namespace {

TEST_F(GameProgram, GarbagePrefsAreMovedAsideAndTheGameStillStarts) {
    fs::create_directories(profile);
    { std::ofstream(profile / "prefs.json") << "{ not json at all"; }
    ProgramRun run = RunGame("--headless --frames 5 --profile " + profile.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(profile))
        if (entry.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0)
            keptAside = ReadFile(entry.path()) == "{ not json at all";
    EXPECT_TRUE(keptAside);
    EXPECT_NE(ReadFile(profile / "log.txt").find("prefs.json"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(GameProgram, ContentCheckPassesOnShippedContentAndFailsOnABrokenCopy) {
    ProgramRun ok = RunGame("--check-content");
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_NE(ok.output.find("0 error(s)"), std::string::npos) << ok.output;

    fs::path copy = profile / "content";
    fs::create_directories(profile);
    fs::copy(HD_CONTENT_DIR, copy, fs::copy_options::recursive);
    { std::ofstream(copy / "Loot" / "Broken.json") << R"({"items": [{"item": "Item.Unobtainium"}]})"; }
    ProgramRun broken = RunGame("--check-content --content " + copy.string());
    EXPECT_EQ(broken.exitCode, 1) << broken.output;
    EXPECT_NE(broken.output.find("Loot/Broken"), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("Item.Unobtainium"), std::string::npos) << broken.output;
}

}  // namespace
