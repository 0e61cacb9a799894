#pragma once
// Counters that keep one connection or one address from taking more than its share.
#include "platform/core/log_limiter.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace hd::server {

/// Allows `rate` events a second on average and `burst` at once.
class TokenBucket {
public:
    TokenBucket(double rate, double burst) : rate_(rate), burst_(burst), tokens_(burst) {}
    /// Takes one token at time `now` (seconds); false when none is left.
    bool Take(double now);

private:
    double rate_;
    double burst_;
    double tokens_;
    double last_ = 0;
};

/// Counts failures per address in a sliding window; an address at the limit is refused
/// until its oldest failure leaves the window.
class FailureWindow {
public:
    FailureWindow(int limit, double windowSeconds) : limit_(limit), window_(windowSeconds) {}
    bool Blocked(uint32_t address, double now);
    void Record(uint32_t address, double now);
    /// Forgets addresses whose failures all left the window.
    void Sweep(double now);

private:
    void Expire(std::deque<double>& times, double now) const;

    int limit_;
    double window_;
    std::unordered_map<uint32_t, std::deque<double>> failures_;
};

/// Wrong passwords for one room from every address together: `perMinute` a minute on
/// average; when they run out, password joins wait, first `firstDelay` seconds, then twice
/// as long each time again, until a whole minute passes without a wrong password.
class GuessThrottle {
public:
    GuessThrottle(int perMinute, double firstDelay)
        : rate_(perMinute / 60.0), burst_(perMinute), tokens_(perMinute), firstDelay_(firstDelay),
          nextDelay_(firstDelay) {}
    /// Seconds until passwords are checked again; 0 when they are now.
    double Wait(double now) const { return lockedUntil_ > now ? lockedUntil_ - now : 0; }
    /// Records a wrong password; true when it starts a throttle.
    bool Wrong(double now);
    /// Wrong passwords in the last minute.
    int recent(double now);

private:
    static constexpr double kMaxDelay = 600;
    double rate_, burst_, tokens_;
    double last_ = 0;
    double firstDelay_, nextDelay_;
    double lockedUntil_ = 0;
    double lastWrong_ = -1e9;
    std::deque<double> minute_;
};

}  // namespace hd::server
