#pragma once
// Counters that keep one connection or one address from taking more than its share.
#include <cstdint>
#include <deque>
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

}  // namespace hd::server
