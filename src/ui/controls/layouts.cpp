// Default control layouts of the desktop and touch HUDs.
#include "ui/controls/controls.h"

namespace hd {

GameObject& CreateDesktopControls(Engine& engine) {
    GameObject& object = engine.CreateObject("DesktopControls");
    object.AddComponent<DragArea>().axis = "RotateCam";
    object.AddComponent<MouseDrag>();
    return object;
}

GameObject& CreateTouchControls(Engine& engine, IVec2 screenSize, bool mouseAsTouch) {
    GameObject& object = engine.CreateObject("TouchControls");
    const Vec2 screen(screenSize);
    const float unit = screen.y / 10;  // layout in tenths of the screen height

    JoystickArea& stick = object.AddComponent<JoystickArea>();
    stick.axis = "Move";
    stick.hide = true;
    stick.Pad.position = {unit * 2, unit * 2};
    stick.factor = unit * 1.2f;
    DragArea& swipe = object.AddComponent<DragArea>();
    swipe.axis = "RotateCam";

    TouchControls& touch = object.AddComponent<TouchControls>();
    touch.mouseAsTouch = mouseAsTouch;
    touch.AddStick(stick, {{0, 0}, {screen.x * 0.4f, screen.y * 0.7f}});
    touch.AddDrag(swipe, {{screen.x * 0.4f, screen.y * 0.45f}, {screen.x, screen.y * 0.8f}});

    struct Place {
        const char* axis;
        const char* label;
        ButtonArea::TypeButton type;
        Vec2 offset;  // from the bottom-right corner, in units
        float radius;
    };
    using T = ButtonArea::TypeButton;
    const Place places[] = {
        {"Attack", "Attack", T::press, {-1.6f, 1.6f}, 1.0f},
        {"Rolling", "Roll", T::onClick, {-3.6f, 1.0f}, 0.7f},
        {"Use", "Use", T::onClick, {-1.4f, 3.8f}, 0.7f},
        {"SwitchWeapon", "Switch", T::onClick, {-3.4f, 2.8f}, 0.55f},
        {"QuickSlot", "Slot", T::onClick, {-5.2f, 1.0f}, 0.55f},
        {"Inventory", "Bag", T::onClick, {-1.0f, 9.0f}, 0.5f},
        {"Map", "Map", T::onClick, {-2.3f, 9.0f}, 0.5f},
        {"Cancel", "Menu", T::onClick, {-3.6f, 9.0f}, 0.5f},
    };
    for (const Place& p : places) {
        ButtonArea& button = object.AddComponent<ButtonArea>();
        button.axis = p.axis;
        button.typeButton = p.type;
        touch.AddButton(button, Vec2(screen.x, 0) + p.offset * unit, p.radius * unit, p.label);
    }
    return object;
}

}  // namespace hd
