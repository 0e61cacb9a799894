#pragma once
// Holds back repeated log lines that outside input can cause (a peer's calls, a client's bad
// requests), so a flood cannot fill the log.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace hd {

/// Keeps repeated log lines of one kind to `lines` per `window` seconds; the lines held
/// back are counted and reported once the window ends.
class LogLimiter {
public:
    explicit LogLimiter(int lines, double window = 10) : lines_(lines), window_(window) {}
    /// True if a line of `kind` may be written now.
    bool Allow(std::string_view kind, double now);
    /// For each kind whose window ended with lines held back: report(kind, held, window).
    void Flush(double now, const std::function<void(const std::string&, uint64_t, double)>& report);

private:
    struct Kind {
        double start = 0;
        int written = 0;
        uint64_t held = 0;
    };
    int lines_;
    double window_;
    std::map<std::string, Kind, std::less<>> kinds_;
};

}  // namespace hd
