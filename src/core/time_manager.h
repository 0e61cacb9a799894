#pragma once
// The network clock: the current time taken once at start-up from a web server's "date"
// response header, so timed rewards do not depend on the device clock.
#include "persistence/date_text.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace hd {

/// The address asked when nothing else is chosen: `$HOLLOWDEEP_CLOCK_URL` when set (tests and
/// benchmarks set it to "off" or a loopback server), else a well-known web server.
std::string DefaultClockUrl();

struct ClockSettings {
    /// Web server whose responses carry a "date" header; "off" (or "") asks nobody.
    std::string url = DefaultClockUrl();
    /// Start-up waits for the answer at most this long.
    double timeoutSeconds = 5;
};

class TimeManager {
public:
    /// Network time in local time; the smallest date-time until fetched.
    static inline DateTime DataNet = MinDateTime();
    /// Device time when DataNet was taken; the smallest date-time until fetched.
    static inline DateTime DataLocal = MinDateTime();

    /// Asks the server once and waits for the answer up to the timeout. Unreachable server
    /// or unreadable header: logged, both values stay as they were. Returns true on success.
    static bool GetDateTime(const ClockSettings& settings);
    /// The device's current local date-time.
    static DateTime GetLocalTime();
    /// Universal time now: the network time advanced by the monotonic clock since it was
    /// taken (device clock changes and time zones do not move it); the device's universal
    /// time when the network time was never taken. Written as a DateTime in the same text form.
    static DateTime NowUtc();
    /// Takes `utc` as the network time at this moment (the fetch, and tests).
    static void SetNetworkTime(std::chrono::sys_seconds utc);
    /// Back to the values before any fetch (tests).
    static void Reset();

    /// Parses "ddd, dd MMM yyyy HH:mm:ss 'GMT'" (English names) as universal time.
    static std::optional<std::chrono::sys_seconds> ParseHttpDate(std::string_view text);
    /// Universal time to the device's local time.
    static DateTime UtcToLocal(std::chrono::sys_seconds utc);
};

}  // namespace hd
