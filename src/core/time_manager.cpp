/*
 * Takes the time from the "date" header of a web response and keeps it running without asking
 * again. GetDateTime fetches and parses the header, and SetNetworkTime stores the result beside a
 * monotonic clock reading, from which NowUtc counts on. A failed or disabled request leaves the
 * stored times as they were.
 */
#include "core/time_manager.h"

#include "platform/core/log.h"
#include "platform/web/web.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <ctime>

namespace hd {

using namespace std::chrono;

namespace {


template <size_t N>
std::optional<int> NameIndex(const std::array<std::string_view, N>& names, std::string_view text) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == text) return int(i);
    return std::nullopt;
}

// The network time in UTC and the monotonic clock's reading when it was taken.
std::optional<std::pair<sys_seconds, steady_clock::time_point>> g_networkUtc;

}  // namespace

std::string DefaultClockUrl() {
    // A variable set to an empty string counts as unset.
    if (const char* url = std::getenv("HOLLOWDEEP_CLOCK_URL"); url && *url) return url;
    return "http://www.google.com/";
}

void TimeManager::Reset() {
    DataNet = MinDateTime();
    DataLocal = MinDateTime();
    g_networkUtc.reset();
}

std::optional<sys_seconds> TimeManager::ParseHttpDate(std::string_view text) {
    // Exactly "ddd, dd MMM yyyy HH:mm:ss GMT": 29 characters.
    static constexpr std::array<std::string_view, 7> days{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<std::string_view, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The length test comes first because the fixed-position reads after it need all 29
    // characters.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
        text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
        return std::nullopt;
    const auto weekdayIndex = NameIndex(days, text.substr(0, 3));
    const auto monthIndex = NameIndex(months, text.substr(8, 3));
    const auto d = ReadDigits(text, 5, 2), y = ReadDigits(text, 12, 4);
    const auto h = ReadDigits(text, 17, 2), m = ReadDigits(text, 20, 2), s = ReadDigits(text, 23, 2);
    if (!weekdayIndex || !monthIndex || !d || !y || !h || !m || !s) return std::nullopt;
    const year_month_day date{year{*y}, month{unsigned(*monthIndex + 1)}, day{unsigned(*d)}};
    // Must precede the weekday test: converting 30 Feb to sys_days would roll it over into March.
    // A leap second, written as 60, is refused too.
    if (!date.ok() || *h > 23 || *m > 59 || *s > 59) return std::nullopt;
    // The day name must agree with the date, as an exact parse demands.
    if (weekday{sys_days{date}}.c_encoding() != unsigned(*weekdayIndex)) return std::nullopt;
    return sys_days{date} + hours{*h} + minutes{*m} + seconds{*s};
}

DateTime TimeManager::UtcToLocal(sys_seconds utc) {
    const std::time_t t = utc.time_since_epoch().count();
    std::tm local{};
    // The offset is the one in force at that instant, daylight saving included: at two hours ahead
    // it is 7200, so 10:00 UTC becomes 12:00. If the conversion fails, the result stays in UTC.
    const long offset = localtime_r(&t, &local) ? local.tm_gmtoff : 0;
    return DateTime{utc.time_since_epoch() + seconds{offset}};
}

void TimeManager::SetNetworkTime(sys_seconds utc) {
    g_networkUtc = {utc, steady_clock::now()};
    DataNet = UtcToLocal(utc);
    // Taken right after the network time and shifted to the same zone, so the gap between DataNet
    // and DataLocal shows how far the system clock is off.
    DataLocal = GetLocalTime();
}

DateTime TimeManager::NowUtc() {
    // Counting on the steady clock keeps later changes to the system clock out of the result.
    // Fractions are cut off: 90.7 s after a sync at 12:00:00 gives 12:01:30. Until a sync, or
    // after Reset, the system clock answers.
    const sys_seconds now = g_networkUtc ? g_networkUtc->first + duration_cast<seconds>(steady_clock::now() - g_networkUtc->second)
                                         : time_point_cast<seconds>(system_clock::now());
    return DateTime{now.time_since_epoch()};
}

// Reads the system clock even after a sync, unlike NowUtc.
DateTime TimeManager::GetLocalTime() { return UtcToLocal(time_point_cast<seconds>(system_clock::now())); }

bool TimeManager::GetDateTime(const ClockSettings& settings) {
    if (settings.url.empty() || settings.url == "off") {
        log::Info("Network time: off; keeping the initial time");
        return false;
    }
    log::Info("Network time: asking {}", settings.url);
    auto response = web::Get(settings.url, {.timeoutSeconds = settings.timeoutSeconds});
    if (!response) {
        log::Error("Network time: {}; keeping the initial time", response.error());
        return false;
    }
    const std::string header = response->Header("date");
    const auto utc = ParseHttpDate(header);
    if (!utc) {
        log::Error("Network time: unreadable \"date\" header \"{}\" from {}; keeping the initial time", header,
                   settings.url);
        return false;
    }
    // Reached only with a fully checked date, so no partial result is stored.
    SetNetworkTime(*utc);
    return true;
}

}  // namespace hd
