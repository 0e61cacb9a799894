/*
 * Each kind of line gets a window that opens with its first line. Allow spends the budget and
 * counts the excess; Flush, on the same clock, reports that excess and forgets kinds whose window
 * ended.
 */
#include "platform/core/log_limiter.h"

namespace hd {

bool LogLimiter::Allow(std::string_view kind, double now) {
    auto it = kinds_.find(kind);
    if (it == kinds_.end()) it = kinds_.emplace(std::string(kind), Kind{now, 0, 0}).first;
    Kind& k = it->second;
    // Held lines block this restart, which would lose their count; the kind then stays refused
    // until Flush erases it.
    if (now - k.start >= window_ && k.held == 0) k = Kind{now, 0, 0};
    if (k.written < lines_ && now - k.start < window_) return ++k.written, true;
    ++k.held;
    return false;
}

void LogLimiter::Flush(double now, const std::function<void(const std::string&, uint64_t, double)>& report) {
    for (auto it = kinds_.begin(); it != kinds_.end();) {
        Kind& k = it->second;
        if (now - k.start < window_) {
            ++it;
        } else {
            if (k.held) report(it->first, k.held, window_);
            it = kinds_.erase(it);
        }
    }
}

}  // namespace hd
