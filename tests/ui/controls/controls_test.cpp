#include "ui/controls/controls.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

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
    Input& input_ = engine_.AddSystem<Input>(DesktopBindings());
};

TEST_F(Controls, TableHoldsTheElevenRecordsInOrderAtRest) {
    const char* names[] = {"Move",         "Attack",    "Rolling",    "Use",       "Inventory", "Cancel",
                           "SwitchWeapon", "RotateCam", "CameraMove", "QuickSlot", "Map"};
    const auto& records = JoystickManager::keyInput();
    ASSERT_EQ(records.size(), std::size(names));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].axis, names[i]);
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

    use.PointerDown();  // not a completed tap yet
    EXPECT_FALSE(JoystickManager::GetPress("Use"));
    use.PointerClick();
    EXPECT_TRUE(JoystickManager::GetPressDown("Use"));
    EXPECT_FALSE(JoystickManager::GetPressDown("Use")) << "the platform's E key is up";

    input_.InjectKey(Key::E, true);
    engine_.Frame();
    EXPECT_TRUE(JoystickManager::GetPressDown("Use")) << "falls back to the platform button";
}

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
    const Case cases[] = {
        {{30, 0}, {1, 0}, base + Vec2(30, 0)},
        {{300, 0}, {1, 0}, base + Vec2(100, 0)},
        {{0, -40}, {0, -1}, base + Vec2(0, -40)},
        {{0, 0}, {0, 0}, base},
    };
    for (const Case& c : cases) {
        auto& stick = Widget<JoystickArea>();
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
        engine_.Destroy(stick.gameObject());
        engine_.Frame();
    }
}

TEST_F(Controls, StickTravelScalesWithTheScreen) {
    auto& stick = Widget<JoystickArea>();
    stick.screenScale = 2;
    engine_.Frame();
    stick.Down({0, 0});
    stick.Drag({500, 0});
    EXPECT_EQ(stick.JoystickClick.position, Vec2(200, 0));
}

TEST_F(Controls, HiddenStickShowsOnlyWhileTouched) {
    auto& stick = Widget<JoystickArea>();
    stick.hide = true;
    engine_.Frame();
    EXPECT_FALSE(stick.Pad.visible);
    stick.Down({10, 10});
    EXPECT_TRUE(stick.Pad.visible);
    stick.Up();
    EXPECT_FALSE(stick.Pad.visible);
}

TEST_F(Controls, MoveFallsBackToKeyboardAxesWhileStickRests) {
    Widget<JoystickArea>();
    input_.InjectKey(Key::D, true);
    input_.InjectKey(Key::W, true);
    engine_.Frame();
    EXPECT_EQ(JoystickManager::GetAxis("Move"), Vec2(1, 1));
}

TEST_F(Controls, SwipeNeedsTenPixelsInAFrame) {
    struct Case {
        Vec2 move;
        Vec2 direction;
    };
    const Case cases[] = {{{5, 0}, {0, 0}}, {{20, 0}, {1, 0}}, {{0, -12}, {0, -1}}, {{6, 8}, {0.6f, 0.8f}}};
    auto& swipe = Widget<DragArea>();
    engine_.Frame();
    for (const Case& c : cases) {
        swipe.Down({100, 100});
        swipe.Drag(Vec2(100, 100) + c.move);
        engine_.Frame();
        EXPECT_NEAR(glm::distance(JoystickManager::GetAxis("RotateCam"), c.direction), 0, 1e-5f);
        EXPECT_EQ(JoystickManager::GetPress("RotateCam"), c.direction != Vec2(0) || input_.GetButton("RotateCam"));
        swipe.Up();
        EXPECT_EQ(JoystickManager::GetAxis("RotateCam"), Vec2(0));
    }
}

TEST_F(Controls, RightMouseDragWritesRotateCam) {
    GameObject& object = engine_.CreateObject("inventory camera drag");
    object.AddComponent<DragArea>();
    object.AddComponent<MouseDrag>();
    input_.InjectMouseMove({300, 300});
    engine_.Frame();
    input_.InjectKey(Key::Mouse1, true);
    engine_.Frame();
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
    JoystickManager::UsePlatformInput(nullptr);
    EXPECT_FALSE(JoystickManager::GetPress("Jump"));
}

TEST_F(Controls, ResetClearsEveryRecord) {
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
