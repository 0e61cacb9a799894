#pragma once
// The real room server on 127.0.0.1 and the command lines of `--bot coop` clients in its rooms,
// for the co-op program tests.
#include "server_process.h"
#include "support/game_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace hd::test {

class CoopProgram : public ::testing::Test {
protected:
    hd::net::testing::ServerProcess server;
    // No network time (the test harness turns the clock off): with a known date the daily gift
    // opens at the start and holds the controls until a player accepts it, which the bots do not.

    std::filesystem::path Profile(const std::string& who) const {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '-');  // a case of a table
        return std::filesystem::temp_directory_path() /
               ("hd-coop-" + std::to_string(::getpid()) + "-" + test + "-" + who);
    }
    std::vector<std::string> Client(const std::string& nickname, const std::string& seed) const {
        return {"--server", "127.0.0.1:" + std::to_string(server.port()), "--nickname", nickname, "--seed", seed,
                "--bot", "coop", "--level", "Shelter1"};
    }
    static std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    static int Count(const std::string& log, const std::string& needle) {
        int n = 0;
        for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++n;
        return n;
    }
    /// Waits up to `seconds` until `needle` appears in `process`'s log at least `times` times.
    static bool WaitForCount(GameProcess& process, const std::string& needle, int times, int seconds) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Count(process.Log(), needle) < times && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return Count(process.Log(), needle) >= times;
    }
};

}  // namespace hd::test
