/*
 * Runs a floating stick: Down moves the pad under the pointer, Drag derives a unit direction from
 * the offset to the pad, and Update publishes it until Up returns the pad to the position Start
 * saved.
 */
#include "ui/controls/controls.h"

namespace hd {

void JoystickArea::Start() {
    start_posirion = Pad.position;
    JoystickClick.position = Pad.position;
    factor *= screenScale;
    setJoysticActiv();
}

void JoystickArea::Update() { JoystickManager::SetAxis(axis, direction, direction != Vec2(0)); }

void JoystickArea::OnDisable() {
    if (touched_) Up();
}

void JoystickArea::setJoysticActiv() { Pad.visible = !hide || touched_; }

void JoystickArea::Down(Vec2 pointer) {
    touched_ = true;
    JoystickManager::SetAxis(axis, direction, true);
    Pad.position = pointer;
    JoystickClick.position = pointer;
    setJoysticActiv();
}

void JoystickArea::Drag(Vec2 pointer) {
    const Vec2 offset = pointer - Pad.position;
    const float distance = glm::length(offset);
    // A finger resting on the centre has no direction yet.
    direction = distance > 1e-4f ? offset / distance : Vec2(0);
    // The knob follows the pointer up to factor away, then stays on that circle: with factor 50
    // and offset (60, 80) it sits at (30, 40).
    JoystickClick.position = distance > factor ? Pad.position + direction * factor : pointer;
}

void JoystickArea::Up() {
    touched_ = false;
    Pad.position = start_posirion;
    JoystickClick.position = Pad.position;
    direction = Vec2(0);
    JoystickManager::SetAxis(axis, Vec2(0), false);
    setJoysticActiv();
}

}  // namespace hd
