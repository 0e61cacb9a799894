#pragma once
// The named controls the game reads ("Move", "Attack", "Rolling", ...) and the on-screen
// widgets that write them. `JoystickManager` is one static table; readers ask it and, when a
// record is at rest, fall back to the platform's named axes and buttons (keyboard, mouse,
// pad), so the same game code serves the touch HUD and the desktop HUD.
//
// Widget positions are screen pixels, origin bottom-left, y up (as Input reports them).
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/input/input.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace hd {

/// One named control.
struct KeyInput {
    std::string axis;
    Key key = Key::None;  ///< never read; kept for the record layout
    Vec2 direction{0};
    bool press = false;
    /// When the direction is zero, GetAxis reads the platform axes `axis`+"Horizontal"/"Vertical".
    bool equivalentInputManager = false;
    /// A press not yet seen by a fixed step, and the platform's step count when it came.
    bool pressForStep = false;
    int64_t pressStep = 0;

    KeyInput(std::string axis, Key key, bool equivalentInputManager)
        : axis(std::move(axis)), key(key), equivalentInputManager(equivalentInputManager) {}
    float Horizontal() const { return direction.x; }
    float Vertical() const { return direction.y; }
};

class JoystickManager {
public:
    /// The eleven records, in their fixed order, built on first use.
    static std::vector<KeyInput>& keyInput();

    /// The platform input read when a record is at rest; null, or an input since destroyed,
    /// reads as nothing pressed.
    static void UsePlatformInput(const Input* input);

    static void SetAxis(std::string_view axis, Vec2 direction, bool press);
    /// Zero direction and the given press.
    static void SetAxis(std::string_view axis, bool press);
    static Vec2 GetAxis(std::string_view axis);
    static bool GetPress(std::string_view axis);
    /// Reads and clears the record's press, so a touch press is seen by one reader once.
    static bool GetPressDown(std::string_view axis);
    static bool GetPressUp(std::string_view axis);
    /// For readers inside the fixed step: pressed since the last fixed step (a touch tap or a
    /// platform button), seen once, so a press in a frame without a step waits for the next.
    static bool GetPressThisStep(std::string_view axis);
    static void ResetAxis();

private:
    static KeyInput* Find(std::string_view axis);
};

/// A screen element a widget moves or hides (the UI toolkit draws it).
struct ScreenElement {
    Vec2 position{0};
    bool visible = true;
};

/// On-screen stick. The HUD calls Down/Drag/Up from its pointer events.
class JoystickArea : public Component {
public:
    bool hide = false;  ///< show the stick only while touched
    std::string axis = "Move";
    ScreenElement Pad;            ///< the stick's base
    ScreenElement JoystickClick;  ///< the knob
    float factor = 100;           ///< knob travel in pixels before screen scaling
    float screenScale = 1;        ///< the widget's horizontal scale on screen
    Vec2 direction{0};
    Vec2 start_posirion{0};

    /// Takes the resting position and the screen scale (fields are set by then).
    void Start() override;
    void Update() override;
    void OnDisable() override;

    void Down(Vec2 pointer);
    void Drag(Vec2 pointer);
    void Up();
    /// Shows or hides the base as `hide` asks.
    void setJoysticActiv();

private:
    bool touched_ = false;
};

/// On-screen button.
class ButtonArea : public Component {
public:
    enum class TypeButton { onClick = 0, pressDown = 1, pressUp = 2, press = 3 };

    TypeButton typeButton = TypeButton::onClick;
    std::string axis;

    void OnEnable() override;
    void OnDisable() override;

    void Down();
    void Up();

    // Pointer events from the HUD, routed by the button's type.
    void PointerDown();
    void PointerUp();
    void PointerClick();

private:
    Routine ClearPulses();
};

/// Swipe area: reports the direction of the last move of at least 10 pixels.
class DragArea : public Component {
public:
    std::string axis = "RotateCam";
    Vec2 direction{0};
    Vec2 startGrag{0};

    void Update() override;
    void OnDisable() override;

    void Down(Vec2 pointer);
    void Drag(Vec2 pointer);
    void EndDrag(Vec2 pointer);
    void Up();
};

/// A screen rectangle in pixels.
struct ScreenRect {
    Vec2 min{0};
    Vec2 max{0};
    bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
};

/// The touch HUD's pointer hub: routes each touch (and, with `mouseAsTouch`, the left mouse
/// button) to the stick, button or swipe area under it until the finger lifts, and draws
/// the sticks and buttons over the scene. It hooks into the Input system and the renderer when
/// enabled, so create it once those systems exist.
class TouchControls : public Component {
public:
    bool mouseAsTouch = false;  ///< the mouse plays a finger (touch HUD on a desktop)
    /// What a button's label (a text key) reads as in the current language; null shows the key.
    std::function<std::string(const std::string& key)> labelText;

    /// A touch starting inside `zone` grabs the stick (its base jumps under the finger).
    void AddStick(JoystickArea& stick, ScreenRect zone);
    /// `label` is a text key (see `labelText`).
    void AddButton(ButtonArea& button, Vec2 center, float radius, std::string label);
    void AddDrag(DragArea& area, ScreenRect zone);

    /// Where a button of this control sits (centre, radius), or nullopt when there is none.
    std::optional<std::pair<Vec2, float>> ButtonPlace(std::string_view axis) const;
    struct ButtonShape {
        std::string label;
        Vec2 center{0};  ///< screen pixels, origin bottom-left
        float radius = 0;
    };
    /// Every button as drawn (the layout dump lists them beside the toolkit's widgets).
    std::vector<ButtonShape> Buttons() const;

    /// Routes this frame's pointers; runs at frame start (see Input::AddFrameStartListener).
    void Route();
    void OnEnable() override;
    void OnDisable() override;

private:
    enum class Kind { Stick, Button, Drag };
    struct Target {
        Kind kind;
        Ref<Component> widget;
        ScreenRect zone;
        Vec2 center{0};
        float radius = 0;
        std::string label;
    };
    struct Grab {
        int finger;
        size_t target;
    };
    void Press(int finger, Vec2 point);
    void Move(int finger, Vec2 point);
    void Release(int finger, Vec2 point, bool completed);
    void Draw() const;
    bool Held(size_t target) const;

    std::vector<Target> targets_;
    std::vector<Grab> grabs_;
    int overlay_ = 0;
    int inputListener_ = 0;
    bool mouseDown_ = false;
};

/// Desktop stand-in for a swipe area: drives the DragArea on the same object from a mouse
/// button (right-drag turns the inventory camera through "RotateCam").
class MouseDrag : public Component {
public:
    Key button = Key::Mouse1;

    /// Feeds the drag area; runs at frame start (see Input::AddFrameStartListener).
    void Route();
    void OnEnable() override;
    void OnDisable() override;

private:
    bool dragging_ = false;
    int inputListener_ = 0;
};

/// The desktop HUD's controls: keys and mouse come through the platform bindings; a right-drag
/// writes "RotateCam".
GameObject& CreateDesktopControls(Engine& engine);

/// The touch HUD's default layout for a screen of `screenSize` pixels: a move stick shown where
/// the left thumb lands, action buttons on the right, a swipe area for "RotateCam" between them.
/// What the touch layout's buttons take of the screen, in fractions of its height (the layout
/// scales with the height): the row of screen buttons (Bag, Map, Menu) at the top reaches
/// `topRowBottom` down and `topRowWidth` in from the right edge; the fighting buttons at the
/// bottom right reach up to `clusterTop` (from the top) and `clusterWidth` in. HUD readouts on a
/// touch screen keep out of both.
struct TouchButtonBands {
    float topRowBottom = 0, topRowWidth = 0;
    float clusterTop = 1, clusterWidth = 0;
};
TouchButtonBands TouchLayoutBands();
/// The text keys of the default touch layout's button labels.
std::vector<std::string> TouchLabelKeys();

GameObject& CreateTouchControls(Engine& engine, IVec2 screenSize, bool mouseAsTouch = false);

}  // namespace hd
