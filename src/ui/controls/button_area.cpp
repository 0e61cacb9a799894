#include "ui/controls/controls.h"

namespace hd {

void ButtonArea::OnEnable() { StartRoutine(ClearPulses()); }

void ButtonArea::OnDisable() { JoystickManager::SetAxis(axis, false); }

void ButtonArea::Down() { JoystickManager::SetAxis(axis, true); }

void ButtonArea::Up() { JoystickManager::SetAxis(axis, false); }

void ButtonArea::PointerDown() {
    if (typeButton == TypeButton::pressDown || typeButton == TypeButton::press) Down();
}

void ButtonArea::PointerUp() {
    if (typeButton == TypeButton::pressUp || typeButton == TypeButton::press) Up();
}

void ButtonArea::PointerClick() {
    if (typeButton == TypeButton::onClick) Down();
}

Routine ButtonArea::ClearPulses() {
    // A tap is a pulse: it lasts until the end of the frame in which it happened.
    for (;;) {
        co_await Wait::EndOfFrame();
        if (typeButton == TypeButton::onClick || typeButton == TypeButton::pressUp) JoystickManager::SetAxis(axis, false);
    }
}

}  // namespace hd
