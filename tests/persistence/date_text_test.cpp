/*
 * Checks that date texts are written with fixed-width, zero-padded fields and read back to the
 * same DateTime, with or without a time of day. One table sends accepted texts through writing and
 * parsing, a second lists near misses the parser must refuse, and the last test orders parsed
 * values.
 */
#include "persistence/date_text.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

using namespace std::chrono;

// Gives a time with no time zone attached, so expected values don't shift with the machine's
// settings. Leaving out the time of day means midnight.
DateTime At(int y, unsigned m, unsigned d, int h = 0, int min = 0, int s = 0) {
    return local_days{year(y) / month(m) / day(d)} + hours(h) + minutes(min) + seconds(s);
}

TEST(DateText, WritesTheInvariantForms) {
    struct Case {
        DateTime time;
        const char* general;
        const char* shortDate;
    };
    const Case cases[] = {
        {MinDateTime(), "01/01/0001 00:00:00", "01/01/0001"},
        {MaxDateTime(), "12/31/9999 23:59:59", "12/31/9999"},
        {At(2026, 12, 23, 6, 5, 4), "12/23/2026 06:05:04", "12/23/2026"},
        {At(2024, 2, 29, 13, 0, 0), "02/29/2024 13:00:00", "02/29/2024"},
        {At(1999, 7, 1, 0, 0, 59), "07/01/1999 00:00:59", "07/01/1999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.general);
        EXPECT_EQ(FormatDateTime(c.time), c.general);
        EXPECT_EQ(FormatShortDate(c.time), c.shortDate);
        EXPECT_EQ(ParseDateTime(c.general), c.time);
        // A text without a time reads as midnight: the case for 12/23/2026 06:05:04 expects
        // 12/23/2026 00:00:00 here.
        EXPECT_EQ(ParseDateTime(c.shortDate), floor<days>(c.time));
    }
}

TEST(DateText, ReadsNothingButTheInvariantForms) {
    // The well-formed dates among these fail on range: 2023 has no February 29, and hour 24 or
    // second 60 must not roll over into the next unit.
    const char* cases[] = {
        "",
        "12/23/2026 6:05:04",
        "12/23/2026 06:05",
        "12/23/2026T06:05:04",
        "12/23/2026 06:05:04 PM",
        "23.12.2026 06:05:04",
        "2026-12-23 06:05:04",
        "12/23/26",
        "13/01/2026",
        "00/10/2026",
        "02/30/2024",
        "02/29/2023",
        "01/01/0000 00:00:00",
        "01/01/2026 24:00:00",
        "01/01/2026 23:60:00",
        "01/01/2026 23:59:60",
        " 01/01/2026",
        "01/01/2026 ",
        "+1/01/2026",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseDateTime(text));
    }
}

TEST(DateText, TextsCompareInTimeOrderOnceParsed) {
    // As plain strings these sort the wrong way round, because "12..." comes after "01...".
    auto earlier = ParseDateTime("12/31/2025 23:59:59");
    auto later = ParseDateTime("01/01/2026 00:00:00");
    ASSERT_TRUE(earlier && later);
    EXPECT_LT(*earlier, *later);
    EXPECT_LT(MinDateTime(), *earlier);
}

}  // namespace
}  // namespace hd
