/*
 * Checks what the menus remember between starts of the game: the daily gift, the rating prompt and
 * the cleaned nickname. The gift and rating tests share a fixture that installs a preference store
 * on a temporary file, and the static functions under test read and write their progress there.
 * Within a test the calls therefore build on each other, and their order matters. The nickname
 * test needs no store, since cleaning depends on the typed text alone.
 */
#include "items/catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "ui/menus/daily_gift.h"
#include "ui/menus/nickname.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace hd {
namespace {

using namespace std::chrono;

// Local calendar time. The hour changes only the time of day, so Day(2026, 3, 1, 20) is still the
// first of March.
DateTime Day(int y, unsigned m, unsigned d, int hour = 12) {
    return local_days(year(y) / month(m) / day(d)) + hours(hour);
}

struct Gifts : ::testing::Test {
    // The process id keeps test runs going on at the same time from sharing a file.
    std::filesystem::path file = std::filesystem::temp_directory_path() / ("hd-gift-" + std::to_string(::getpid()) + ".json");
    std::unique_ptr<PrefStore> store;
    void SetUp() override {
        // A file left by an earlier run would carry its progress into this test.
        std::filesystem::remove(file);
        store = std::make_unique<PrefStore>(file);
        SetPrefs(store.get());
    }
    void TearDown() override {
        // SetPrefs was given a plain pointer, so it is taken back before the store is destroyed.
        SetPrefs(nullptr);
        std::filesystem::remove(file);
    }
};

TEST_F(Gifts, DailyRunOfSevenPacksThenStartsOver) {
    // First start ever: pack 0, and the next gift is tomorrow.
    EXPECT_EQ(DailyGift::CheckDate(Day(2026, 3, 1), 7), 0);
    EXPECT_EQ(Prefs().GetString("TimeGift"), "03/02/2026");
    EXPECT_EQ(DailyGift::CheckDate(Day(2026, 3, 1, 20), 7), std::nullopt);  // same day: nothing
    // Each claim on the due day moves on by one pack: the second gives pack 1 and the seventh
    // gives pack 6, the last of seven.
    for (int d = 2; d <= 7; ++d) EXPECT_EQ(DailyGift::CheckDate(Day(2026, 3, unsigned(d)), 7), d - 1) << d;
    EXPECT_EQ(DailyGift::CheckDate(Day(2026, 3, 8), 7), 0);  // after the last pack, the first again
    EXPECT_EQ(DailyGift::CheckDate(Day(2026, 3, 9), 7), 1);
    // A skipped day starts over at pack 0.
    EXPECT_EQ(DailyGift::CheckDate(Day(2026, 3, 11), 7), 0);
}

TEST_F(Gifts, UnknownTimeClockBackAndCorruptPrefsGiveNothingOrPackZero) {
    EXPECT_EQ(DailyGift::CheckDate(MinDateTime(), 7), std::nullopt);  // no network time: no gift
    EXPECT_EQ(DailyGift::CheckDate(Day(2026, 3, 1), 7), 0);
    // Asked again now that a run is stored: an unknown time must neither give a gift nor disturb
    // the run.
    EXPECT_EQ(DailyGift::CheckDate(MinDateTime(), 7), std::nullopt);
    EXPECT_EQ(DailyGift::CheckDate(Day(2026, 2, 20), 7), std::nullopt);  // the clock went back
    // Still the date set by the first gift; the refused calls have not moved it.
    EXPECT_EQ(Prefs().GetString("TimeGift"), "03/02/2026");
    struct Case {
        const char* time;
        int pack;
    };
    // An unreadable date, a pack past the end and a negative pack. In the last two the gift is due
    // on the day checked, so only the pack number is at fault. Each falls back to pack 0 and
    // stores 1 as the next.
    for (const Case& c : {Case{"garbage", 3}, Case{"03/02/2026", 12}, Case{"03/02/2026", -4}}) {
        Prefs().SetString("TimeGift", c.time);
        Prefs().SetInt("CurrentGift", c.pack);
        log::Capture capture;
        EXPECT_EQ(DailyGift::CheckDate(Day(2026, 3, 2), 7), 0) << c.time << " " << c.pack;
        EXPECT_EQ(Prefs().GetInt("CurrentGift"), 1);
    }
    EXPECT_EQ(DailyGift::CheckDate(Day(2026, 3, 5), 0), std::nullopt);  // no packs authored
}

TEST_F(Gifts, ThePacksAreAuthoredFromTheCatalogue) {
    Engine engine;
    auto& catalogue = engine.CreateObject("InventoryScript").AddComponent<InventoryScript>();
    // The packs are built from catalogue items, so the catalogue has to be loaded first.
    ASSERT_TRUE(catalogue.Load());
    auto packs = DailyGift::LoadPacks(catalogue);
    ASSERT_TRUE(packs) << packs.error();
    EXPECT_EQ(packs->size(), 7u);
    for (const PackItems& pack : *packs) EXPECT_FALSE(pack.fastItems.empty());
}

TEST_F(Gifts, RatingPromptCountsStartsAndStopsWhenAnswered) {
    std::vector<int> shownAt;
    for (int start = 1; start <= 15; ++start)
        if (RateUs::CheckRateUs()) shownAt.push_back(start);
    // The first ten starts only count. From the eleventh on the prompt returns at every start
    // until it is answered.
    EXPECT_EQ(shownAt, (std::vector<int>{11, 12, 13, 14, 15}));
    RateUs::ClickNotRightNow();  // asked again four starts later
    shownAt.clear();
    for (int start = 1; start <= 5; ++start)
        if (RateUs::CheckRateUs()) shownAt.push_back(start);
    EXPECT_EQ(shownAt, (std::vector<int>{4, 5}));
    RateUs::ClickDontAskAgain();
    for (int start = 1; start <= 20; ++start) EXPECT_FALSE(RateUs::CheckRateUs());
    // The value -1 marks the question as answered for good, and further starts leave it unchanged.
    EXPECT_EQ(Prefs().GetInt("RateUs"), -1);
}

TEST_F(Gifts, SureOpensTheStorePageOnlyWhenOneIsSet) {
    std::vector<std::string> opened;
    // The opener is static and shared with the other tests, so the real one is kept and put back
    // at the end, as is the empty store address.
    const auto real = URLButton::open;
    URLButton::open = [&](const std::string& url) -> Result<void> {
        opened.push_back(url);
        return Ok();
    };
    RateUs::ClickSure();
    EXPECT_TRUE(opened.empty()) << "no address by default";
    // Agreeing counts as an answer even though no page could be opened.
    EXPECT_EQ(Prefs().GetInt("RateUs"), -1);
    RateUs::store.urlAndroid = "https://store.example/hollowdeep";
    RateUs::ClickSure();
    RateUs::store.urlAndroid.clear();
    URLButton::open = real;
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/hollowdeep"});
}

TEST(NickName, TrimmedCleanAndAtMostSixteenCharacters) {
    struct Case {
        const char* typed;
        const char* name;
    };
    // The limit counts characters, not bytes: the twenty Cyrillic letters take two bytes each in
    // UTF-8 and are cut to sixteen. Spaces are trimmed after the cut as well, since the first
    // sixteen characters of the fifth case end in a space. Control characters are dropped, and so
    // is a lone lead byte such as \xC3 that has no continuation.
    const Case cases[] = {
        {"  Ann  ", "Ann"},
        {"   ", ""},
        {"Bo\tb\x01\n", "Bob"},
        {"Абвгдеёжзийклмнопрст", "Абвгдеёжзийклмно"},
        {"fifteen chars a  x", "fifteen chars a"},
        {"bad\xC3", "bad"},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanNickName(c.typed), c.name) << c.typed;
}

}  // namespace
}  // namespace hd
