/*
 * Keeps one shared record per named axis, written through SetAxis and read through the getters.
 * The press getters also ask the platform input, as GetAxis does for records marked
 * equivalentInputManager. GetPressDown and GetPressThisStep consume the press they report, so the
 * order of readers matters.
 */
#include "ui/controls/controls.h"

namespace hd {
namespace {

// The platform input and its lifetime: a destroyed input reads as none.
const Input* g_platform = nullptr;
std::weak_ptr<detail::Lifetime> g_platformLifetime;

const Input* Platform() {
    // Both an expired token and a cleared alive flag give null, so callers need only one check
    // before using the pointer.
    const auto life = g_platformLifetime.lock();
    return life && life->alive ? g_platform : nullptr;
}

int64_t PlatformSteps() {
    const Input* platform = Platform();
    return platform ? platform->fixedSteps() : 0;
}

}  // namespace

std::vector<KeyInput>& JoystickManager::keyInput() {
    // For a name not listed here SetAxis does nothing, GetAxis returns zero and the press getters
    // ask only the platform input.
    static std::vector<KeyInput> records = {
        {"Move", Key::None, true},         {"Attack", Key::None, false},     {"Rolling", Key::None, false},
        {"Use", Key::None, false},         {"Inventory", Key::None, false},  {"Cancel", Key::None, false},
        {"SwitchWeapon", Key::None, false}, {"RotateCam", Key::None, false}, {"CameraMove", Key::None, false},
        {"QuickSlot", Key::None, false},   {"Map", Key::None, false},
    };
    return records;
}

void JoystickManager::UsePlatformInput(const Input* input) {
    g_platform = input;
    g_platformLifetime = input ? input->lifetime() : nullptr;
}

KeyInput* JoystickManager::Find(std::string_view axis) {
    for (KeyInput& record : keyInput())
        if (record.axis == axis) return &record;
    return nullptr;
}

void JoystickManager::SetAxis(std::string_view axis, Vec2 direction, bool press) {
    if (KeyInput* record = Find(axis)) {
        if (press) {
            // Releasing clears press but not this flag, so a tap that begins and ends between two
            // fixed steps can still be reported by GetPressThisStep.
            record->pressForStep = true;
            record->pressStep = PlatformSteps();
        }
        record->direction = direction;
        record->press = press;
    }
}

void JoystickManager::SetAxis(std::string_view axis, bool press) { SetAxis(axis, Vec2(0), press); }

Vec2 JoystickManager::GetAxis(std::string_view axis) {
    const KeyInput* record = Find(axis);
    if (!record) return Vec2(0);
    const Input* platform = Platform();
    // A nonzero recorded direction wins over the platform. With a zero one, "Move" reads the
    // platform axes "MoveHorizontal" and "MoveVertical".
    if (record->equivalentInputManager && record->direction == Vec2(0) && platform) {
        const std::string name(axis);
        return Vec2(platform->GetAxis(name + "Horizontal"), platform->GetAxis(name + "Vertical"));
    }
    return record->direction;
}

bool JoystickManager::GetPress(std::string_view axis) {
    if (const KeyInput* record = Find(axis); record && record->press) return true;
    const Input* platform = Platform();
    return platform && platform->GetButton(axis);
}

bool JoystickManager::GetPressDown(std::string_view axis) {
    if (KeyInput* record = Find(axis); record && record->press) {
        // Clearing press here also hides it from a later GetPress, until SetAxis sets it again.
        record->press = false;
        return true;
    }
    const Input* platform = Platform();
    return platform && platform->GetButtonDown(axis);
}

bool JoystickManager::GetPressThisStep(std::string_view axis) {
    if (KeyInput* record = Find(axis); record && record->pressForStep) {
        // Cleared even when the step does not match: a press stored at step 7 and first read at
        // step 8 is dropped, and the platform is asked instead.
        record->pressForStep = false;
        // A step that ended since the press has had its chance to see it.
        if (record->pressStep == PlatformSteps()) return true;
    }
    const Input* platform = Platform();
    return platform && platform->GetButtonDownThisStep(axis);
}

bool JoystickManager::GetPressUp(std::string_view axis) {
    if (const KeyInput* record = Find(axis); record && record->press) return true;
    const Input* platform = Platform();
    return platform && platform->GetButtonUp(axis);
}

void JoystickManager::ResetAxis() {
    for (KeyInput& record : keyInput()) {
        record.direction = Vec2(0);
        record.press = false;
        record.pressForStep = false;
    }
}

}  // namespace hd
