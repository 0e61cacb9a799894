// Kills the game with SIGKILL at random moments while it saves, then reads the profile back
// as the next start would: every reload must give the old or the new saved game, never a
// damaged one. Prints the count of each; exit 1 when any reload was damaged.
//
//   bench_save_kills [--kills N] [--game PATH]      (default 200 kills; --kills 10 is a quick run)
//
// The game saves every second of play (--autosave 1; the headless clock runs as fast as it
// can), so saves follow one another closely. Half the kills wait for the save's temporary
// file to appear (the middle of a write), the others fall at a random time.
#include "core/saved_game.h"
#include "persistence/json_controller.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// The saved game text as a start reads it; nothing when the profile holds no readable one.
std::optional<std::string> SavedGame(const fs::path& profile) {
    hd::PrefStore store(profile / "prefs.json");
    hd::JsonCore::JsonController controller("GameState", hd::JsonCore::AES::Settings().password, store);
    auto text = controller.LoadText();
    if (!text || !controller.GetGameState<hd::GameState>(*text)) return std::nullopt;
    return text;
}

bool TempFileIn(const fs::path& profile) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(profile, ec))
        if (entry.path().filename().string().rfind("prefs.json.tmp-", 0) == 0) return true;
    return false;
}

pid_t StartGame(const std::string& game, const fs::path& profile) {
    const std::string command = "exec " + game + " --headless --frames 100000000 --autosave 1 --profile " +
                                profile.string() + " >/dev/null 2>&1";
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    int kills = 200;
    std::string game = HD_GAME_PROGRAM;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--kills") == 0) kills = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--game") == 0) game = argv[i + 1];
    }
    hd::log::SetStderr(false);
    ::setenv("HOLLOWDEEP_CLOCK_URL", "off", 0);  // nothing leaves this machine
    const fs::path profile = fs::temp_directory_path() / ("hd-save-kills-" + std::to_string(::getpid()));
    fs::remove_all(profile);

    std::mt19937 random(std::random_device{}());
    int oldSaves = 0, newSaves = 0, damaged = 0, timedOut = 0, staleLeft = 0;
    std::optional<std::string> before;
    for (int kill = 0; kill < kills; ++kill) {
        if (TempFileIn(profile)) ++staleLeft;  // the next start must remove it
        const pid_t pid = StartGame(game, profile);
        if (pid < 0) {
            std::fprintf(stderr, "cannot start %s\n", game.c_str());
            return 2;
        }
        const bool atTempFile = kill % 2 == 0;
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        // A random moment from the first saves on (the first start needs a while to make one).
        const auto randomAt = Clock::now() + std::chrono::milliseconds(before ? 300 + random() % 1500 : 2500);
        bool timely = false;
        while (Clock::now() < deadline) {
            if (atTempFile ? TempFileIn(profile) : Clock::now() >= randomAt) {
                timely = true;
                break;
            }
            if (!atTempFile) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        if (!timely) ++timedOut;

        const auto after = SavedGame(profile);
        if (!after) {
            // The very first run may be killed before it ever saved: nothing to compare yet.
            if (before || fs::exists(profile / "prefs.json")) ++damaged;
        } else if (before && *after == *before) {
            ++oldSaves;
        } else {
            ++newSaves;
        }
        if (after) before = after;
    }
    fs::remove_all(profile);
    std::printf("save kills: %d kills (%d at a save's temporary file, %d at random times): %d new, %d old, %d damaged "
                "saves; %d temporary files left for the next start%s\n",
                kills, (kills + 1) / 2, kills / 2, newSaves, oldSaves, damaged, staleLeft,
                timedOut ? (", " + std::to_string(timedOut) + " kills came late").c_str() : "");
    return damaged == 0 ? 0 : 1;
}
