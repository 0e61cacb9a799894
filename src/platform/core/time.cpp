/*
 * Implements the two clocks: one reads the system's steady clock relative to its own construction,
 * the other moves by a computed step per frame.
 */
#include "platform/core/time.h"

#include <chrono>
#include <thread>

namespace hd {
namespace {
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

RealClock::RealClock() : start_(SteadySeconds()) {}

double RealClock::Now() { return SteadySeconds() - start_; }

void RealClock::Pace(const Time& time) {
    if (time.targetFrameRate > 0) {
        const double frame = 1.0 / time.targetFrameRate;
        // At 50 frames per second, a last end of 1.000 and a current time of 1.015 give a sleep of
        // 0.005 s.
        const double wait = lastFrameEnd_ + frame - Now();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    lastFrameEnd_ = Now();
}

void VirtualClock::BeginFrame(const Time& time) {
    now_ += time.targetFrameRate > 0 ? 1.0 / time.targetFrameRate : 1.0 / 60.0;
}

}  // namespace hd
