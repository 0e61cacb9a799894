/*
 * Runs the intro slides frame by frame and counts how often they hand over to what comes next. The
 * fixture replaces the moveOn callback with a counter, and the tests drive time through Run and
 * the skip through an injected key. Whether the story ends by itself, by a held key or for want of
 * slides, moveOn must be called exactly once.
 */
#include "platform/input/input.h"
#include "platform/ui/ui_system.h"
#include "ui/intro/store.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

struct Intro : ::testing::Test {
    Engine engine;
    Input* input = nullptr;
    Store* store = nullptr;
    int movedOn = 0;
    void SetUp() override {
        input = &engine.AddSystem<Input>();
        ui::UiSystem::Of(engine);
        GameObject& o = engine.CreateObject("Store");
        store = &o.AddComponent<Store>();
        store->moveOn = [this] { ++movedOn; };
    }
    void Run(float seconds) {
        // Counts in frames of 1/60 s, rounded: 4.1 s is 246 frames.
        for (int i = 0; i < int(seconds * 60 + 0.5f); ++i) engine.Frame();
    }
};

TEST_F(Intro, EightSlidesInOrderThenMovesOnOnce) {
    ASSERT_EQ(store->storeMods.size(), 8u);
    engine.Frame();
    EXPECT_EQ(store->slide(), 0);
    // A slide lasts four seconds, so 4.1 s is just into the second; the 28 s that follow pass the
    // end of the eighth.
    Run(4.1f);
    EXPECT_EQ(store->slide(), 1);
    Run(4 * 7);
    EXPECT_EQ(movedOn, 1);
    store->Finish();  // a late skip after the last slide
    Run(1);
    EXPECT_EQ(movedOn, 1);
}

TEST_F(Intro, HoldingUseForThreeSecondsSkipsAndTheStoryStops) {
    engine.Frame();
    input->InjectKey(Key::PadA, true);
    Run(2.9f);
    EXPECT_EQ(movedOn, 0);
    input->InjectKey(Key::PadA, false);  // letting go starts over
    Run(0.2f);
    input->InjectKey(Key::PadA, true);
    // 2.9 s and 2.5 s would together exceed three seconds, so nothing may happen unless the
    // earlier hold was wrongly kept. The next 0.6 s bring this hold to 3.1 s.
    Run(2.5f);
    EXPECT_EQ(movedOn, 0);
    Run(0.6f);
    EXPECT_EQ(movedOn, 1);
    const int slide = store->slide();
    Run(30);  // the slides do not go on and end the story again
    EXPECT_EQ(store->slide(), slide);
    EXPECT_EQ(movedOn, 1);
}

TEST_F(Intro, NoSlidesMovesOnAtOnce) {
    Engine other;
    other.AddSystem<Input>();
    int moved = 0;
    GameObject& o = other.CreateObject("Store");
    Store& empty = o.AddComponent<Store>();
    // The slides are there as soon as the component is added, so they are removed before the first
    // frame.
    empty.storeMods.clear();
    empty.moveOn = [&] { ++moved; };
    other.Frame();
    other.Frame();
    EXPECT_EQ(moved, 1);
}

}  // namespace
}  // namespace hd
