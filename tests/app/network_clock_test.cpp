// The game's runs in tests ask the network clock of this machine only.
#include "support/game_program.h"
#include "support/http_responder.h"
#include "support/remote_requests.h"

#include <gtest/gtest.h>

namespace hd::test {
namespace {

TEST(RemoteRequests, OnlyLoopbackAddressesPass) {
    const struct {
        const char* line;
        bool remote;
    } cases[] = {
        {"Network time: asking http://127.0.0.1:4000/", false},
        {"Network time: asking http://localhost/", false},
        {"Network time: asking http://[::1]:80/x", false},
        {"Network time: asking http://www.google.com/", true},
        {"Network time: asking https://127.0.0.1.example.com/", true},
        {"Network time: asking http://127.0.0.1@example.com/", true},
        {"Network time: asking http://10.0.0.7/", true},
        {"Network time: off; keeping the initial time", false},
    };
    for (const auto& c : cases) EXPECT_EQ(RemoteRequests(c.line).size(), c.remote ? 1u : 0u) << c.line;
    // An address ends at white space, so " more" is dropped, and the results keep the order of the
    // output.
    EXPECT_EQ(RemoteRequests("a\nNetwork time: asking http://a.b/\nNetwork time: asking http://c.d/ more\n"),
              (std::vector<std::string>{"http://a.b/", "http://c.d/"}));
}

TEST(NetworkClockInTests, APlainRunAsksNobodyAndAFlagNamesTheLoopbackServer) {
    const std::string profile = ::testing::TempDir() + "hd-clock-profile-" + std::to_string(::getpid());
    ProgramRun plain = RunProgram(HD_GAME_PROGRAM, "--headless --frames 3 --profile " + profile);
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
    EXPECT_NE(plain.output.find("Network time: off"), std::string::npos) << plain.output;

    // The responder must outlive the run below, which connects to its address from another
    // process.
    HttpResponder clock(HttpResponder::Reply("200 OK", "Date: Tue, 22 Dec 2026 09:05:07 GMT\r\n"));
    ProgramRun asked =
        RunProgram(HD_GAME_PROGRAM, "--headless --frames 3 --clock-url " + clock.url() + " --profile " + profile);
    EXPECT_EQ(asked.exitCode, 0) << asked.output;
    // Zero would mean that the flag was ignored, two that the program asks again within one run.
    EXPECT_EQ(clock.requests(), 1);
    // Reached even after a failed check, since EXPECT does not leave the test.
    std::filesystem::remove_all(profile);
}

}  // namespace
}  // namespace hd::test
