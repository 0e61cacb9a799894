/*
 * Checks the engine's clock in headless runs, where a frame advances time by the target frame
 * length instead of by the real clock. Frame time feeds fixed steps of 0.02 s, which a small
 * component counts.
 */
#include "platform/core/engine.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

struct FixedCounter : Component {
    int fixed = 0;
    float fixedDelta = 0;
    void FixedUpdate() override {
        ++fixed;
        // Inside a fixed update deltaTime reads as the step length, not the frame length.
        fixedDelta = engine().time().deltaTime;
    }
};

TEST(VirtualTime, EachHeadlessFrameAdvancesOneTargetFrame) {
    struct Case {
        int target;
        double expectedDelta;
    };
    // A target of -1 falls back to 60 frames per second.
    for (Case c : {Case{-1, 1.0 / 60}, Case{30, 1.0 / 30}, Case{60, 1.0 / 60}}) {
        Engine engine;
        engine.time().targetFrameRate = c.target;
        for (int i = 0; i < 30; ++i) engine.Frame();
        EXPECT_NEAR(engine.time().unscaledDeltaTime, c.expectedDelta, 1e-6) << c.target;
        EXPECT_NEAR(engine.time().unscaledTime, 30 * c.expectedDelta, 1e-6) << c.target;
        EXPECT_EQ(engine.time().frameCount, 30);
    }
}

TEST(VirtualTime, FixedStepsAccumulateAcrossFrames) {
    Engine engine;
    engine.time().targetFrameRate = 30;  // 1/30 s frames, 0.02 s steps
    auto& counter = engine.CreateObject().AddComponent<FixedCounter>();
    // Each frame is worth about 1.67 steps, so the remainder must carry over; dropping it would
    // give 30 steps instead of 50.
    for (int i = 0; i < 30; ++i) engine.Frame();
    // One second of frames gives 50 steps of 0.02 s.
    EXPECT_EQ(counter.fixed, 50);
    EXPECT_FLOAT_EQ(counter.fixedDelta, 0.02f);
    EXPECT_NEAR(engine.time().fixedTime, 1.0, 1e-6);
}

TEST(VirtualTime, TimeScaleScalesDeltaAndZeroPausesFixedSteps) {
    Engine engine;
    engine.time().targetFrameRate = 10;
    auto& counter = engine.CreateObject().AddComponent<FixedCounter>();
    engine.time().timeScale = 0.5f;
    engine.Frame();
    EXPECT_NEAR(engine.time().deltaTime, 0.05, 1e-6);
    EXPECT_NEAR(engine.time().unscaledDeltaTime, 0.1, 1e-6);
    // The half-speed frame may already have run steps, so only the change from here on counts.
    int before = counter.fixed;
    engine.time().timeScale = 0;
    for (int i = 0; i < 5; ++i) engine.Frame();
    EXPECT_EQ(counter.fixed, before);
    EXPECT_EQ(engine.time().deltaTime, 0);
}

TEST(VirtualTime, LongFrameIsCappedByMaximumDelta) {
    Engine engine;
    engine.time().targetFrameRate = 1;  // a 1 s frame
    auto& counter = engine.CreateObject().AddComponent<FixedCounter>();
    engine.Frame();
    EXPECT_LE(engine.time().deltaTime, engine.time().maximumDeltaTime + 1e-6f);
    // An uncapped 1 s frame would run 50 steps; 17 steps cover just 0.34 s.
    EXPECT_LE(counter.fixed, 17);
}

}  // namespace
}  // namespace hd
