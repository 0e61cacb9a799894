#include "app/server/limits.h"

#include <algorithm>
#include <iterator>

namespace hd::server {

bool TokenBucket::Take(double now) {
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

}  // namespace hd::server
