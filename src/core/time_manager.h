#pragma once
// The network clock: the current time taken once at start-up from a web server's "date"
// response header, so timed rewards do not depend on the device clock.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace hd {

/// A wall-clock date-time in the device's local time, to the second.
using DateTime = std::chrono::sys_seconds;

struct ClockSettings {
    /// A well-known web server whose responses carry a "date" header.
    std::string url = "http://www.google.com/";
    /// Start-up waits for the answer at most this long.
    double timeoutSeconds = 5;
};

class TimeManager {
public:
    /// 01/01/0001 00:00:00, the value before (or without) an answer.
    static DateTime MinValue();
    /// Network time in local time; MinValue until fetched.
    static inline DateTime DataNet = MinValue();
    /// Device time when DataNet was taken; MinValue until fetched.
    static inline DateTime DataLocal = MinValue();

    /// Asks the server once and waits for the answer up to the timeout. Unreachable server
    /// or unreadable header: logged, both values stay as they were. Returns true on success.
    static bool GetDateTime(const ClockSettings& settings);
    /// The device's current local date-time.
    static DateTime GetLocalTime();
    /// Back to the values before any fetch (tests).
    static void Reset();

    /// Parses "ddd, dd MMM yyyy HH:mm:ss 'GMT'" (English names) as universal time.
    static std::optional<DateTime> ParseHttpDate(std::string_view text);
    /// Universal time to the device's local time.
    static DateTime UtcToLocal(DateTime utc);
};

}  // namespace hd
