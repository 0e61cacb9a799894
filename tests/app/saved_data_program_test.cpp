// The game program against hostile profile files, full disks, signals and a second copy of
// itself on the same profile: no crash, nothing lost without a word.
#include "platform/prefs/profile_lock.h"
#include "support/game_program.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

// POSIX leaves this declaration to the program; posix_spawn below passes it on so that the
// background game inherits the test's environment.
extern char** environ;

namespace hd::test {
namespace {

namespace fs = std::filesystem;

// Gives each test a profile directory of its own, named after the process and the test so that
// parallel runs do not meet, and clears it before and after. Paths that a test makes beside it,
// such as ".out" and ".disk", are outside this cleanup, so the test has to remove them itself.
class SavedDataProgram : public ::testing::Test {
protected:
    fs::path profile = fs::temp_directory_path() / ("hd-saves-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::remove_all(profile); }
    void TearDown() override { fs::remove_all(profile); }

    ProgramRun Run(const std::string& args) { return RunProgram(HD_GAME_PROGRAM, args + " --profile " + profile.string()); }
    std::string Log() const { return ReadFile(profile / "log.txt"); }
    nlohmann::json Prefs() const { return nlohmann::json::parse(ReadFile(profile / "prefs.json")); }
    // rfind from position 0 can match only at the start of the name, which makes this a prefix
    // test. Subdirectories are not searched.
    std::vector<fs::path> Beside(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(profile))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
        return found;
    }
};

// Damage is handled at two levels. A file that cannot be read as a whole is moved aside and
// replaced, while a readable file with a GameState of the wrong type stays and keeps the old value
// under another key. In both cases the run must exit with 0 and save a new game.
TEST_F(SavedDataProgram, HostilePrefsAreKeptAsideTheirPlayerToldAndANewGameStarts) {
    const struct {
        const char* what;
        std::string content;
        bool wholeFileAside;  ///< else only the saved game is kept aside, inside the file
    } cases[] = {
        {"200 KB of nested arrays", "{\"GameState\": " + std::string(100000, '[') + std::string(100000, ']') + "}", true},
        {"a saved game that is a number", R"({"GameState": 5, "RateUs": 1})", false},
        {"a saved game that is an object", R"({"GameState": {"level": 99}})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(profile);
        fs::create_directories(profile);
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the game starts.
        std::ofstream(profile / "prefs.json") << c.content;
        ProgramRun run = Run("--headless --frames 60");
        EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 3000);
        const std::string log = Log();
        EXPECT_NE(log.find("Notice: "), std::string::npos) << "the player is told";
        EXPECT_NE(log.find("Move to scene Store"), std::string::npos) << "a new game";
        const nlohmann::json prefs = Prefs();
        // The game stores its state as a string inside the JSON, which is why a number or an
        // object there counts as unreadable.
        ASSERT_TRUE(prefs["GameState"].is_string()) << "the new game is saved";
        if (c.wholeFileAside) {
            const auto aside = Beside("prefs.json.corrupt-");
            ASSERT_EQ(aside.size(), 1u);
            // Compared as raw text: the file set aside has to be the player's bytes, not a
            // rewritten form of them.
            EXPECT_EQ(ReadFile(aside[0]), c.content);
        } else {
            const nlohmann::json original = nlohmann::json::parse(c.content)["GameState"];
            bool kept = false;
            // The end of the key varies, so all entries are searched for the prefix, and the value
            // must equal the original, for example 5 or {"level": 99}.
            for (const auto& [key, value] : prefs.items()) kept = kept || (key.rfind("GameState.unreadable-", 0) == 0 && value == original);
            EXPECT_TRUE(kept) << prefs.dump().substr(0, 500);
        }
    }
}

TEST_F(SavedDataProgram, ContentTheGameCannotLoadStopsItWithTheReason) {
    // 1e400 is valid JSON syntax but beyond the range of a double, which ends near 1.8e308. The
    // other two cases break the syntax itself, and there the error has to name the file.
    const struct {
        const char* file;
        const char* from;
        const char* to;
        const char* mention;
    } cases[] = {
        {"Catalogue/Items.json", "\"Price\": 4,", "\"Price\": 1e400,", "1e400"},
        {"Enemy/Zombie.json", "{", "{ \"broken\" ", "Zombie.json"},
        {"Shelter/Floors/Shelter2.json", "{", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[", "Shelter2.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The copy lies inside the profile, so clearing the profile also drops the file damaged by
        // the previous case. The profile must exist before the copy, because fs::copy creates only
        // the last directory of its target.
        const fs::path copy = profile / "content";
        fs::remove_all(profile);
        fs::create_directories(profile);
        fs::copy(HD_CONTENT_DIR, copy, fs::copy_options::recursive);
        std::string text = ReadFile(copy / c.file);
        // Stops here if the shipped content no longer has the text to damage; replace would throw
        // on npos.
        ASSERT_NE(text.find(c.from), std::string::npos);
        text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        std::ofstream(copy / c.file) << text;
        ProgramRun run = Run("--headless --frames 30 --content " + copy.string());
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("cannot start"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.mention), std::string::npos) << run.output;
    }
}

TEST_F(SavedDataProgram, ANewGameOnAChosenLevelContinuesOnThePlainRunAfter) {
    ProgramRun first = Run("--headless --frames 120 --level Shelter1");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(Log().find("Move to scene Store"), std::string::npos) << "the intro is skipped";
    // Without the old log, whatever is read below can come only from the second run.
    fs::remove(profile / "log.txt");
    ProgramRun second = Run("--headless --frames 120");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const std::string log = Log();
    EXPECT_NE(log.find("Load file success"), std::string::npos) << log;
    EXPECT_EQ(log.find("Move to scene Store"), std::string::npos) << "the progress is not reset by the intro\n" << log;
    EXPECT_NE(log.find("Move to scene Shelter1"), std::string::npos) << log;
}

TEST_F(SavedDataProgram, OneGamePerProfileAndStaleTemporaryFilesGo) {
    fs::create_directories(profile);
    std::ofstream(profile / "prefs.json.tmp-99999") << "half a save";
    // Has ".tmp-" in its name but does not belong to the prefs file, so the cleanup must leave it
    // alone.
    std::ofstream(profile / "notes.tmp-x") << "not ours";
    {
        // Another game holds the profile.
        auto held = ProfileLock::Take(profile);
        ASSERT_TRUE(held) << held.error();
        ProgramRun refused = Run("--headless --frames 5");
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.output.find("--profile"), std::string::npos) << refused.output;
        EXPECT_TRUE(fs::exists(profile / "prefs.json.tmp-99999")) << "not touched while another game may write";
    }
    // The block above has ended and `held` with it, so this run can take the profile and clear the
    // stale file.
    ProgramRun run = Run("--headless --frames 5");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(fs::exists(profile / "prefs.json.tmp-99999"));
    EXPECT_TRUE(fs::exists(profile / "notes.tmp-x"));
}

/// A game started in the background, its output in a file.
class BackgroundGame {
public:
    // "exec" replaces the shell with the game, so pid_ is the game's own process and Signal()
    // reaches it instead of a waiting sh.
    BackgroundGame(const fs::path& profile, const fs::path& output) : output_(output) {
        const std::string command = std::string("exec ") + HD_GAME_PROGRAM + " --headless --frames 100000 --profile " +
                                    profile.string() + " >" + output.string() + " 2>&1";
        const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
        posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ);
    }
    ~BackgroundGame() {
        // A pid of -1 would make kill address every process it may signal. A child already waited
        // for is skipped too, because its number may since belong to another process.
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    /// Waits up to 60 s for `text` in the output.
    bool WaitFor(const std::string& text) const {
        for (int i = 0; i < 600; ++i) {
            // The whole file is read on each try, so text printed before the call is found as
            // well.
            if (ReadFile(output_).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    void Signal(int signal) const { ::kill(pid_, signal); }
    /// The exit code once it ends (waits up to 60 s), -1 if it did not exit normally.
    int Wait() {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs; any other result ends the
        // loop.
        for (int i = 0; i < 600 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Output() const { return ReadFile(output_); }

private:
    fs::path output_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

TEST_F(SavedDataProgram, SuspendKeySavesAndAClosedTerminalQuitsSaving) {
    fs::create_directories(profile);
    // The output goes beside the profile and not into it, so the test deletes it at the end.
    BackgroundGame game(profile, profile.string() + ".out");
    // Signals are sent only once the player has spawned, so that there is a game in progress to
    // save.
    ASSERT_TRUE(game.WaitFor("Spawn player")) << game.Output();
    game.Signal(SIGTSTP);
    ASSERT_TRUE(game.WaitFor("Saved before suspending")) << game.Output();
    // A stopped process does not act on SIGHUP until it is continued, so SIGCONT is sent as well.
    game.Signal(SIGCONT);
    game.Signal(SIGHUP);
    EXPECT_EQ(game.Wait(), 0) << game.Output();
    const std::string output = game.Output();
    EXPECT_NE(output.find("Hollowdeep quit after"), std::string::npos) << output;
    EXPECT_NE(output.rfind("Save local file"), std::string::npos);
    fs::remove(profile.string() + ".out");
}

// A first run with enough room leaves a good save. That profile is then copied to a full disk and
// played again, and the failed save must leave the old GameState readable and unchanged.
TEST_F(SavedDataProgram, AFullDiskKeepsTheOldSaveTellsThePlayerAndFailsTheExit) {
    ProgramRun first = Run("--headless --frames 120");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::string oldSave = Prefs()["GameState"].get<std::string>();

    // The profile on a tiny file system, filled up.
    const fs::path disk = profile.string() + ".disk";
    fs::create_directories(disk);
    // Mounting needs privileges that a test run often lacks; then the test is skipped, not failed.
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
        fs::remove(disk);
        GTEST_SKIP() << "cannot mount a tmpfs here; the injected write failure of the core tests covers this";
    }
    fs::copy(profile, disk / "profile", fs::copy_options::recursive);
    {
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // 256 blocks of 4096 bytes are 1 MiB, four times the size of the disk, so a failed write
        // ends the loop before the count does. Flushing each block brings the error to the stream
        // at once instead of leaving data in its buffer.
        for (int i = 0; i < 256 && filler.write(block.data(), block.size()); ++i) filler.flush();
    }
    // Called directly, because Run() would add the fixture's own profile, which is not on the full
    // disk.
    ProgramRun full = RunProgram(HD_GAME_PROGRAM, "--headless --frames 120 --profile " + (disk / "profile").string());
    // Read before the unmount, which discards everything on the tmpfs.
    const std::string savedAfter =
        nlohmann::json::parse(ReadFile(disk / "profile" / "prefs.json"))["GameState"].get<std::string>();
    ::umount(disk.c_str());
    fs::remove_all(disk);

    EXPECT_NE(full.exitCode, 0) << full.output;
    EXPECT_NE(full.output.find("No space left on device"), std::string::npos) << full.output;
    EXPECT_NE(full.output.find("Notice: The game could not be saved"), std::string::npos) << full.output;
    EXPECT_NE(full.output.find("quit without saving"), std::string::npos) << full.output;
    EXPECT_EQ(savedAfter, oldSave);
}

}  // namespace
}  // namespace hd::test
