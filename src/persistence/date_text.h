#pragma once
// Stored date-times are written in one form whatever the device's language or region, so a
// save made on one device reads on every other:
//   general      "MM/dd/yyyy HH:mm:ss"   (24-hour clock)
//   short date   "MM/dd/yyyy"
// The smallest date-time is "01/01/0001 00:00:00".
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace hd {

/// A wall-clock date and time to the second, without a time zone.
using DateTime = std::chrono::local_seconds;

/// 01/01/0001 00:00:00, the value of "no date yet".
DateTime MinDateTime();
/// 12/31/9999 23:59:59.
DateTime MaxDateTime();

std::string FormatDateTime(DateTime time);
/// The date part only.
std::string FormatShortDate(DateTime time);

/// Either stored form (a short date reads as midnight); nothing for any other text,
/// including dates that do not exist (02/30/2024) and years outside 1..9999.
std::optional<DateTime> ParseDateTime(std::string_view text);

/// Exactly `digits` decimal digits at `at` of `text`, or nothing.
std::optional<int> ReadDigits(std::string_view text, size_t at, size_t digits);

}  // namespace hd
