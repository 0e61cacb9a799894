// Things a room shares, on the real game program and the real room server, all on 127.0.0.1:
// an item dropped before a player joined reaches that player and leaves everyone once picked
// up; a crate two players open at one moment gives its contents to exactly one of them.
#include "coop_fixture.h"

#include <gtest/gtest.h>

namespace {

using hd::test::CoopProgram;
using hd::test::GameProcess;
using hd::test::LineAfter;

TEST_F(CoopProgram, ALateJoinerFindsTheItemDroppedBeforeItCameAndPickingItUpTakesItFromEveryone) {
    ASSERT_NE(server.port(), 0);
    GameProcess master(Profile("a"),
                       With(Client("Anna", "71"), {"--create-room", "Cache", "--players", "2", "--coop-role", "dropper"}));
    ASSERT_TRUE(master.WaitForLog("Bot: dropped ", 120)) << master.Log();
    const std::string item = LineAfter(master.Log(), "Bot: dropped ");
    ASSERT_FALSE(item.empty());
    GameProcess joiner(Profile("b"), With(Client("Boris", "72"), {"--join-room", "Cache", "--coop-role", "picker"}));
    EXPECT_EQ(joiner.Wait(240), 0) << joiner.Log();
    EXPECT_EQ(master.Wait(120), 0) << master.Log();
    // The joiner got the item's own record (kind and identity), not a look-alike.
    EXPECT_NE(LineAfter(joiner.Log(), "Bot: on the ground: ").find(item), std::string::npos) << joiner.Log();
    EXPECT_EQ(LineAfter(joiner.Log(), "Bot: picked up "), item) << joiner.Log();
    EXPECT_NE(joiner.Log().find("Bot: the picked-up item is gone from the ground"), std::string::npos);
    EXPECT_NE(master.Log().find("Bot: the dropped item was picked up"), std::string::npos) << master.Log();
    for (GameProcess* p : {&master, &joiner}) EXPECT_NE(p->Log().find("Bot: reached Shelter2"), std::string::npos);
}

TEST_F(CoopProgram, OfTwoPlayersOpeningOneCrateAtOnceExactlyOneGetsItsContents) {
    ASSERT_NE(server.port(), 0);
    // The master only decides: both claims travel to it, and it hears one of them first.
    GameProcess master(Profile("a"), With(Client("Anna", "81"), {"--create-room", "Race", "--players", "3"}));
    ASSERT_TRUE(master.WaitForLog("Joined room", 30)) << master.Log();
    GameProcess b(Profile("b"), With(Client("Boris", "82"), {"--join-room", "Race", "--coop-role", "racer"}));
    GameProcess c(Profile("c"), With(Client("Clara", "83"), {"--join-room", "Race", "--coop-role", "racer"}));
    for (GameProcess* p : {&master, &b, &c}) EXPECT_EQ(p->Wait(240), 0) << p->Log();
    const std::string crate = LineAfter(b.Log(), "Bot: opening crate ");
    const std::string key = crate.substr(0, crate.find(' '));
    ASSERT_FALSE(key.empty()) << b.Log();
    int withItems = 0;
    for (GameProcess* p : {&b, &c}) {
        const std::string opened = LineAfter(p->Log(), "Bot: opened crate " + key + " (");
        ASSERT_FALSE(opened.empty()) << p->Log();
        if (opened.rfind("0 items", 0) != 0)
            ++withItems;
        else
            EXPECT_NE(p->Log().find("Crate " + key + " was looted by player "), std::string::npos) << p->Log();
    }
    EXPECT_EQ(withItems, 1) << b.Log() << c.Log();
    EXPECT_NE(master.Log().find("Crate " + key + " looted by player "), std::string::npos) << master.Log();
}

}  // namespace
