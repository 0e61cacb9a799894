/*
 * Feeds made-up key, mouse, pad, text and touch events into the input system and checks what game
 * code reads afterwards. Injected events gather until the next engine.Frame(), which turns them
 * into the state for that frame: held, just pressed, just released, moved. Tests therefore inject
 * first, run a frame and then read. Named buttons and axes are resolved through a small set of
 * bindings built here, so the shipped ones may change freely.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

// One axis has two keys per direction and a pad stick with a dead zone of 0.2, the other follows
// the mouse at half sensitivity. Rolling can be reached by key or pad, Attack by mouse button.
InputBindings TestBindings() {
    auto bindings = InputBindings::FromJson(nlohmann::ordered_json::parse(R"({
        "axes": {
            "MoveHorizontal": {"positive": ["d", "right"], "negative": ["a", "left"], "pad": "left x", "deadZone": 0.2},
            "MouseX": {"mouse": "x", "sensitivity": 0.5}
        },
        "buttons": {"Rolling": ["space", "pad a"], "Attack": ["mouse 0"]}
    })"), "test");
    return *bindings;
}

class InputFrames : public ::testing::Test {
protected:
    Engine engine_;
    // Refers into engine_, which must therefore be declared before it.
    Input& input_ = engine_.AddSystem<Input>(TestBindings());
};

TEST_F(InputFrames, KeyDownAndUpLastOneFrame) {
    input_.InjectKey(Key::Space, true);
    engine_.Frame();
    EXPECT_TRUE(input_.GetKey(Key::Space));
    EXPECT_TRUE(input_.GetKeyDown(Key::Space));
    EXPECT_TRUE(input_.GetButtonDown("Rolling"));
    // No new event arrives, so the button stays held while its "down" edge is gone after one
    // frame.
    engine_.Frame();
    EXPECT_TRUE(input_.GetButton("Rolling"));
    EXPECT_FALSE(input_.GetButtonDown("Rolling"));
    input_.InjectKey(Key::Space, false);
    engine_.Frame();
    EXPECT_FALSE(input_.GetButton("Rolling"));
    EXPECT_TRUE(input_.GetButtonUp("Rolling"));
    engine_.Frame();
    EXPECT_FALSE(input_.GetButtonUp("Rolling"));
}

TEST_F(InputFrames, TapWithinOneFrameIsSeenAsDownAndUp) {
    input_.InjectKey(Key::Mouse0, true);
    input_.InjectKey(Key::Mouse0, false);
    // Both events fall into one frame. The edges must be kept apart from the held state, which
    // already ends as released; otherwise a quick tap would vanish.
    engine_.Frame();
    EXPECT_TRUE(input_.GetButtonDown("Attack"));
    EXPECT_TRUE(input_.GetButtonUp("Attack"));
    EXPECT_FALSE(input_.GetButton("Attack"));
}

// Counts, in every fixed step, whether "Rolling" was pressed since the last step.
class StepReader : public Component {
public:
    // Not owned, and must be set before the first fixed step reads through it.
    Input* input = nullptr;
    int seen = 0;
    void FixedUpdate() override { seen += input->GetButtonDownThisStep("Rolling") ? 1 : 0; }
};

TEST(InputSteps, EveryPressReachesExactlyOneFixedStepAtAnyFrameRate) {
    struct Case {
        int fps;
        bool named;  // injected as a named button instead of a key
    };
    // At 30 fps a frame is longer than a 0.02 s step and may hold two. At 144 fps a step comes
    // only about every third frame, so a press often lands in a frame without one.
    for (const Case c : {Case{30, false}, Case{60, false}, Case{144, false}, Case{144, true}}) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps" << (c.named ? ", named button" : ", key"));
        Engine engine;
        Input& input = engine.AddSystem<Input>(TestBindings());
        engine.time().targetFrameRate = c.fps;
        auto& reader = engine.CreateObject("Reader").AddComponent<StepReader>();
        reader.input = &input;
        engine.Frame();
        int pressesWithoutStep = 0;
        for (int press = 0; press < 12; ++press) {
            // Down and up before one frame: the press lasts that frame only.
            if (c.named) {
                input.InjectButton("Rolling", true);
                input.InjectButton("Rolling", false);
            } else {
                input.InjectKey(Key::Space, true);
                input.InjectKey(Key::Space, false);
            }
            const int64_t before = engine.fixedStepCount();
            engine.Frame();
            pressesWithoutStep += engine.fixedStepCount() == before ? 1 : 0;
            // At 144 fps seven frames last about 2.43 steps, so successive presses fall at
            // different points between two steps.
            for (int i = 0; i < 6; ++i) engine.Frame();  // 7 frames a press: the phase against the step moves
        }
        // Fewer than 12 would mean that a press was lost in a frame without a step, more that two
        // steps saw the same press.
        EXPECT_EQ(reader.seen, 12);
        // There are 50 steps a second, so above 50 fps some frames have none. This proves that the
        // run really met the hard case.
        if (c.fps > 50) {
            EXPECT_GT(pressesWithoutStep, 0) << "some presses must land in frames without a step";
        }
    }
}

TEST_F(InputFrames, NamedButtonInjectionWorksWhateverTheBinding) {
    input_.InjectButton("Rolling", true);
    engine_.Frame();
    EXPECT_TRUE(input_.GetButtonDown("Rolling"));
    // The named button is pressed directly and not through its bound key, so the key itself still
    // reads as up.
    EXPECT_FALSE(input_.GetKey(Key::Space));
    engine_.Frame();
    EXPECT_TRUE(input_.GetButton("Rolling"));
    input_.InjectButton("Rolling", false);
    engine_.Frame();
    EXPECT_TRUE(input_.GetButtonUp("Rolling"));
    EXPECT_FALSE(input_.GetButton("Rolling"));
}

TEST_F(InputFrames, AxisCombinesKeysAndPad) {
    struct Case {
        const char* what;
        std::vector<Key> keys;
        float pad;
        float expected;
    };
    // The pad value is rescaled from the edge of the dead zone: 0.6 gives (0.6 - 0.2) / (1 - 0.2)
    // = 0.5. In the last row the pad comes to -0.5, which is weaker than the key's 1, so the key
    // wins and the two are not added.
    const Case cases[] = {
        {"nothing", {}, 0, 0},
        {"positive key", {Key::D}, 0, 1},
        {"second positive key", {Key::RightArrow}, 0, 1},
        {"negative key", {Key::A}, 0, -1},
        {"both directions cancel", {Key::A, Key::D}, 0, 0},
        {"pad inside dead zone", {}, 0.15f, 0},
        {"pad past dead zone rescaled", {}, 0.6f, 0.5f},
        {"pad full left", {}, -1, -1},
        {"stronger of key and pad", {Key::D}, -0.6f, 1},
    };
    for (const Case& c : cases) {
        for (Key k : c.keys) input_.InjectKey(k, true);
        input_.InjectPadAxis(PadAxis::LeftX, c.pad);
        engine_.Frame();
        EXPECT_NEAR(input_.GetAxis("MoveHorizontal"), c.expected, 1e-5f) << c.what;
        // Keys stay down until released, so they must be let go before the next row. The pad needs
        // no reset, as each row sets its value anew.
        for (Key k : c.keys) input_.InjectKey(k, false);
        engine_.Frame();
    }
    EXPECT_EQ(input_.GetAxis("NoSuchAxis"), 0);
}

TEST_F(InputFrames, MouseAxisReadsScaledMovementOfThisFrameOnly) {
    input_.InjectMouseMove({100, 100});
    engine_.Frame();
    EXPECT_EQ(input_.GetAxis("MouseX"), 0) << "the first reading places the pointer only";
    input_.InjectMouseMove({110, 100});
    input_.InjectMouseMove({120, 90});
    engine_.Frame();
    // The two moves add up: from (100, 100) to (120, 90) is (20, -10), and 20 times the
    // sensitivity of 0.5 gives the 10 read from the axis.
    EXPECT_EQ(input_.mouseDelta(), Vec2(20, -10));
    EXPECT_FLOAT_EQ(input_.GetAxis("MouseX"), 10);
    engine_.Frame();
    EXPECT_EQ(input_.GetAxis("MouseX"), 0);
    EXPECT_EQ(input_.mousePosition(), Vec2(120, 90));
}

TEST_F(InputFrames, HeldAxisOverridesDevicesUntilReleased) {
    input_.InjectKey(Key::A, true);
    input_.HoldAxis("MoveHorizontal", 0.25f);
    engine_.Frame();
    EXPECT_FLOAT_EQ(input_.GetAxis("MoveHorizontal"), 0.25f);
    input_.HoldAxis("MoveHorizontal", std::nullopt);
    // No frame runs in between: releasing the axis takes effect at once, and the A key, held all
    // along, shows through again.
    EXPECT_FLOAT_EQ(input_.GetAxis("MoveHorizontal"), -1);
}

TEST_F(InputFrames, TypedTextLastsOneFrame) {
    input_.InjectText("ab");
    // Text is passed on as UTF-8, so this one character is two bytes, appended to what was typed
    // earlier in the frame.
    input_.InjectText("\xc3\xa9");  // é
    engine_.Frame();
    EXPECT_EQ(input_.inputString(), "ab\xc3\xa9");
    engine_.Frame();
    EXPECT_EQ(input_.inputString(), "");
}

TEST_F(InputFrames, TouchesGoThroughTheirPhases) {
    input_.InjectTouch(7, TouchPhase::Began, {10, 10});
    // Moves before the touch was ever reported. The frame still shows it as Began, so that no
    // reader misses the start, but at the newest position.
    input_.InjectTouch(7, TouchPhase::Moved, {14, 13});
    engine_.Frame();
    ASSERT_EQ(input_.touchCount(), 1);
    EXPECT_EQ(input_.touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(input_.touches()[0].position, Vec2(14, 13));

    engine_.Frame();
    EXPECT_EQ(input_.touches()[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(input_.touches()[0].deltaPosition, Vec2(0));

    input_.InjectTouch(7, TouchPhase::Moved, {20, 13});
    input_.InjectTouch(8, TouchPhase::Began, {50, 50});
    engine_.Frame();
    ASSERT_EQ(input_.touchCount(), 2);
    EXPECT_EQ(input_.touches()[0].phase, TouchPhase::Moved);
    // Measured from the position in the previous frame: (20, 13) minus (14, 13).
    EXPECT_EQ(input_.touches()[0].deltaPosition, Vec2(6, 0));

    input_.InjectTouch(7, TouchPhase::Ended, {20, 13});
    engine_.Frame();
    // An ended touch stays in the list for this one frame so that its end can be seen. It is
    // removed in the next, and finger 8 moves up to index 0, so touches must be followed by
    // fingerId and not by index.
    EXPECT_EQ(input_.touches()[0].phase, TouchPhase::Ended);
    engine_.Frame();
    ASSERT_EQ(input_.touchCount(), 1);
    EXPECT_EQ(input_.touches()[0].fingerId, 8);
}

}  // namespace
}  // namespace hd
