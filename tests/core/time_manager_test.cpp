/*
 * Checks how network time is obtained, kept and handed on. The header parser is tried alone; then
 * a small HTTP responder feeds GetDateTime good, missing and unreadable dates; the last tests skip
 * the network and plant a moment with SetNetworkTime, reading it back through GameState or NowUtc.
 * TimeManager keeps its values in static members, so the fixture resets it on both sides of a
 * test, and a test that sets no time starts from MinDateTime.
 */
#include "core/time_manager.h"

#include "core/saved_game.h"
#include "persistence/date_text.h"

#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "support/http_responder.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

using namespace std::chrono;
using test::HttpResponder;

TEST(NetworkClockHeader, ParsesOnlyTheExactForm) {
    const sys_seconds expected = sys_days{year{2026} / December / 22} + hours{9} + minutes{5} + seconds{7};
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"Tue, 22 Dec 2026 09:05:07 GMT", true},
        {"Mon, 22 Dec 2026 09:05:07 GMT", false},   // day name disagrees with the date
        {"Tue, 22 dec 2026 09:05:07 GMT", false},   // month names are case-sensitive
        {"Tue, 22 Dec 2026 09:05:07 UTC", false},
        {"Tue, 22 Dec 2026 09:05:07", false},
        {"Tue, 22 Dec 2026 9:05:07 GMT", false},
        {"Tue,  22 Dec 2026 09:05:07 GMT", false},
        {"Tue, 22 Dec 2026 09:05:07 GMT ", false},
        {"Wed, 31 Feb 2026 09:05:07 GMT", false},   // no such day
        {"Tue, 22 Dec 2026 24:05:07 GMT", false},
        {"Tue, 22 Dec 2026 09:60:07 GMT", false},
        {"", false},
        {"Tuesday, 22-Dec-26 09:05:07 GMT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = TimeManager::ParseHttpDate(c.text);
        // An assertion, not an expectation: if a good text were refused, the comparison below
        // would read an empty optional.
        ASSERT_EQ(parsed.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*parsed, expected);
        }
    }
}

class NetworkClock : public ::testing::Test {
protected:
    void SetUp() override { TimeManager::Reset(); }
    void TearDown() override { TimeManager::Reset(); }
};

TEST_F(NetworkClock, TakesTheServerDateInLocalTime) {
    HttpResponder server(HttpResponder::Reply("200 OK", "Date: Tue, 22 Dec 2026 09:05:07 GMT\r\n"));
    ASSERT_TRUE(TimeManager::GetDateTime({server.url(), 2}));
    const sys_seconds utc = sys_days{year{2026} / December / 22} + hours{9} + minutes{5} + seconds{7};
    // DataNet is kept in local time, so the expected UTC moment takes the same conversion.
    // Compared raw, it would match only on a machine whose zone is UTC.
    EXPECT_EQ(TimeManager::DataNet, TimeManager::UtcToLocal(utc));
    // DataLocal starts at MinDateTime, so a larger value shows that the successful request set it
    // too.
    EXPECT_GT(TimeManager::DataLocal, MinDateTime());
}

TEST_F(NetworkClock, FailuresKeepTheInitialValuesAndAreLogged) {
    HttpResponder silent("", /*silent=*/true);
    HttpResponder noDate(HttpResponder::Reply("200 OK", ""));
    HttpResponder badDate(HttpResponder::Reply("200 OK", "Date: yesterday\r\n"));
    struct Case {
        const char* what;
        std::string url;
        const char* logged;
    };
    const Case cases[] = {
        {"server never answers", silent.url(), "Network time: web: GET"},
        {"no date header", noDate.url(), "unreadable \"date\" header \"\""},
        {"unreadable date header", badDate.url(), "unreadable \"date\" header \"yesterday\""},
        {"not an address", "::nothing::", "Network time: web: GET ::nothing::"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case, so that a message logged by an earlier failure cannot
        // satisfy this one.
        log::Capture capture;
        EXPECT_FALSE(TimeManager::GetDateTime({c.url, 0.3}));
        // The clock is reset once, before the loop. These checks hold in later cases only because
        // each failure leaves both values untouched.
        EXPECT_EQ(TimeManager::DataNet, MinDateTime());
        EXPECT_EQ(TimeManager::DataLocal, MinDateTime());
        EXPECT_TRUE(capture.Contains(c.logged)) << capture.Text();
    }
}

}  // namespace
}  // namespace hd

namespace hd {
namespace {

// Saves are dated by network time in UTC, so devices in different time zones (or with their
// clocks set wrong) date saves made at the same moment alike.
TEST_F(NetworkClock, SavesMadeAtOneMomentInTwoTimeZonesCarryTheSameDate) {
    const sys_seconds utc = sys_days{year{2026} / December / 24} + hours{22} + minutes{30};
    const char* before = std::getenv("TZ");
    // The text is copied because setenv may invalidate what getenv returned. Afterwards `before`
    // serves only to tell whether TZ was set at all.
    const std::string saved = before ? before : "";
    std::vector<std::string> dates;
    // The Etc names carry the opposite sign to the usual one: Etc/GMT-3 is three hours ahead of
    // UTC. There 22:30 on 24 December is already 01:30 on the 25th, while in Etc/GMT+3 it is 19:30
    // on the 24th.
    for (const char* zone : {"Etc/GMT-3", "Etc/GMT+3", "UTC"}) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        // Set again for each zone, after tzset, so every pass starts from the same moment and
        // converts with the zone just chosen.
        TimeManager::SetNetworkTime(utc);
        GameState state;
        state.UpdateTime();  // the network time in the device's zone, for comparison below
        const std::string local = state.date;
        state.Update();
        dates.push_back(state.date);
        if (std::string(zone) != "UTC") {
            EXPECT_NE(local, state.date) << zone << ": the device's local time differs";
        }
    }
    // The zone is put back before the checks below, because a failed ASSERT leaves the test at
    // once and would pass the last zone on to later tests.
    if (before) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
    for (const std::string& date : dates) {
        const auto parsed = ParseDateTime(date);
        ASSERT_TRUE(parsed) << date;
        // Within the second or two the loop takes.
        EXPECT_LE(abs(parsed->time_since_epoch() - utc.time_since_epoch()), seconds{2}) << date;
    }
}

TEST_F(NetworkClock, TheSaveDateAdvancesByTheMonotonicClockNotTheDeviceClock) {
    const sys_seconds utc = sys_days{year{2001} / January / 1};  // far from the device's own clock
    TimeManager::SetNetworkTime(utc);
    const auto first = TimeManager::NowUtc();
    std::this_thread::sleep_for(milliseconds(1100));
    const auto second = TimeManager::NowUtc();
    // The sleep is 100 ms longer than the bound, so the difference reaches one second even if
    // readings are cut to whole seconds.
    EXPECT_GE(second - first, seconds{1});
    EXPECT_LE(abs(first.time_since_epoch() - utc.time_since_epoch()), seconds{1});
}

}  // namespace
}  // namespace hd
