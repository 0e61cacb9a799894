// Co-op runs of the real game program: headless `--bot coop` clients in one room on the real
// room server, all on 127.0.0.1, each run bounded in time.
#include "coop_fixture.h"

#include <gtest/gtest.h>

namespace {

using hd::test::Clock;
using hd::test::CoopProgram;
using hd::test::GameProcess;
using hd::test::LineAfter;

TEST_F(CoopProgram, ThreePlayersFinishAFloorTogetherOneRevivingAnother) {
    ASSERT_NE(server.port(), 0);
    GameProcess master(Profile("a"), With(Client("Anna", "11"), {"--create-room", "Bunker", "--password", "pw", "--players", "3",
                                                                 "--coop-role", "looter"}));
    ASSERT_TRUE(master.WaitForLog("Joined room", 30)) << master.Log();
    GameProcess b(Profile("b"), With(Client("Boris", "12"), {"--join-room", "Bunker", "--password", "pw", "--coop-role", "down"}));
    // The medic comes late: the floor is built and its enemies are out by then.
    ASSERT_TRUE(b.WaitForLog("Bot: on floor Shelter1", 120)) << b.Log();
    GameProcess c(Profile("c"), With(Client("Clara", "13"), {"--join-room", "Bunker", "--password", "pw", "--coop-role", "medic"}));
    for (GameProcess* p : {&master, &b, &c}) EXPECT_EQ(p->Wait(240), 0) << p->Log();
    for (GameProcess* p : {&master, &b, &c}) {
        const std::string log = p->Log();
        EXPECT_NE(log.find("Bot: 3 players in the room"), std::string::npos) << log;
        EXPECT_NE(log.find("Bot: at the way down of Shelter1, taking it to Shelter2"), std::string::npos) << log;
        EXPECT_NE(log.find("Bot: reached Shelter2"), std::string::npos) << log;
    }
    EXPECT_NE(b.Log().find("Bot: revived by a team-mate"), std::string::npos) << b.Log();
    EXPECT_NE(c.Log().find("Bot: revived a team-mate"), std::string::npos) << c.Log();
    // Everyone saw the others arrive; the joiners built the master's floor from the room, with
    // the same layout bytes, doors and enemies.
    EXPECT_NE(master.Log().find("Connect: Boris"), std::string::npos);
    EXPECT_NE(b.Log().find("Loading: OpenWorld.WaitServer"), std::string::npos) << b.Log();
    const std::string floor = LineAfter(master.Log(), "Bot: floor ");
    EXPECT_NE(floor.find(" doors ("), std::string::npos) << floor;
    EXPECT_EQ(floor.find("; 0 enemies"), std::string::npos) << "the floor is played with its enemies: " << floor;
    EXPECT_EQ(LineAfter(b.Log(), "Bot: floor "), floor);
    EXPECT_EQ(LineAfter(c.Log(), "Bot: floor "), floor);
    // Whoever waited at the way down saw the room's count on its waiting panel.
    int panels = 0;
    for (GameProcess* p : {&master, &b, &c}) {
        const std::string shown = LineAfter(p->Log(), "Bot: the waiting panel shows ");
        if (shown.empty()) continue;
        ++panels;
        EXPECT_NE(shown.find(" / 3 of the room ready"), std::string::npos) << shown;
    }
    EXPECT_GE(panels, 1);
    // The crate the master opened is empty for the others, the late medic too.
    const std::string crate = LineAfter(master.Log(), "Bot: opened crate ");
    const std::string key = crate.substr(0, crate.find(' '));
    ASSERT_FALSE(key.empty()) << master.Log();
    for (GameProcess* p : {&b, &c})
        EXPECT_NE(p->Log().find("Crate " + key + " was looted by player "), std::string::npos) << p->Log();
}

TEST_F(CoopProgram, WhenTheMasterIsKilledMidFloorTheOthersFinishIt) {
    ASSERT_NE(server.port(), 0);
    GameProcess master(Profile("a"), With(Client("Anna", "21"), {"--create-room", "Vault", "--players", "3"}));
    ASSERT_TRUE(master.WaitForLog("Joined room", 30)) << master.Log();
    GameProcess b(Profile("b"), With(Client("Boris", "22"), {"--join-room", "Vault", "--coop-role", "looter"}));
    GameProcess c(Profile("c"), With(Client("Clara", "23"), {"--join-room", "Vault"}));
    for (GameProcess* p : {&master, &b, &c}) ASSERT_TRUE(p->WaitForLog("walking to the exit", 90)) << p->Log();
    // A joiner's crate: the master decided it was the joiner's, and the third peer finds it empty.
    const std::string crate = LineAfter(b.Log(), "Bot: opened crate ");
    const std::string key = crate.substr(0, crate.find(' '));
    ASSERT_FALSE(key.empty()) << b.Log();
    EXPECT_TRUE(master.WaitForLog("Crate " + key + " looted by player ", 10)) << master.Log();
    EXPECT_TRUE(c.WaitForLog("Crate " + key + " was looted by player ", 10)) << c.Log();
    master.Kill();
    for (GameProcess* p : {&b, &c}) {
        EXPECT_EQ(p->Wait(180), 0) << p->Log();
        EXPECT_NE(p->Log().find("Bot: reached Shelter2"), std::string::npos) << p->Log();
    }
    EXPECT_NE(b.Log().find("New master: "), std::string::npos) << b.Log();
}

TEST_F(CoopProgram, AJoinerOfAnOpenWorldRoomLoadsTheMastersMapAndLeavesTheEnemiesToTheMaster) {
    ASSERT_NE(server.port(), 0);
    const auto world = [&](const std::string& nickname, const std::string& seed) {
        return std::vector<std::string>{"--server", "127.0.0.1:" + std::to_string(server.port()), "--nickname", nickname,
                                        "--seed", seed, "--level", "OpenWorld", "--frames", "5000"};
    };
    // The master's profile is at night; the joiner's own clock would start at dawn.
    GameProcess master(Profile("a"), With(world("Anna", "41"), {"--create-room", "Plains", "--players", "2"}),
                       GameProcess::View::headless, {}, R"({"TimeOfDay": 0.5, "DayType": 1})");
    ASSERT_TRUE(master.WaitForLog("Joined room", 30)) << master.Log();
    // The joiner comes once the master's world stands, its level objects named to the room.
    ASSERT_TRUE(master.WaitForLog("The open world is ready", 240)) << master.Log();
    GameProcess joiner(Profile("b"), With(world("Boris", "42"), {"--join-room", "Plains"}));
    ASSERT_TRUE(joiner.WaitForLog("The open world is ready", 240)) << joiner.Log();
    const std::string hosted = master.Log(), joined = joiner.Log();
    // Both built the same level objects under the same keys, and the server took the master's.
    const auto levelObjects = [](const std::string& log) {
        const std::string line = LineAfter(log, "The open world is ready");
        return line.substr(std::min(line.find("): "), line.size()));
    };
    EXPECT_NE(levelObjects(hosted).find(" barrels"), std::string::npos) << hosted;
    EXPECT_EQ(levelObjects(joined), levelObjects(hosted));
    EXPECT_NE(server.Log().find("level objects named"), std::string::npos) << server.Log();
    EXPECT_EQ(server.Log().find("Dropped SceneObjects"), std::string::npos) << server.Log();
    EXPECT_NE(joined.find("Loading: OpenWorld.WaitServer"), std::string::npos) << joined;
    EXPECT_FALSE(LineAfter(hosted, "Load file success: ").empty()) << hosted;
    EXPECT_EQ(LineAfter(joined, "Load file success: "), LineAfter(hosted, "Load file success: ")) << joined;
    EXPECT_EQ(joined.find(" enemies placed on the lattice"), std::string::npos) << "only the master places enemies";
    // The master's lattice has twice the step of a game alone: about a quarter of its thousand.
    const size_t placed = hosted.find(" enemies placed on the lattice");
    ASSERT_NE(placed, std::string::npos) << hosted;
    const int enemies = std::atoi(hosted.c_str() + hosted.rfind('\n', placed) + 1);
    EXPECT_GT(enemies, 100);
    EXPECT_LT(enemies, 400);
    // The master's enemies, lattice and monument guards, reach the joiner as the room's objects.
    const int made = Count(hosted, " joins the room");
    EXPECT_GE(made, enemies);
    EXPECT_TRUE(WaitForCount(joiner, " joins the room", made, 60)) << Count(joiner.Log(), " joins the room") << " of " << made;
    // The sky holds still while the master loads, so the joiner finds the master's night a
    // little past the middle.
    const std::string dayLine = "The day from the room: night at ";
    const size_t day = joined.find(dayLine);
    ASSERT_NE(day, std::string::npos) << joined;
    EXPECT_GE(std::atof(joined.c_str() + day + dayLine.size()), 0.5) << joined.substr(day, 60);
}

TEST_F(CoopProgram, AWrongPasswordOrAMissingRoomEndsABotWithAClearMessage) {
    ASSERT_NE(server.port(), 0);
    GameProcess master(Profile("a"), With(Client("Anna", "31"), {"--create-room", "Den", "--password", "right", "--players", "2"}));
    ASSERT_TRUE(master.WaitForLog("Joined room", 30)) << master.Log();
    GameProcess wrong(Profile("b"), With(Client("Boris", "32"), {"--join-room", "Den", "--password", "wrong"}));
    EXPECT_EQ(wrong.Wait(60), 1);
    EXPECT_NE(wrong.Log().find("Cannot join room 'Den': wrong password"), std::string::npos) << wrong.Log();
}

TEST_F(CoopProgram, TheMastersEnemiesReachTheJoinerWhoSimulatesThemOnceTheMasterIsKilled) {
    ASSERT_NE(server.port(), 0);
    const auto floor = [&](const std::string& nickname) {
        return std::vector<std::string>{"--server", "127.0.0.1:" + std::to_string(server.port()), "--nickname", nickname,
                                        "--seed", "5", "--level", "Shelter1", "--frames", "100000"};
    };
    GameProcess master(Profile("a"), With(floor("Anna"), {"--create-room", "Lair", "--players", "2"}));
    ASSERT_TRUE(master.WaitForLog("Joined room", 30)) << master.Log();
    GameProcess joiner(Profile("b"), With(floor("Boris"), {"--join-room", "Lair"}));
    // The master makes the enemies of the rooms around the players as shared objects.
    ASSERT_TRUE(master.WaitForLog(" joins the room", 120)) << master.Log();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const int made = Count(master.Log(), " joins the room");
    ASSERT_TRUE(WaitForCount(joiner, " joins the room", made, 60)) << joiner.Log();
    EXPECT_EQ(Count(joiner.Log(), "simulated here from now on"), 0) << "a copy follows the master";

    master.Kill();
    ASSERT_TRUE(joiner.WaitForLog("New master: ", 60)) << joiner.Log();
    EXPECT_TRUE(joiner.WaitForLog("simulated here from now on", 30)) << joiner.Log();
}

TEST_F(CoopProgram, AJoinersHitsReachTheMasterWhoseEnemiesDie) {
    ASSERT_NE(server.port(), 0);
    const auto floor = [&](const std::string& nickname, const std::string& seed) {
        return std::vector<std::string>{"--server", "127.0.0.1:" + std::to_string(server.port()), "--nickname", nickname,
                                        "--seed", seed, "--level", "Shelter1"};
    };
    // The master stands at the start; the joiner clears the floor, fighting copies whose
    // health and deaths the master decides.
    GameProcess master(Profile("a"), With(floor("Anna", "5"), {"--frames", "100000", "--create-room", "Den", "--players", "2"}));
    ASSERT_TRUE(master.WaitForLog("Joined room", 30)) << master.Log();
    GameProcess joiner(Profile("b"), With(floor("Boris", "6"), {"--join-room", "Den", "--bot", "clear"}));
    ASSERT_EQ(joiner.Wait(240), 0) << joiner.Log();
    const int kills = Count(joiner.Log(), "Bot: killed ");
    EXPECT_GT(kills, 0) << joiner.Log();
    WaitForCount(master, "(Clone) died", kills, 15);
    EXPECT_EQ(Count(master.Log(), "(Clone) died"), kills) << master.Log();
    EXPECT_EQ(Count(joiner.Log(), "(Clone) died"), 0) << "a copy's death is the master's";
}

TEST_F(CoopProgram, TheMastersJumpersAndBossLandOnAndHookTheJoinerTheyAreAfter) {
    ASSERT_NE(server.port(), 0);
    const auto floor = [&](const std::string& nickname) {
        return std::vector<std::string>{"--server", "127.0.0.1:" + std::to_string(server.port()), "--nickname", nickname,
                                        "--seed", "1", "--level", "Shelter5"};
    };
    // The master stands at the start; the joiner fights the floor's leaping mutants and its
    // hooking boss, whose targets the master picks and whose landings and hooks play on the
    // joiner's copies.
    GameProcess master(Profile("a"), With(floor("Anna"), {"--frames", "100000", "--create-room", "Pit", "--players", "2"}));
    ASSERT_TRUE(master.WaitForLog("Joined room", 30)) << master.Log();
    GameProcess joiner(Profile("b"), With(floor("Boris"), {"--join-room", "Pit", "--bot", "clear"}));
    const auto hit = [](const std::string& log) {
        return log.find(" lands on the player (") != std::string::npos || log.find(" hooks the player") != std::string::npos;
    };
    const auto deadline = Clock::now() + std::chrono::seconds(240);
    const auto ended = [&] { return joiner.Log().find("Bot: the floor is clear") != std::string::npos; };
    while (!hit(joiner.Log()) && !ended() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(hit(joiner.Log())) << joiner.Log();
    EXPECT_FALSE(hit(master.Log())) << "the master's own player stood apart";
}

}  // namespace
