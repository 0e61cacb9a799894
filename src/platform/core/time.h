#pragma once
// Frame time, fixed step and time scale, and the clocks that drive them.
#include <cstdint>

namespace hd {

/// Time as the game sees it during the current frame. Read through Engine::time().
struct Time {
    float deltaTime = 0;          ///< scaled seconds since the last frame (the fixed step inside FixedUpdate)
    float unscaledDeltaTime = 0;  ///< real seconds since the last frame
    float fixedDeltaTime = 0.02f; ///< seconds per physics step
    float timeScale = 1;          ///< 0 pauses scaled time, scaled waits and fixed steps
    double time = 0;              ///< scaled seconds since start
    double unscaledTime = 0;      ///< unscaled seconds since start
    double fixedTime = 0;         ///< scaled seconds simulated by fixed steps
    int64_t frameCount = 0;       ///< frames begun since start
    int targetFrameRate = -1;     ///< frames per second to aim for; -1 for as fast as possible
    float maximumDeltaTime = 1.0f / 3.0f;  ///< longest scaled frame the fixed steps catch up on
    bool inFixedStep = false;
};

/// Source of real seconds. Headless runs use a virtual clock so every run is the same.
class Clock {
public:
    virtual ~Clock() = default;
    /// Seconds since some fixed start.
    virtual double Now() = 0;
    /// Called once per frame before Now(); a virtual clock advances here.
    virtual void BeginFrame(const Time& /*time*/) {}
    /// Waits (or pretends to) until the frame-rate target allows the next frame.
    virtual void Pace(const Time& /*time*/) {}
};

/// Wall clock; Pace sleeps to honour the target frame rate.
class RealClock final : public Clock {
public:
    RealClock();
    double Now() override;
    void Pace(const Time& time) override;

private:
    double start_;
    double lastFrameEnd_ = 0;
};

/// Advances exactly 1 / targetFrameRate per frame (1/60 s while no target is set).
class VirtualClock final : public Clock {
public:
    double Now() override { return now_; }
    void BeginFrame(const Time& time) override;
    /// Moves the clock by hand (tests).
    void Advance(double seconds) { now_ += seconds; }

private:
    double now_ = 0;
};

}  // namespace hd
