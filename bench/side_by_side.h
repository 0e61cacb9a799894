#pragma once
// Helpers of the ratio programs that time the game's path and its anchor alternately.
#include <algorithm>
#include <chrono>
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

}  // namespace hd::bench
