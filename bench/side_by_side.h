#pragma once
// Helpers of the ratio programs that time the game's path and its anchor alternately.
#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace hd::bench {

/// Wall time of one call, in microseconds.
template <typename F>
double Micros(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// The median of the pairwise ratios a[i] / b[i]: each pair ran back to back, under the same
/// machine load, so a busy moment shifts both sides of a pair instead of one side's median.
inline double MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0) ratios.push_back(a[i] / b[i]);
    return Median(std::move(ratios));
}

/// Times `game` and `anchor` once each, into their lists, the two taking turns to go first
/// (`round` odd: the anchor first). Each side runs once untimed just before its timing, so
/// neither pays for caches the block before it left cold.
template <typename G, typename A>
void TimeInTurn(int round, G&& game, A&& anchor, std::vector<double>& gameTimes, std::vector<double>& anchorTimes) {
    auto warmAndTime = [](auto& f, std::vector<double>& times) {
        f();
        times.push_back(Micros(f));
    };
    if (round % 2) warmAndTime(anchor, anchorTimes);
    warmAndTime(game, gameTimes);
    if (!(round % 2)) warmAndTime(anchor, anchorTimes);
}

}  // namespace hd::bench
