// What the achievements and leaderboard screens list from the services' answers.
#include "ui/hud/services_panels.h"

#include "core/localization.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

using nlohmann::json;
using Rows = std::vector<std::string>;

// Each list becomes display rows through the current language, so both parsed answers are built
// once and read again after the language changes.
TEST(ServicesScreens, RowsFromTheAnswersAndFromBrokenOnes) {
    LocalizationManager::Clear();
    LocalizationManager::Read();
    const json achievements = json::parse(R"({"list":[{"id":"boss","percent":100,"unlocked":true},
                                                       {"id":"steps","percent":37.6,"unlocked":false}]})");
    // The percentage is rounded, so 37.6 shows as 38, while an unlocked entry shows the word and
    // no number.
    EXPECT_EQ(AchievementRows(achievements), (Rows{"boss: unlocked", "steps: 38 %"}));
    const json board = json::parse(R"({"top":[{"rank":1,"nickname":"Bob","best":9},
                                               {"rank":2,"nickname":"Ann","best":4,"own":true}],
                                       "own":{"rank":2,"best":4}})");
    EXPECT_EQ(LeaderboardRows(board), (Rows{"1. Bob  9", "2. Ann  4  (you)", "Your rank: 2 (4)"}));
    // Three kinds of damage: missing keys, keys of the wrong type, and lists whose elements have
    // the wrong type. None may throw, and the leaderboard still ends with its rank line.
    for (const char* broken : {R"({})", R"({"list":5,"top":"x","own":3})", R"({"list":[1,null],"top":[[]]})"}) {
        EXPECT_TRUE(AchievementRows(json::parse(broken)).empty()) << broken;
        EXPECT_EQ(LeaderboardRows(json::parse(broken)), (Rows{"Your rank: none yet"})) << broken;
    }
    LocalizationManager::SetLanguage("Deutsch");
    EXPECT_EQ(AchievementRows(achievements).front(), "boss: freigeschaltet");
    EXPECT_EQ(LeaderboardRows(board).back(), "Dein Rang: 2 (4)");
    // The loaded language is static state, so it is cleared to keep German out of later tests.
    LocalizationManager::Clear();
}

}  // namespace
}  // namespace hd
