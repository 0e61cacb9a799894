/*
 * Converts between date-times and fixed-width text, month first: MM/DD/YYYY, optionally followed
 * by a space and HH:MM:SS on a 24-hour clock. Parsing checks separators by position, reads the
 * digit groups through ReadDigits, then checks ranges, giving nullopt for text that does not fit.
 */
#include "persistence/date_text.h"

#include <fmt/format.h>

namespace hd {
namespace {

using namespace std::chrono;


std::optional<year_month_day> ParseDate(std::string_view text) {
    // Looks at the first ten characters only; ParseDateTime judges what follows them.
    if (text.size() < 10 || text[2] != '/' || text[5] != '/') return std::nullopt;
    auto m = ReadDigits(text, 0, 2), d = ReadDigits(text, 3, 2), y = ReadDigits(text, 6, 4);
    if (!m || !d || !y || *y < 1) return std::nullopt;
    year_month_day date{year(*y), month(unsigned(*m)), day(unsigned(*d))};
    // Catches days the calendar lacks, such as 02/30, and months outside 1 to 12.
    if (!date.ok()) return std::nullopt;
    return date;
}

}  // namespace

std::optional<int> ReadDigits(std::string_view text, size_t at, size_t digits) {
    if (at + digits > text.size()) return std::nullopt;
    int value = 0;
    for (size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

DateTime MinDateTime() { return local_days{year(1) / January / 1}; }

DateTime MaxDateTime() { return local_days{year(9999) / December / 31} + hours(23) + minutes(59) + seconds(59); }

std::string FormatShortDate(DateTime time) {
    year_month_day date{floor<days>(time)};
    return fmt::format("{:02}/{:02}/{:04}", unsigned(date.month()), unsigned(date.day()), int(date.year()));
}

std::string FormatDateTime(DateTime time) {
    // floor rounds toward the past, so a time before 1970 still gets its own day's midnight and a
    // clock that is not negative.
    auto midnight = floor<days>(time);
    hh_mm_ss clock{time - midnight};
    return fmt::format("{} {:02}:{:02}:{:02}", FormatShortDate(time), clock.hours().count(), clock.minutes().count(),
                       clock.seconds().count());
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
    auto date = ParseDate(text);
    if (!date) return std::nullopt;
    DateTime midnight = local_days{*date};
    // A bare date means midnight; anything longer must be exactly 19 characters, which keeps the
    // fixed indexes below in range.
    if (text.size() == 10) return midnight;
    if (text.size() != 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':') return std::nullopt;
    auto h = ReadDigits(text, 11, 2), min = ReadDigits(text, 14, 2), s = ReadDigits(text, 17, 2);
    if (!h || !min || !s || *h > 23 || *min > 59 || *s > 59) return std::nullopt;
    return midnight + hours(*h) + minutes(*min) + seconds(*s);
}

}  // namespace hd
