// Level-change requests on the master: only the players still present count, once each.
#include "online/actor_lines.h"
#include "online/wait_players.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

// One event on the master's table. Leave uses only the actor, so its level is left empty.
struct Step {
    enum Kind { Ask, Withdraw, Leave } kind;
    int actor;
    std::string level;
};

// The steps run first, and only then is the table asked about the players in present. An empty
// moves means that the room stays where it is.
struct WaitCase {
    const char* name;
    std::vector<int> present;  // players in the room at the end
    std::vector<Step> steps;
    std::optional<std::string> moves;
};

TEST(WaitingTable, MovesOnlyWhenEveryPresentPlayerAsksForTheSameLevel) {
    using S = Step;
    // For example, in "a later request replaces the earlier one" actor 1 asks for OpenWorld, actor
    // 2 for Shelter2, then actor 1 for Shelter2. The table ends with both at Shelter2, so a room
    // of {1, 2} moves there.
    const WaitCase cases[] = {
        {"two of three wait", {1, 2, 3}, {{S::Ask, 1, "Shelter2"}, {S::Ask, 2, "Shelter2"}}, std::nullopt},
        {"the third moves the room", {1, 2, 3},
         {{S::Ask, 1, "Shelter2"}, {S::Ask, 2, "Shelter2"}, {S::Ask, 3, "Shelter2"}}, "Shelter2"},
        {"another level counts apart", {1, 2, 3},
         {{S::Ask, 1, "Shelter2"}, {S::Ask, 2, "Shelter2"}, {S::Ask, 3, "OpenWorld"}}, std::nullopt},
        {"a repeat counts once", {1, 2, 3},
         {{S::Ask, 1, "Shelter2"}, {S::Ask, 1, "Shelter2"}, {S::Ask, 1, "Shelter2"}}, std::nullopt},
        {"a later request replaces the earlier one", {1, 2},
         {{S::Ask, 1, "OpenWorld"}, {S::Ask, 2, "Shelter2"}, {S::Ask, 1, "Shelter2"}}, "Shelter2"},
        {"a withdrawal needs one more request", {1, 2},
         {{S::Ask, 1, "Shelter2"}, {S::Ask, 2, "Shelter2"}, {S::Withdraw, 2, "Shelter2"}}, std::nullopt},
        {"a withdrawal for another level changes nothing", {1, 2},
         {{S::Ask, 1, "Shelter2"}, {S::Withdraw, 2, "Shelter2"}, {S::Ask, 2, "Shelter2"}}, "Shelter2"},
        {"an unasked withdrawal does not hold the room", {1, 2},
         {{S::Withdraw, 1, "Shelter2"}, {S::Ask, 1, "Shelter2"}, {S::Ask, 2, "Shelter2"}}, "Shelter2"},
        {"the leaver who had not asked completes the wait", {1, 2},
         {{S::Ask, 1, "Shelter2"}, {S::Ask, 2, "Shelter2"}, {S::Leave, 3, ""}}, "Shelter2"},
        {"a leaver's request does not count", {1, 2},
         {{S::Ask, 3, "Shelter2"}, {S::Leave, 3, ""}, {S::Ask, 1, "Shelter2"}}, std::nullopt},
        {"requests of players not present are ignored", {1},
         {{S::Ask, 7, "Shelter2"}}, std::nullopt},
        {"an empty room moves nowhere", {}, {{S::Ask, 1, "Shelter2"}}, std::nullopt},
    };
    for (const WaitCase& c : cases) {
        // A new table for each case, so no request carries over into the next one.
        WaitingTable table;
        for (const Step& s : c.steps) {
            if (s.kind == Step::Ask) table.Add(s.actor, s.level);
            if (s.kind == Step::Withdraw) table.Remove(s.actor, s.level);
            if (s.kind == Step::Leave) table.Forget(s.actor);
        }
        // Complete is asked once, after the last step, so moments in between when everyone agreed
        // are not checked.
        EXPECT_EQ(table.Complete(c.present), c.moves) << c.name;
    }
}

TEST(WaitingTable, CountsPerLevelAmongPresentPlayers) {
    WaitingTable table;
    table.Add(1, "Shelter2");
    table.Add(2, "Shelter2");
    table.Add(3, "OpenWorld");
    table.Add(9, "Shelter2");  // not in the room
    // Actors 1 and 2 give Shelter2 a count of 2 and actor 3 gives OpenWorld 1. Actor 9 is not in
    // the list passed in; counting that request would make Shelter2 3.
    const std::vector<WaitPlayer> counts = table.Counts({1, 2, 3});
    ASSERT_EQ(counts.size(), 2u);
    // OpenWorld comes first although it was asked for last, so the order does not follow the
    // requests.
    EXPECT_EQ(counts[0].scene, "OpenWorld");
    EXPECT_EQ(counts[0].nnplayer, 1);
    EXPECT_EQ(counts[1].scene, "Shelter2");
    EXPECT_EQ(counts[1].nnplayer, 2);
    // Records are equal by level alone.
    EXPECT_EQ((WaitPlayer{"Shelter2", 1}), (WaitPlayer{"Shelter2", 5}));
    EXPECT_NE((WaitPlayer{"Shelter2", 1}), (WaitPlayer{"Shelter3", 1}));
}

TEST(WaitingTable, ThePublishedTextGivesTheSameRequestsBack) {
    WaitingTable table;
    table.Add(3, "Shelter2");
    table.Add(1, "Open World");  // a level name with a space
    // A new master or a waiting panel has only the published text to go by, so nothing may be lost
    // on the way through it.
    EXPECT_EQ(WaitingTable::FromText(table.Text()), table);
    EXPECT_EQ(WaitingTable::FromText(table.Text()).LevelOf(1), "Open World");
    EXPECT_EQ(WaitingTable::FromText("").Text(), "");
}

TEST(ActorLines, LinesAnotherPeerGotWrongAreSkipped) {
    const struct {
        const char* text;
        std::vector<ActorLine> read;
    } cases[] = {
        {"2 Shelter2\n", {{2, "Shelter2"}}},
        {"2 Shelter2", {{2, "Shelter2"}}},
        {"2 Shelter2\n\n4 Shelter3\n", {{2, "Shelter2"}, {4, "Shelter3"}}},
        {"0 Shelter2\n-3 Shelter2\n", {}},
        {"two Shelter2\n2x Shelter2\n", {}},
        {"2\n2 \n Shelter2\n", {}},
        {"99999999999999999999 Shelter2\n", {}},
        {"5 Shelter1:120,0,-340\n", {{5, "Shelter1:120,0,-340"}}},
    };
    // A bad line is dropped alone and the good ones around it are kept. A line needs a positive
    // number that fits, then a space and a level that is not empty: "2x Shelter2" fails on the
    // number, "2 " on the level. The last newline may be missing.
    for (const auto& c : cases) EXPECT_EQ(ReadActorLines(c.text), c.read) << c.text;
}

}  // namespace
}  // namespace hd
