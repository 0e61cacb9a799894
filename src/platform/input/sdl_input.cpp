// SDL side of the input system: the event pump, translation of SDL events into input
// events, and game-controller handles.
#include "platform/input/input.h"

#include "platform/core/log.h"

#include <SDL.h>

#include <fmt/format.h>

namespace hd {
namespace {

// Letters, 1 to 9 and F1 to F12 are consecutive in both enums, so an offset is enough for them;
// other keys are listed one by one. Unmapped scancodes give Key::None, which Apply ignores.
Key KeyFromScancode(SDL_Scancode code) {
    // Scancodes name key positions, so WASD stays WASD on any keyboard layout.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return Key(int(Key::A) + (code - SDL_SCANCODE_A));
    // SDL_SCANCODE_3 is 2 past SDL_SCANCODE_1 and becomes Alpha1 + 2 = Alpha3.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return Key(int(Key::Alpha1) + (code - SDL_SCANCODE_1));
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return Key(int(Key::F1) + (code - SDL_SCANCODE_F1));
    switch (code) {
        // SDL places 0 after 9, while Key places Alpha0 before Alpha1, so zero cannot share the
        // range above.
        case SDL_SCANCODE_0: return Key::Alpha0;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN: return Key::Return;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_DELETE: return Key::Delete;
        case SDL_SCANCODE_INSERT: return Key::Insert;
        case SDL_SCANCODE_HOME: return Key::Home;
        case SDL_SCANCODE_END: return Key::End;
        case SDL_SCANCODE_PAGEUP: return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftControl;
        case SDL_SCANCODE_RCTRL: return Key::RightControl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        case SDL_SCANCODE_UP: return Key::UpArrow;
        case SDL_SCANCODE_DOWN: return Key::DownArrow;
        case SDL_SCANCODE_LEFT: return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT: return Key::RightArrow;
        case SDL_SCANCODE_MINUS: return Key::Minus;
        case SDL_SCANCODE_EQUALS: return Key::Equals;
        case SDL_SCANCODE_COMMA: return Key::Comma;
        case SDL_SCANCODE_PERIOD: return Key::Period;
        case SDL_SCANCODE_SLASH: return Key::Slash;
        case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE: return Key::Quote;
        case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
        case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
        case SDL_SCANCODE_GRAVE: return Key::BackQuote;
        default: return Key::None;
    }
}

// The order differs from SDL's, which counts left, middle, right: here the right button is Mouse1
// and the middle one Mouse2, so subtracting an offset would swap them.
Key KeyFromMouseButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return Key::Mouse0;
        case SDL_BUTTON_RIGHT: return Key::Mouse1;
        case SDL_BUTTON_MIDDLE: return Key::Mouse2;
        case SDL_BUTTON_X1: return Key::Mouse3;
        case SDL_BUTTON_X2: return Key::Mouse4;
        default: return Key::None;
    }
}

// Triggers do not appear here because SDL reports them as axes; PumpDeviceEvents derives their
// keys from the axis value. Buttons outside this list give Key::None.
Key KeyFromPadButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return Key::PadA;
        case SDL_CONTROLLER_BUTTON_B: return Key::PadB;
        case SDL_CONTROLLER_BUTTON_X: return Key::PadX;
        case SDL_CONTROLLER_BUTTON_Y: return Key::PadY;
        case SDL_CONTROLLER_BUTTON_BACK: return Key::PadBack;
        case SDL_CONTROLLER_BUTTON_START: return Key::PadStart;
        case SDL_CONTROLLER_BUTTON_GUIDE: return Key::PadGuide;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return Key::PadLeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return Key::PadRightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Key::PadLeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Key::PadRightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::PadDpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::PadDpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::PadDpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::PadDpadRight;
        default: return Key::None;
    }
}

/// Window points to picture pixels (they differ on high-density screens), y counted up from the bottom.
Vec2 ToPixels(SDL_Window* window, float x, float y) {
    int w = 0, h = 0, pw = 0, ph = 0;
    // Without a window there is no size to scale or flip by, so the point is returned unchanged.
    if (!window) return Vec2(x, y);
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    // If either size reads as zero the scale falls back to 1, which avoids a division by zero.
    const Vec2 scale = w > 0 && h > 0 && pw > 0 && ph > 0 ? Vec2(float(pw) / float(w), float(ph) / float(h)) : Vec2(1);
    const float height = ph > 0 ? float(ph) : float(h);
    // For an 800x600 window with a 1600x1200 drawable, the point (100, 50) becomes x = 100 * 2 =
    // 200 and y = 1200 - 1 - 50 * 2 = 1099.
    return Vec2(x * scale.x, height - 1 - y * scale.y);
}

Vec2 ScreenPoint(Uint32 windowId, int x, int y) { return ToPixels(SDL_GetWindowFromID(windowId), float(x), float(y)); }

Vec2 TouchPoint(float x, float y) {
    // Touch coordinates are 0..1 over the window with the touch focus.
    SDL_Window* window = SDL_GetMouseFocus();
    // The mouse focus can be null, for example when the pointer is outside the application's
    // windows; the window with keyboard focus is used then.
    if (!window) window = SDL_GetKeyboardFocus();
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    // The fractions become window points first, because ToPixels expects those. In an 800x600
    // window without extra density, (0.5, 0.25) becomes (400, 150) and then y = 600 - 1 - 150 =
    // 449. With no window at all, the sizes stay 0 and so does the point.
    return ToPixels(window, x * float(w), y * float(h));
}

}  // namespace

Result<void> Input::EnableDevices() {
    // A repeated call must not initialise again: SDL counts subsystem initialisations, and
    // CloseDevices gives back just one.
    if (devicesEnabled_) return Ok();
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0)
        return Error{fmt::format("cannot open input devices: {}", SDL_GetError())};
    // Set only after success, so that CloseDevices never quits a subsystem this object did not
    // start.
    devicesEnabled_ = true;
    return Ok();
}

// Runs from both Shutdown and the destructor. The first call empties the list and clears the flag,
// which leaves the second nothing to do.
void Input::CloseDevices() {
    // Handles are closed before the controller subsystem they belong to is shut down.
    for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
    controllers_.clear();
    if (devicesEnabled_) SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    devicesEnabled_ = false;
}

void Input::PumpDeviceEvents() {
    // Events are also read when other code has started SDL's event subsystem, even if
    // EnableDevices was never called. If neither has happened, the pump does nothing and only
    // injected input arrives.
    if (!devicesEnabled_ && SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event e;
    // Drains the queue completely, so everything SDL has pending by now belongs to this frame,
    // applied in arrival order.
    while (SDL_PollEvent(&e)) {
        // Listeners run before the event is translated and also get the types that the switch
        // ignores. They return nothing, so they cannot stop an event from reaching Apply.
        for (auto& [id, listener] : listeners_) listener(e);
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // While a key is held the system sends further key-down events marked as repeats;
                // these are not new presses.
                if (!e.key.repeat) Apply(input_event::KeyChange{KeyFromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN});
                break;
            case SDL_MOUSEMOTION:
                Apply(input_event::MouseMove{ScreenPoint(e.motion.windowID, e.motion.x, e.motion.y)});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // The pointer is moved to the click position first, so that code reacting to the
                // press reads where it happened even if no motion event came before it.
                Apply(input_event::MouseMove{ScreenPoint(e.button.windowID, e.button.x, e.button.y)});
                Apply(input_event::KeyChange{KeyFromMouseButton(e.button.button), e.type == SDL_MOUSEBUTTONDOWN});
                break;
            // preciseY can be a fraction on smooth wheels and touchpads; Apply adds up the steps
            // of one frame.
            case SDL_MOUSEWHEEL: Apply(input_event::Scroll{e.wheel.preciseY}); break;
            case SDL_TEXTINPUT: Apply(input_event::Text{e.text.text}); break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                  : TouchPhase::Moved;
                Apply(input_event::TouchChange{int(e.tfinger.fingerId), phase, TouchPoint(e.tfinger.x, e.tfinger.y)});
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // For an added device, "which" is a device index, but for a removed one it is an
                // instance id, hence the different lookup below. SDL sends button and axis events
                // only for controllers that have been opened.
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    controllers_.push_back(pad);
                    log::Info("Game controller connected: {}", SDL_GameControllerName(pad));
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which)) {
                    // The handle leaves the list before it is closed; otherwise CloseDevices would
                    // close it a second time.
                    std::erase(controllers_, static_cast<void*>(pad));
                    SDL_GameControllerClose(pad);
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                Apply(input_event::KeyChange{KeyFromPadButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN});
                break;
            case SDL_CONTROLLERAXISMOTION: {
                // SDL axes are 16-bit integers: sticks cover -32768..32767 and triggers 0..32767,
                // so full deflection gives 1.
                const float v = float(e.caxis.value) / 32767.0f;
                switch (e.caxis.axis) {
                    case SDL_CONTROLLER_AXIS_LEFTX: Apply(input_event::PadAxisChange{PadAxis::LeftX, v}); break;
                    // SDL counts stick y downwards, so the sign is flipped to make up positive.
                    case SDL_CONTROLLER_AXIS_LEFTY: Apply(input_event::PadAxisChange{PadAxis::LeftY, -v}); break;
                    case SDL_CONTROLLER_AXIS_RIGHTX: Apply(input_event::PadAxisChange{PadAxis::RightX, v}); break;
                    case SDL_CONTROLLER_AXIS_RIGHTY: Apply(input_event::PadAxisChange{PadAxis::RightY, -v}); break;
                    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
                        const bool left = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT;
                        Apply(input_event::PadAxisChange{left ? PadAxis::LeftTrigger : PadAxis::RightTrigger, v});
                        // A trigger is also a key, so it can be bound like a button. It switches
                        // just past half way: 16384 / 32767 is slightly above 0.5 and counts as
                        // held, 16383 does not. Each motion event sends this change, and Apply
                        // drops those that leave the state as it was, so one pull makes one press.
                        Apply(input_event::KeyChange{left ? Key::PadLeftTrigger : Key::PadRightTrigger, v > 0.5f});
                        break;
                    }
                    default: break;
                }
                break;
            }
            default: break;
        }
    }
}

}  // namespace hd
