/*
 * Turns pointer movement into a direction on a JoystickManager axis: Drag stores it and Update
 * publishes it, pressed only while nonzero.
 */
#include "ui/controls/controls.h"

namespace hd {
namespace {
constexpr float kMinimumSwipePixels = 10;
}

void DragArea::Update() { JoystickManager::SetAxis(axis, direction, direction != Vec2(0)); }

void DragArea::OnDisable() { Up(); }

void DragArea::Down(Vec2 pointer) {
    JoystickManager::SetAxis(axis, direction, true);
    startGrag = pointer;
}

void DragArea::Drag(Vec2 pointer) {
    const Vec2 delta = pointer - startGrag;
    startGrag = pointer;
    const float length = glm::length(delta);
    // Steps shorter than 10 pixels give no direction; a step of (6, 8) has length 10 and gives
    // (0.6, 0.8).
    direction = length < kMinimumSwipePixels ? Vec2(0) : delta / length;
}

void DragArea::EndDrag(Vec2 pointer) {
    startGrag = pointer;
    direction = Vec2(0);
}

void DragArea::Up() {
    startGrag = Vec2(0);
    direction = Vec2(0);
    JoystickManager::SetAxis(axis, Vec2(0), false);
}

}  // namespace hd
