// Co-op runs of the real game program on harder terms: one client behind a link that loses
// 5 % of the datagrams each way, and two windows on one display. The room server and every
// client run on 127.0.0.1, each run bounded in time.
#include "server_process.h"
#include "support/game_process.h"
#include "support/lossy_udp_proxy.h"

#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;
using hd::test::GameProcess;

class CoopLink : public ::testing::Test {
protected:
    hd::net::testing::ServerProcess server{{"--services", "off"}};

    fs::path Profile(const std::string& who) const {
        return fs::temp_directory_path() / ("hd-link-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + who);
    }
    static std::vector<std::string> Client(uint16_t port, const std::string& nickname, const std::string& seed) {
        return {"--server", "127.0.0.1:" + std::to_string(port), "--nickname", nickname, "--seed", seed, "--level", "Shelter1"};
    }
    static std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

TEST_F(CoopLink, AClientLosingFivePercentEachWayFinishesTheFloorWithTheRoom) {
    ASSERT_NE(server.port(), 0);
    hd::test::LossyUdpProxy link(server.port(), 5, 7);
    ASSERT_NE(link.port(), 0);
    GameProcess master(Profile("a"),
                       With(Client(server.port(), "Anna", "51"), {"--bot", "coop", "--create-room", "Static", "--players", "2"}));
    ASSERT_TRUE(master.WaitForLog("Joined room", 30)) << master.Log();
    GameProcess lossy(Profile("b"), With(Client(link.port(), "Boris", "52"), {"--bot", "coop", "--join-room", "Static"}));
    for (GameProcess* p : {&master, &lossy}) EXPECT_EQ(p->Wait(240), 0) << p->Log();
    for (GameProcess* p : {&master, &lossy}) {
        const std::string log = p->Log();
        EXPECT_TRUE(hd::test::RemoteRequests(log).empty()) << log;
        EXPECT_NE(log.find("Bot: 2 players in the room"), std::string::npos) << log;
        EXPECT_NE(log.find("Bot: reached Shelter2"), std::string::npos) << log;
    }
    EXPECT_GT(link.toServer().dropped, 0u);
    EXPECT_GT(link.toClient().dropped, 0u);
}

/// Pixels of a jacket's hue: the shares of red, green and blue as in `r`, `g`, `b`, however
/// bright or dark the light makes them.
int JacketPixels(const unsigned char* rgb, int width, int height, float r, float g, float b) {
    int count = 0;
    for (int i = 0; i < width * height; ++i) {
        const float pr = rgb[3 * i] / 255.0f, pg = rgb[3 * i + 1] / 255.0f, pb = rgb[3 * i + 2] / 255.0f;
        const float sum = pr + pg + pb;
        if (sum < 0.06f) continue;  // too dark to tell (the floors are lit by torches alone)
        const float want = r + g + b;
        if (std::abs(pr / sum - r / want) < 0.07f && std::abs(pg / sum - g / want) < 0.07f &&
            std::abs(pb / sum - b / want) < 0.07f)
            ++count;
    }
    return count;
}

TEST_F(CoopLink, OfTwoWindowsOnOneDisplayTheJoinersShowsTheOtherPlayer) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test command provides one)";
    ASSERT_NE(server.port(), 0);
    // The system's GL driver keeps a few allocations to the end of the process.
    const std::vector<std::string> env = {"ASAN_OPTIONS=detect_leaks=0"};
    const std::vector<std::string> window = {"--width", "640", "--height", "360"};
    GameProcess master(Profile("a"),
                       With(With(Client(server.port(), "Anna", "61"), window), {"--create-room", "Duo", "--players", "2"}),
                       GameProcess::View::window, env);
    ASSERT_TRUE(master.WaitForLog("Joined room", 60)) << master.Log();
    const fs::path shot = Profile("shot") += ".png";
    GameProcess joiner(Profile("b"),
                       With(With(Client(server.port(), "Boris", "62"), window),
                            {"--join-room", "Duo", "--screenshot", shot.string()}),
                       GameProcess::View::window, env);
    // The picture is taken when the run ends: a few seconds after the master's character came
    // into this player's scene (on a busy machine that can be well after this player's spawn).
    ASSERT_TRUE(joiner.WaitForLog("Spawn player online", 180)) << joiner.Log();
    ASSERT_TRUE(joiner.WaitForLog("A team-mate's character is in the scene", 60)) << joiner.Log();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    joiner.Signal(SIGTERM);
    ASSERT_EQ(joiner.Wait(60), 0) << joiner.Log();
    EXPECT_TRUE(hd::test::RemoteRequests(joiner.Log() + master.Log()).empty());
    const std::string png = hd::test::ReadFile(shot);
    fs::remove(shot);
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()), int(png.size()),
                                                  &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "not a readable PNG";
    // The master is the room's first player: its copy wears the first team-mate jacket
    // (magenta), and this player's own is blue; nothing else on a floor has that colour.
    const int teamMate = JacketPixels(pixels, width, height, 0.8f, 0.2f, 0.7f);
    const int own = JacketPixels(pixels, width, height, 0.25f, 0.45f, 0.7f);
    stbi_image_free(pixels);
    EXPECT_GT(teamMate, 40) << "the other player is not in the picture";
    EXPECT_GT(own, 40) << "this player's own character is not in the picture";
}

}  // namespace
