// Leaving a room on the real game program and the real room server, all on 127.0.0.1: a player
// who leaves through the game menu and one whom the master removes both go back to playing
// alone, without the network-error panel, while the room plays on; a lost server shows it.
#include "coop_fixture.h"

#include <gtest/gtest.h>

namespace {

using hd::test::CoopProgram;
using hd::test::GameProcess;

struct LeaveCase {
    const char* name;
    const char* masterRole;
    const char* joinerRole;
    /// What the leaving peer logs of how it went.
    const char* how;
};

void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }

class LeavingTheRoom : public CoopProgram, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingTheRoom, TheLeaverPlaysOnAloneAndTheRoomWithoutIt) {
    ASSERT_NE(server.port(), 0);
    const LeaveCase& c = GetParam();
    const auto role = [](const char* r) { return *r ? std::vector<std::string>{"--coop-role", r} : std::vector<std::string>{}; };
    GameProcess master(Profile("a"), With(With(Client("Anna", "51"), {"--create-room", "Exit", "--players", "2"}),
                                          role(c.masterRole)));
    ASSERT_TRUE(master.WaitForLog("Joined room", 30)) << master.Log();
    GameProcess joiner(Profile("b"), With(With(Client("Boris", "52"), {"--join-room", "Exit"}), role(c.joinerRole)));
    EXPECT_EQ(joiner.Wait(240), 0) << joiner.Log();
    EXPECT_EQ(master.Wait(120), 0) << master.Log();
    const std::string left = joiner.Log(), stayed = master.Log();
    EXPECT_NE(left.find(c.how), std::string::npos) << left;
    // Back offline: the floor starts again as the player's own and leads on to the next.
    EXPECT_NE(left.find("Bot: out of the room, playing on alone"), std::string::npos) << left;
    EXPECT_NE(left.find("Bot: on floor Shelter1 alone"), std::string::npos) << left;
    EXPECT_NE(left.find("Bot: reached Shelter2 alone"), std::string::npos) << left;
    for (const std::string* log : {&left, &stayed})
        EXPECT_EQ(log->find("network-error panel"), std::string::npos) << *log;
    // The one who stays sees the leaver go and finishes the floor with the room.
    EXPECT_NE(stayed.find("Disconnect: #2 'Boris'"), std::string::npos) << stayed;
    EXPECT_NE(stayed.find("Bot: reached Shelter2 in a room of 1"), std::string::npos) << stayed;
}

INSTANTIATE_TEST_SUITE_P(
    CoopProgram, LeavingTheRoom,
    ::testing::Values(LeaveCase{"ThroughTheGameMenu", "", "leaver", "Bot: leaving the room through the game menu"},
                      LeaveCase{"RemovedByTheMaster", "kicker", "", "Removed from the room by its master"}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

TEST_F(CoopProgram, LosingTheServerShowsTheNetworkErrorPanel) {
    ASSERT_NE(server.port(), 0);
    GameProcess master(Profile("a"), With(Client("Anna", "61"), {"--create-room", "Gone", "--players", "2"}));
    ASSERT_TRUE(master.WaitForLog("Joined room", 30)) << master.Log();
    GameProcess joiner(Profile("b"), With(Client("Boris", "62"), {"--join-room", "Gone"}));
    for (GameProcess* p : {&master, &joiner}) ASSERT_TRUE(p->WaitForLog("Bot: floor ", 120)) << p->Log();
    server.Stop(SIGTERM);
    for (GameProcess* p : {&master, &joiner}) {
        EXPECT_EQ(p->Wait(60), 1) << p->Log();
        EXPECT_NE(p->Log().find("The connection to the room was lost: the network-error panel is up"), std::string::npos)
            << p->Log();
        EXPECT_NE(p->Log().find("Bot: the connection to the room was lost"), std::string::npos) << p->Log();
    }
}

}  // namespace
