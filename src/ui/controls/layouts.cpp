// Default control layouts of the desktop and touch HUDs.
#include "ui/controls/controls.h"

#include <algorithm>

namespace hd {
namespace {

struct Place {
    const char* axis;
    const char* label;  // a text key
    ButtonArea::TypeButton type;
    Vec2 offset;  // from the bottom-right corner, in tenths of the screen height
    float radius;
};
using T = ButtonArea::TypeButton;
const Place kPlaces[] = {
    {"Attack", "Touch.Attack", T::press, {-1.6f, 1.6f}, 1.0f},
    {"Rolling", "Touch.Roll", T::onClick, {-3.6f, 1.0f}, 0.7f},
    {"Use", "Touch.Use", T::onClick, {-1.4f, 3.8f}, 0.7f},
    {"SwitchWeapon", "Touch.Switch", T::onClick, {-3.4f, 2.8f}, 0.55f},
    {"QuickSlot", "Touch.Slot", T::onClick, {-5.2f, 1.0f}, 0.55f},
    {"Inventory", "Touch.Bag", T::onClick, {-1.0f, 9.0f}, 0.5f},
    {"Map", "Touch.Map", T::onClick, {-2.3f, 9.0f}, 0.5f},
    {"Cancel", "Touch.Menu", T::onClick, {-3.6f, 9.0f}, 0.5f},
};
constexpr float kUnitsPerHeight = 10;

}  // namespace

// Measures the space the buttons take as fractions of the screen height, with top and bottom
// counted down from the upper edge and width counted in from the right edge. Buttons centred above
// half height form the top row, the rest the lower cluster.
TouchButtonBands TouchLayoutBands() {
    TouchButtonBands bands;
    for (const Place& p : kPlaces) {
        // Attack, at (-1.6, 1.6) with radius 1, gives top 0.74, bottom 0.94 and width 0.26.
        const float top = (kUnitsPerHeight - p.offset.y - p.radius) / kUnitsPerHeight;
        const float bottom = (kUnitsPerHeight - p.offset.y + p.radius) / kUnitsPerHeight;
        const float width = (-p.offset.x + p.radius) / kUnitsPerHeight;
        if (p.offset.y > kUnitsPerHeight / 2) {
            bands.topRowBottom = std::max(bands.topRowBottom, bottom);
            bands.topRowWidth = std::max(bands.topRowWidth, width);
        } else {
            bands.clusterTop = std::min(bands.clusterTop, top);
            bands.clusterWidth = std::max(bands.clusterWidth, width);
        }
    }
    return bands;
}

std::vector<std::string> TouchLabelKeys() {
    std::vector<std::string> keys;
    for (const Place& p : kPlaces) keys.emplace_back(p.label);
    return keys;
}

GameObject& CreateDesktopControls(Engine& engine) {
    GameObject& object = engine.CreateObject("DesktopControls");
    object.AddComponent<DragArea>().axis = "RotateCam";
    // MouseDrag looks up the DragArea on its own object, so the two must stay together.
    object.AddComponent<MouseDrag>();
    return object;
}

GameObject& CreateTouchControls(Engine& engine, IVec2 screenSize, bool mouseAsTouch) {
    GameObject& object = engine.CreateObject("TouchControls");
    const Vec2 screen(screenSize);
    // A screen 1080 pixels high gives a unit of 108, so sizes follow the height whatever the
    // width.
    const float unit = screen.y / kUnitsPerHeight;

    JoystickArea& stick = object.AddComponent<JoystickArea>();
    stick.axis = "Move";
    stick.hide = true;
    // JoystickArea::Start saves this as the resting place and scales factor, so both must be set
    // before it runs.
    stick.Pad.position = {unit * 2, unit * 2};
    stick.factor = unit * 1.2f;
    DragArea& swipe = object.AddComponent<DragArea>();
    swipe.axis = "RotateCam";

    TouchControls& touch = object.AddComponent<TouchControls>();
    touch.mouseAsTouch = mouseAsTouch;
    touch.AddStick(stick, {{0, 0}, {screen.x * 0.4f, screen.y * 0.7f}});
    // The swipe zone begins where the stick zone ends in x. Its lower edge at 0.45 meets the top
    // of the Use button, (3.8 + 0.7) / 10, and its upper edge at 0.8 stays under the top row,
    // which starts at 0.85.
    touch.AddDrag(swipe, {{screen.x * 0.4f, screen.y * 0.45f}, {screen.x, screen.y * 0.8f}});

    for (const Place& p : kPlaces) {
        ButtonArea& button = object.AddComponent<ButtonArea>();
        button.axis = p.axis;
        button.typeButton = p.type;
        // At 1920 by 1080 Attack is centred at (1747.2, 172.8) with radius 108.
        touch.AddButton(button, Vec2(screen.x, 0) + p.offset * unit, p.radius * unit, p.label);
    }
    return object;
}

}  // namespace hd
