#pragma once
// How much of a sound lies at a frequency or in a band, for tests that check what a clip or a
// mixed buffer carries without listening to it.
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace hd::test {

/// The power of `samples` at `frequency` Hz (a Goertzel filter over the whole run), reading
/// every `stride`-th sample from `first` (one channel of interleaved stereo). A sine of
/// amplitude A at that frequency gives about A² / 4.
inline double ToneEnergy(const std::vector<float>& samples, double rate, double frequency, size_t stride = 1,
                         size_t first = 0) {
    const double k = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
    double s1 = 0, s2 = 0;
    size_t n = 0;
    for (size_t i = first; i < samples.size(); i += stride, ++n) {
        const double s = samples[i] + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    if (n == 0) return 0;
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / (double(n) * double(n));
}

/// `ToneEnergy` summed over `from`..`to` Hz in steps of `step` Hz.
inline double BandEnergy(const std::vector<float>& samples, double rate, double from, double to, double step,
                         size_t stride = 1, size_t first = 0) {
    double sum = 0;
    for (double f = from; f <= to; f += step) sum += ToneEnergy(samples, rate, f, stride, first);
    return sum;
}

}  // namespace hd::test
