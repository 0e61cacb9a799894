/*
 * Tests how touch widgets, mouse drags and bound keys meet in `JoystickManager`, the static table
 * that game code reads its controls from. Widgets write a direction or a press into their named
 * record, and a reading falls back to the `Input` set with `UsePlatformInput` when the widget
 * gives nothing. Injected keys and touches are followed by a frame before their effect is checked.
 * Because the table outlives each engine, the fixture resets it before and after every test and
 * detaches its platform input.
 */
#include "ui/controls/controls.h"

#include "platform/render/renderer.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

// "Jump" is bound here but has no record in the table, which lets a test show that such names go
// straight to the platform. "RotateCam" has both a button here and a record.
InputBindings DesktopBindings() {
    return *InputBindings::FromJson(nlohmann::ordered_json::parse(R"({
        "axes": {
            "MoveHorizontal": {"positive": ["d"], "negative": ["a"]},
            "MoveVertical": {"positive": ["w"], "negative": ["s"]}
        },
        "buttons": {"Use": ["e"], "Attack": ["mouse 0"], "Jump": ["j"], "RotateCam": ["mouse 1"]}
    })"), "test");
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        JoystickManager::ResetAxis();
        JoystickManager::UsePlatformInput(&input_);
    }
    void TearDown() override {
        JoystickManager::UsePlatformInput(nullptr);
        JoystickManager::ResetAxis();
    }
    template <typename T>
    T& Widget() {
        return engine_.CreateObject("widget").AddComponent<T>();
    }

    Engine engine_;
    // Declared after `engine_` because members are constructed in order and the engine has to
    // exist before it can take the system.
    Input& input_ = engine_.AddSystem<Input>(DesktopBindings());
};

TEST_F(Controls, TableHoldsTheElevenRecordsInOrderAtRest) {
    const char* names[] = {"Move",         "Attack",    "Rolling",    "Use",       "Inventory", "Cancel",
                           "SwitchWeapon", "RotateCam", "CameraMove", "QuickSlot", "Map"};
    const auto& records = JoystickManager::keyInput();
    ASSERT_EQ(records.size(), std::size(names));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].axis, names[i]);
        // Only the first record, "Move", has this flag set.
        EXPECT_EQ(records[i].equivalentInputManager, i == 0) << names[i];
        EXPECT_EQ(records[i].direction, Vec2(0));
        EXPECT_FALSE(records[i].press);
    }
}

TEST_F(Controls, TappedOnClickButtonIsSeenOnceThenPlatformAnswers) {
    auto& use = Widget<ButtonArea>();
    use.axis = "Use";
    use.typeButton = ButtonArea::TypeButton::onClick;
    engine_.Frame();

    // A button of this type reports a completed tap, so touching it without lifting the finger
    // must not read as a press.
    use.PointerDown();  // not a completed tap yet
    EXPECT_FALSE(JoystickManager::GetPress("Use"));
    use.PointerClick();
    // The first `GetPressDown` uses the tap up, so the same question asked again in the same frame
    // is left to the platform, where E is not down.
    EXPECT_TRUE(JoystickManager::GetPressDown("Use"));
    EXPECT_FALSE(JoystickManager::GetPressDown("Use")) << "the platform's E key is up";

    input_.InjectKey(Key::E, true);
    engine_.Frame();
    EXPECT_TRUE(JoystickManager::GetPressDown("Use")) << "falls back to the platform button";
}

// `typeButton` is left alone, so the default has to react to taps. No `GetPressDown` uses the tap
// up either, so the end of the frame alone must clear it.
TEST_F(Controls, TapPulseEndsWithItsFrame) {
    auto& use = Widget<ButtonArea>();
    use.axis = "Use";
    engine_.Frame();
    use.PointerClick();
    EXPECT_TRUE(JoystickManager::GetPress("Use"));
    engine_.Frame();
    EXPECT_FALSE(JoystickManager::GetPress("Use"));
}

TEST_F(Controls, HeldPressButtonStaysPressedUntilRelease) {
    auto& attack = Widget<ButtonArea>();
    attack.axis = "Attack";
    attack.typeButton = ButtonArea::TypeButton::press;
    engine_.Frame();
    attack.PointerDown();
    for (int frame = 0; frame < 3; ++frame) {
        // No pointer event arrives during these frames; the press has to last by itself until
        // `PointerUp`.
        engine_.Frame();
        EXPECT_TRUE(JoystickManager::GetPress("Attack")) << frame;
    }
    attack.PointerUp();
    engine_.Frame();
    EXPECT_FALSE(JoystickManager::GetPress("Attack"));
}

TEST_F(Controls, DisabledButtonReleasesItsControl) {
    auto& attack = Widget<ButtonArea>();
    attack.axis = "Attack";
    attack.typeButton = ButtonArea::TypeButton::press;
    engine_.Frame();
    attack.PointerDown();
    // There is no `PointerUp` and no frame before the check: switching the object off must release
    // the control at once, or the attack would stay held by a button nobody can lift a finger
    // from.
    attack.gameObject().SetActive(false);
    EXPECT_FALSE(JoystickManager::GetPress("Attack"));
}

TEST_F(Controls, StickReportsUnitDirectionAndKnobStopsAtItsTravel) {
    struct Case {
        Vec2 drag;
        Vec2 direction;
        Vec2 knob;
    };
    const Vec2 base{200, 150};
    // The knob follows the finger up to 100 from the base: a drag of 30 leaves it at 30, one of
    // 300 stops it at 100, and both give the same unit direction. A drag of zero must give a zero
    // direction, although a zero vector cannot be normalized.
    const Case cases[] = {
        {{30, 0}, {1, 0}, base + Vec2(30, 0)},
        {{300, 0}, {1, 0}, base + Vec2(100, 0)},
        {{0, -40}, {0, -1}, base + Vec2(0, -40)},
        {{0, 0}, {0, 0}, base},
    };
    for (const Case& c : cases) {
        auto& stick = Widget<JoystickArea>();
        // A rest position away from the touch point, so that the return on release can be seen.
        stick.Pad.position = {50, 50};
        engine_.Frame();
        stick.Down(base);
        stick.Drag(base + c.drag);
        engine_.Frame();
        EXPECT_NEAR(glm::distance(stick.direction, c.direction), 0, 1e-5f);
        EXPECT_NEAR(glm::distance(stick.JoystickClick.position, c.knob), 0, 1e-4f);
        EXPECT_EQ(JoystickManager::GetAxis("Move"), c.direction);
        stick.Up();
        EXPECT_EQ(stick.Pad.position, Vec2(50, 50));
        // Each case makes its own stick, and an old one left alive could write to the same "Move"
        // record.
        engine_.Destroy(stick.gameObject());
        engine_.Frame();
    }
}

TEST_F(Controls, StickTravelScalesWithTheScreen) {
    auto& stick = Widget<JoystickArea>();
    stick.screenScale = 2;
    engine_.Frame();
    stick.Down({0, 0});
    // The travel of 100 is doubled by the scale, so a drag of 500 stops at 200. No frame runs
    // before the check, because `Drag` itself moves the knob.
    stick.Drag({500, 0});
    EXPECT_EQ(stick.JoystickClick.position, Vec2(200, 0));
}

TEST_F(Controls, HiddenStickShowsOnlyWhileTouched) {
    auto& stick = Widget<JoystickArea>();
    stick.hide = true;
    // Hiding takes effect in the first frame, while `Down` and `Up` switch the visibility
    // directly.
    engine_.Frame();
    EXPECT_FALSE(stick.Pad.visible);
    stick.Down({10, 10});
    EXPECT_TRUE(stick.Pad.visible);
    stick.Up();
    EXPECT_FALSE(stick.Pad.visible);
}

TEST_F(Controls, MoveFallsBackToPlatformAxesWhileStickRests) {
    Widget<JoystickArea>();
    input_.InjectKey(Key::D, true);
    input_.InjectKey(Key::W, true);
    engine_.Frame();
    // The two axes are combined as they are: a keyboard diagonal is (1, 1), not a unit vector.
    EXPECT_EQ(JoystickManager::GetAxis("Move"), Vec2(1, 1)) << "keyboard";
    // A bot holds the named axes whatever keys they are bound to.
    input_.HoldAxis("MoveHorizontal", -0.5f);
    input_.HoldAxis("MoveVertical", 0.25f);
    EXPECT_EQ(JoystickManager::GetAxis("Move"), Vec2(-0.5f, 0.25f)) << "held axes";
    // Writes the record directly, as a touched stick would, while the held axes are still in
    // force.
    JoystickManager::SetAxis("Move", Vec2(0, -1), true);
    EXPECT_EQ(JoystickManager::GetAxis("Move"), Vec2(0, -1)) << "a touched stick wins";
}

TEST_F(Controls, SwipeNeedsTenPixelsInAFrame) {
    struct Case {
        Vec2 move;
        Vec2 direction;
    };
    // The limit is on the length of the move and includes ten itself: (6, 8) is exactly 10 long
    // and gives (0.6, 0.8), while (5, 0) falls short and gives nothing.
    const Case cases[] = {{{5, 0}, {0, 0}}, {{20, 0}, {1, 0}}, {{0, -12}, {0, -1}}, {{6, 8}, {0.6f, 0.8f}}};
    auto& swipe = Widget<DragArea>();
    engine_.Frame();
    for (const Case& c : cases) {
        swipe.Down({100, 100});
        swipe.Drag(Vec2(100, 100) + c.move);
        engine_.Frame();
        EXPECT_NEAR(glm::distance(JoystickManager::GetAxis("RotateCam"), c.direction), 0, 1e-5f);
        // "RotateCam" is also a platform button, so a press can come from either source; the
        // comparison allows for both.
        EXPECT_EQ(JoystickManager::GetPress("RotateCam"), c.direction != Vec2(0) || input_.GetButton("RotateCam"));
        swipe.Up();
        // Checked without a frame in between, so `Up` has to clear the direction itself.
        EXPECT_EQ(JoystickManager::GetAxis("RotateCam"), Vec2(0));
    }
}

TEST_F(Controls, RightMouseDragWritesRotateCam) {
    GameObject& object = engine_.CreateObject("inventory camera drag");
    object.AddComponent<DragArea>();
    object.AddComponent<MouseDrag>();
    input_.InjectMouseMove({300, 300});
    // Settles the pointer at the starting point before the button goes down, so that the jump to
    // it is not taken for part of the drag.
    engine_.Frame();
    input_.InjectKey(Key::Mouse1, true);
    engine_.Frame();
    // 20 pixels to the left, past the swipe limit, gives (-1, 0).
    input_.InjectMouseMove({280, 300});
    engine_.Frame();
    engine_.Frame();  // the drag's direction stays until the next move or release
    EXPECT_EQ(JoystickManager::GetAxis("RotateCam"), Vec2(-1, 0));
    input_.InjectKey(Key::Mouse1, false);
    engine_.Frame();
    engine_.Frame();
    EXPECT_EQ(JoystickManager::GetAxis("RotateCam"), Vec2(0));
}

TEST_F(Controls, NamesOutsideTheTableGoToThePlatform) {
    input_.InjectKey(Key::J, true);
    engine_.Frame();
    JoystickManager::SetAxis("Jump", Vec2(1, 0), true);  // no record: ignored
    EXPECT_EQ(JoystickManager::GetAxis("Jump"), Vec2(0));
    EXPECT_TRUE(JoystickManager::GetPress("Jump"));
    EXPECT_TRUE(JoystickManager::GetPressDown("Jump"));
    EXPECT_FALSE(JoystickManager::GetPressUp("Jump"));
    // With no record and no platform input there is nothing left to answer, even though J is still
    // down.
    JoystickManager::UsePlatformInput(nullptr);
    EXPECT_FALSE(JoystickManager::GetPress("Jump"));
}

/// Reads a control once per frame the way game code does, during the frame.
struct PressReader : Component {
    std::string axis;
    // One entry for each frame the reader has run, so a whole sequence can be compared and a press
    // in the wrong frame shows up.
    std::vector<bool> downs;
    void Update() override { downs.push_back(JoystickManager::GetPressDown(axis)); }
};

// A small touch screen: the stick zone covers the lower left 400 by 400 and the swipe zone the
// right half. "Use" sits inside the swipe zone and "Attack" inside the stick zone, so both buttons
// compete with an area for the same touch.
class TouchHud : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        GameObject& hud = engine_.CreateObject("hud");
        stick_ = &hud.AddComponent<JoystickArea>();
        stick_->Pad.position = {150, 150};
        use_ = &hud.AddComponent<ButtonArea>();
        use_->axis = "Use";
        attack_ = &hud.AddComponent<ButtonArea>();
        attack_->axis = "Attack";
        attack_->typeButton = ButtonArea::TypeButton::press;
        swipe_ = &hud.AddComponent<DragArea>();
        touch_ = &hud.AddComponent<TouchControls>();
        touch_->AddStick(*stick_, {{0, 0}, {400, 400}});
        touch_->AddButton(*use_, {700, 100}, 40, "E");
        touch_->AddButton(*attack_, {350, 100}, 40, "Hit");  // inside the stick zone: the button wins
        touch_->AddDrag(*swipe_, {{400, 0}, {800, 600}});
        // Lets the widgets start before a test sends the first touch.
        engine_.Frame();
    }
    JoystickArea* stick_ = nullptr;
    ButtonArea* use_ = nullptr;
    ButtonArea* attack_ = nullptr;
    DragArea* swipe_ = nullptr;
    TouchControls* touch_ = nullptr;
};

TEST_F(TouchHud, FingerOnTheStickZoneSteersMove) {
    input_.InjectTouch(1, TouchPhase::Began, {100, 100});
    engine_.Frame();
    EXPECT_EQ(stick_->Pad.position, Vec2(100, 100)) << "the base jumps under the finger";
    input_.InjectTouch(1, TouchPhase::Moved, {100, 160});
    engine_.Frame();
    // No touch event arrives in this second frame, so a finger that rests must go on steering.
    engine_.Frame();
    EXPECT_EQ(JoystickManager::GetAxis("Move"), Vec2(0, 1));
    input_.InjectTouch(1, TouchPhase::Ended, {100, 160});
    engine_.Frame();
    engine_.Frame();
    EXPECT_EQ(stick_->Pad.position, Vec2(150, 150));
    EXPECT_EQ(JoystickManager::GetAxis("Move"), Vec2(0, 0));
}

TEST_F(TouchHud, TapOnAButtonIsOnePressAndAButtonOverTheStickWins) {
    PressReader& reader = engine_.CreateObject("player").AddComponent<PressReader>();
    reader.axis = "Use";
    engine_.Frame();
    // 5 off the centre on both axes, well within the button's 40.
    input_.InjectTouch(2, TouchPhase::Began, {705, 95});
    input_.InjectTouch(3, TouchPhase::Began, {350, 100});
    engine_.Frame();
    EXPECT_TRUE(JoystickManager::GetPress("Attack"));
    EXPECT_EQ(stick_->Pad.position, Vec2(150, 150)) << "the stick was not grabbed";
    input_.InjectTouch(2, TouchPhase::Ended, {705, 95});
    engine_.Frame();
    engine_.Frame();
    // A tap counts when the finger lifts, and only for the frame it lifted in.
    EXPECT_EQ(reader.downs, (std::vector<bool>{false, false, true, false}));
    EXPECT_TRUE(JoystickManager::GetPress("Attack")) << "still held";
    // A canceled touch has to release a held button just as a lifted one does.
    input_.InjectTouch(3, TouchPhase::Canceled, {350, 100});
    engine_.Frame();
    EXPECT_FALSE(JoystickManager::GetPress("Attack"));
}

TEST_F(TouchHud, TapThatSlidesOffTheButtonDoesNotCount) {
    PressReader& reader = engine_.CreateObject("player").AddComponent<PressReader>();
    reader.axis = "Use";
    engine_.Frame();
    input_.InjectTouch(4, TouchPhase::Began, {700, 100});
    engine_.Frame();
    // The finger lifts 200 above the button's centre, far beyond its 40, so none of the three
    // frames may report a press.
    input_.InjectTouch(4, TouchPhase::Ended, {700, 300});
    engine_.Frame();
    EXPECT_EQ(reader.downs, (std::vector<bool>{false, false, false}));
}

TEST_F(TouchHud, MouseCanPlayAFinger) {
    // The left button now acts as a finger: pressed at (500, 300) it lands in the swipe zone, and
    // a move of 30 to the right turns into (1, 0).
    touch_->mouseAsTouch = true;
    input_.InjectMouseMove({500, 300});
    engine_.Frame();
    input_.InjectKey(Key::Mouse0, true);
    engine_.Frame();
    input_.InjectMouseMove({530, 300});
    engine_.Frame();
    engine_.Frame();
    EXPECT_EQ(JoystickManager::GetAxis("RotateCam"), Vec2(1, 0));
    input_.InjectKey(Key::Mouse0, false);
    engine_.Frame();
    engine_.Frame();
    EXPECT_EQ(JoystickManager::GetAxis("RotateCam"), Vec2(0, 0));
}

TEST_F(Controls, DefaultTouchLayoutReachesEveryButtonAndTheStick) {
    GameObject& hud = CreateTouchControls(engine_, {1280, 720});
    const TouchControls* touch = hud.GetComponent<TouchControls>();
    PressReader& reader = engine_.CreateObject("player").AddComponent<PressReader>();
    engine_.Frame();
    // Each button gets a new finger number, so no touch can be mistaken for the one before it.
    int finger = 10;
    for (const char* axis : {"Rolling", "Use", "SwitchWeapon", "QuickSlot", "Inventory", "Map", "Cancel"}) {
        // `ButtonPlace` gives the centre and the radius, and is empty for an axis that has no
        // button.
        const auto place = touch->ButtonPlace(axis);
        ASSERT_TRUE(place) << axis;
        EXPECT_GE(place->first.x - place->second, 0) << axis << " on screen";
        EXPECT_LE(place->first.x + place->second, 1280) << axis << " on screen";
        EXPECT_LE(place->first.y + place->second, 720) << axis << " on screen";
        reader.axis = axis;
        // Drops the readings of the previous button, so the three entries are touch, lift and the
        // frame after.
        reader.downs.clear();
        input_.InjectTouch(finger, TouchPhase::Began, place->first);
        engine_.Frame();
        input_.InjectTouch(finger, TouchPhase::Ended, place->first);
        engine_.Frame();
        engine_.Frame();
        EXPECT_EQ(reader.downs, (std::vector<bool>{false, true, false})) << axis;
        ++finger;
    }
    // Tested apart from the loop because it is held rather than tapped, and together with a second
    // finger on the stick to show that the two work at the same time.
    const auto attack = touch->ButtonPlace("Attack");
    ASSERT_TRUE(attack);
    input_.InjectTouch(1, TouchPhase::Began, attack->first);
    input_.InjectTouch(2, TouchPhase::Began, {200, 200});
    engine_.Frame();
    input_.InjectTouch(2, TouchPhase::Moved, {200, 300});
    engine_.Frame();
    engine_.Frame();
    EXPECT_TRUE(JoystickManager::GetPress("Attack"));
    EXPECT_EQ(JoystickManager::GetAxis("Move"), Vec2(0, 1));
}

TEST_F(Controls, DesktopLayoutTurnsTheCameraByRightDrag) {
    CreateDesktopControls(engine_);
    input_.InjectMouseMove({300, 300});
    engine_.Frame();
    input_.InjectKey(Key::Mouse1, true);
    engine_.Frame();
    // 40 upward gives (0, 1), since y grows toward the top, and one frame is enough for the drag
    // to reach the record.
    input_.InjectMouseMove({300, 340});
    engine_.Frame();
    EXPECT_EQ(JoystickManager::GetAxis("RotateCam"), Vec2(0, 1));
}

TEST(TouchHudDrawing, DrawsOverTheSceneHeadless) {
    Engine engine;
    auto renderer = Renderer::Create(engine, {.headless = true});
    ASSERT_TRUE(renderer) << renderer.error();
    engine.Frame();
    // The count without a HUD is the baseline: drawing the controls must raise it, and hiding them
    // must bring it back to exactly this number.
    const int bare = (*renderer)->stats().drawCalls;
    GameObject& hud = engine.CreateObject("hud");
    JoystickArea& stick = hud.AddComponent<JoystickArea>();
    ButtonArea& button = hud.AddComponent<ButtonArea>();
    TouchControls& touch = hud.AddComponent<TouchControls>();
    touch.AddStick(stick, {{0, 0}, {100, 100}});
    touch.AddButton(button, {200, 50}, 30, "Use");
    engine.Frame();
    EXPECT_GT((*renderer)->stats().drawCalls, bare);
    hud.SetActive(false);
    engine.Frame();
    EXPECT_EQ((*renderer)->stats().drawCalls, bare);
}

TEST(ControlsPlatform, DestroyedPlatformInputReadsAsNothing) {
    {
        // The inner scope destroys the engine and its input while `JoystickManager` is still
        // attached to them. Later readings have to come back empty instead of following the old
        // pointer, although E was down when the input went away.
        Engine engine;
        Input& input = engine.AddSystem<Input>(DesktopBindings());
        input.InjectKey(Key::E, true);
        engine.Frame();
        JoystickManager::UsePlatformInput(&input);
        EXPECT_TRUE(JoystickManager::GetPress("Use"));
    }
    EXPECT_FALSE(JoystickManager::GetPress("Use"));
    EXPECT_EQ(JoystickManager::GetAxis("Move"), Vec2(0));
    JoystickManager::UsePlatformInput(nullptr);
}

TEST_F(Controls, ResetClearsEveryRecord) {
    // One record is given a direction and another only a press, through the two forms of
    // `SetAxis`, so the reset has to clear both kinds of state.
    JoystickManager::SetAxis("Move", Vec2(0, 1), true);
    JoystickManager::SetAxis("Map", true);
    JoystickManager::ResetAxis();
    for (const KeyInput& record : JoystickManager::keyInput()) {
        EXPECT_EQ(record.direction, Vec2(0)) << record.axis;
        EXPECT_FALSE(record.press) << record.axis;
    }
}

}  // namespace
}  // namespace hd
