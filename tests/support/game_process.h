#pragma once
// The game program run in the background with its own profile, for tests that run several
// at once (co-op rooms); every wait is bounded.
#include "support/game_program.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace hd::test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// One game program with its own profile; its log is the profile's log.txt.
class GameProcess {
public:
    enum class View { headless, window };

    /// `environment` entries ("NAME=value") are added to the program's own; `prefs`, when given,
    /// is the profile's preference file at the start.
    GameProcess(const fs::path& profile, std::vector<std::string> args, View view = View::headless,
                std::vector<std::string> environment = {}, const std::string& prefs = {})
        : profile_(profile) {
        fs::remove_all(profile_);
        fs::create_directories(profile_);
        if (!prefs.empty()) std::ofstream(profile_ / "prefs.json") << prefs;
        args.insert(args.begin(), {HD_GAME_PROGRAM, "--profile", profile_.string()});
        if (view == View::headless) args.insert(args.begin() + 1, "--headless");
        pid_ = fork();
        if (pid_ == 0) {
            int out = open((profile_ / "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            for (std::string& entry : environment) putenv(entry.data());
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~GameProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        fs::remove_all(profile_);
    }

    std::string Log() const { return hd::test::ReadFile(profile_ / "log.txt") + hd::test::ReadFile(profile_ / "output.txt"); }
    bool WaitForLog(const std::string& needle, double seconds) const {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < deadline) {
            if (Log().find(needle) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    /// Exit code, or -1 when it had to be killed after `seconds`.
    int Wait(double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                pid_ = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    /// Sends `signal` (SIGTERM ends a run through its normal quit path).
    void Signal(int signal) { kill(pid_, signal); }
    void Kill() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    fs::path profile_;
    pid_t pid_ = -1;
};

}  // namespace hd::test
