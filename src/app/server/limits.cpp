/*
 * Decides when a client has to wait, from times the caller passes in as seconds. Two of the
 * classes refill a token count from the time since their last call; the other keeps the times of
 * failures. Old entries are dropped during calls, so no timer is needed.
 */
#include "app/server/limits.h"

#include <algorithm>
#include <iterator>

namespace hd::server {

bool TokenBucket::Take(double now) {
    // At rate 2 and burst 5, an empty bucket holds 3 tokens after 1.5 s and never more than 5.
    tokens_ = std::min(burst_, tokens_ + (now - last_) * rate_);
    last_ = now;
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
}

void FailureWindow::Expire(std::deque<double>& times, double now) const {
    while (!times.empty() && now - times.front() >= window_) times.pop_front();
}

bool FailureWindow::Blocked(uint32_t address, double now) {
    auto it = failures_.find(address);
    if (it == failures_.end()) return false;
    Expire(it->second, now);
    if (it->second.empty()) {
        failures_.erase(it);
        return false;
    }
    return int(it->second.size()) >= limit_;
}

void FailureWindow::Record(uint32_t address, double now) {
    auto& times = failures_[address];
    Expire(times, now);
    times.push_back(now);
    // Keep at most the limit; older entries add nothing to the decision.
    while (int(times.size()) > limit_) times.pop_front();
}

void FailureWindow::Sweep(double now) {
    for (auto it = failures_.begin(); it != failures_.end();) {
        Expire(it->second, now);
        it = it->second.empty() ? failures_.erase(it) : std::next(it);
    }
}

bool GuessThrottle::Wrong(double now) {
    tokens_ = std::min(burst_, tokens_ + (now - last_) * rate_);
    last_ = now;
    // Counting from the lock's end keeps a long lock from passing as the quiet minute.
    if (now - std::max(lastWrong_, lockedUntil_) >= 60) nextDelay_ = firstDelay_;  // a quiet minute forgives
    lastWrong_ = now;
    minute_.push_back(now);
    while (minute_.size() > size_t(burst_) * 2) minute_.pop_front();
    tokens_ -= 1;
    // With `perMinute` 5, four quick wrong passwords leave 1 token and pass; the fifth leaves 0
    // and locks.
    if (tokens_ >= 1) return false;
    lockedUntil_ = now + nextDelay_;
    nextDelay_ = std::min(kMaxDelay, nextDelay_ * 2);
    return true;
}

int GuessThrottle::recent(double now) {
    while (!minute_.empty() && now - minute_.front() >= 60) minute_.pop_front();
    return int(minute_.size());
}

}  // namespace hd::server
