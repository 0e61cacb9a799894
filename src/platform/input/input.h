#pragma once
// The input system: keyboard, mouse, touches and game pads, read directly or through named
// axes and buttons (see bindings.h). Device events (SDL) and injected events (tests, bots)
// go through the same path and are applied at the start of the frame, so a key injected
// before a frame reads as "down" during exactly that frame.
//
// Screen positions are pixels with the origin at the bottom-left corner and y up, the same
// frame Camera::ScreenPointToRay takes.
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/input/bindings.h"
#include "platform/input/keys.h"

#include <array>
#include <bitset>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

union SDL_Event;

namespace hd {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0};
    Vec2 deltaPosition{0};  ///< pixels moved since the last frame
    TouchPhase phase = TouchPhase::Began;
};

/// One device change, as delivered by a device or injected.
namespace input_event {
struct KeyChange { Key key; bool down; };
struct MouseMove { Vec2 position; };
struct Scroll { float steps; };
struct PadAxisChange { PadAxis axis; float value; };
struct TouchChange { int fingerId; TouchPhase phase; Vec2 position; };
struct ButtonChange { std::string name; bool down; };
struct Text { std::string utf8; };
}  // namespace input_event
using InputEvent = std::variant<input_event::KeyChange, input_event::MouseMove, input_event::Scroll,
                                input_event::PadAxisChange, input_event::TouchChange, input_event::ButtonChange,
                                input_event::Text>;

class Input final : public EngineSystem {
public:
    explicit Input(InputBindings bindings = {});
    ~Input() override;

    /// Input runs first in every stage: its BeginFrame is the frame's event pump.
    int order() const override { return -1000; }
    void BeginFrame() override;
    /// Ends a fixed step: what was pressed since the last one has now been seen by a step.
    void FixedStep(float dt) override;
    void Shutdown() override;

    void SetBindings(InputBindings bindings) { bindings_ = std::move(bindings); }
    const InputBindings& bindings() const { return bindings_; }

    /// Opens the SDL event and game-controller subsystems so pads and window events are read.
    /// Headless runs never call it and get injected input only.
    Result<void> EnableDevices();

    // --- devices -----------------------------------------------------------------------
    bool GetKey(Key key) const { return held_[size_t(key)]; }
    bool GetKeyDown(Key key) const { return pressed_[size_t(key)]; }
    bool GetKeyUp(Key key) const { return released_[size_t(key)]; }
    Vec2 mousePosition() const { return mousePosition_; }
    /// Pixels the mouse moved since the last frame (y up).
    Vec2 mouseDelta() const { return mouseDelta_; }
    float mouseScroll() const { return scroll_; }
    /// Stick axes -1..1 (up and right positive), triggers 0..1.
    float GetPadAxis(PadAxis axis) const { return padAxes_[size_t(axis)]; }
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return int(touches_.size()); }
    /// Text typed this frame (UTF-8), for input fields.
    const std::string& inputString() const { return text_; }

    // --- named axes and buttons ----------------------------------------------------------
    /// Keys give -1, 0 or 1; a pad axis outside its dead zone overrides them when stronger;
    /// a mouse axis adds its scaled movement. An axis held by HoldAxis reads that value.
    /// Unknown names read 0.
    float GetAxis(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    /// Pressed since the last fixed step ended. A press lasts one frame, and frames without a
    /// fixed step are common above the step rate, so per-step readers ask this instead of
    /// GetButtonDown; a frame with two steps shows the press to the first only.
    bool GetButtonDownThisStep(std::string_view name) const;
    /// Fixed steps ended since this input was made.
    int64_t fixedSteps() const { return fixedSteps_; }

    /// While set, mouse buttons reach no named button: the UI took the pointer this frame.
    void SetPointerCaptured(bool captured) { pointerCaptured_ = captured; }
    bool pointerCaptured() const { return pointerCaptured_; }

    // --- injection (tests and bots); applied at the next BeginFrame, in call order --------
    void Inject(InputEvent event) { injected_.push_back(std::move(event)); }
    void InjectKey(Key key, bool down) { Inject(input_event::KeyChange{key, down}); }
    void InjectMouseMove(Vec2 position) { Inject(input_event::MouseMove{position}); }
    void InjectScroll(float steps) { Inject(input_event::Scroll{steps}); }
    void InjectPadAxis(PadAxis axis, float value) { Inject(input_event::PadAxisChange{axis, value}); }
    void InjectTouch(int fingerId, TouchPhase phase, Vec2 position) {
        Inject(input_event::TouchChange{fingerId, phase, position});
    }
    void InjectText(std::string utf8) { Inject(input_event::Text{std::move(utf8)}); }
    /// Presses or releases a named button whatever keys it is bound to.
    void InjectButton(std::string name, bool down) { Inject(input_event::ButtonChange{std::move(name), down}); }
    /// Holds a named axis at `value` until released with nullopt (takes effect at once).
    void HoldAxis(const std::string& name, std::optional<float> value);

    /// Applies one event now (what the pump does for each device and injected event).
    void Apply(const InputEvent& event);

    // --- raw device events -----------------------------------------------------------------
    /// Every SDL event the pump reads is offered to these (window handling, the UI overlay).
    using RawEventListener = std::function<void(const SDL_Event&)>;
    int AddRawEventListener(RawEventListener listener);
    void RemoveRawEventListener(int id);

    /// Called at the start of every frame once this frame's events are applied, before any
    /// physics step: where on-screen widgets turn pointers into named controls.
    int AddFrameStartListener(std::function<void()> listener);
    void RemoveFrameStartListener(int id);

    /// Reads as dead once this system is destroyed, so static tables holding it can tell.
    const std::shared_ptr<detail::Lifetime>& lifetime() const { return lifetime_; }

private:
    struct NamedButtonState {
        bool held = false;
        bool pressed = false;
        bool released = false;
        bool pressedThisStep = false;
    };
    void RollFrame();
    void PumpDeviceEvents();  // sdl_input.cpp
    void CloseDevices();      // sdl_input.cpp
    void ApplyTouch(const input_event::TouchChange& change);

    InputBindings bindings_;
    std::bitset<kKeyCount> held_, pressed_, released_;
    std::bitset<kKeyCount> pressedThisStep_;
    int64_t fixedSteps_ = 0;
    Vec2 mousePosition_{0};
    Vec2 mouseDelta_{0};
    float scroll_ = 0;
    std::string text_;
    bool mouseSeen_ = false;
    bool pointerCaptured_ = false;
    /// A key a named button may read now (mouse buttons are skipped while the UI holds the pointer).
    bool Readable(Key k) const { return !pointerCaptured_ || k < Key::Mouse0 || k > Key::Mouse4; }
    std::array<float, kPadAxisCount> padAxes_{};
    std::vector<Touch> touches_;
    std::map<std::string, NamedButtonState, std::less<>> namedButtons_;
    std::map<std::string, float, std::less<>> heldAxes_;
    std::vector<InputEvent> injected_;
    std::map<int, RawEventListener> listeners_;
    std::map<int, std::function<void()>> frameStartListeners_;
    int nextListenerId_ = 1;
    bool devicesEnabled_ = false;
    std::vector<void*> controllers_;  // SDL_GameController handles
    std::shared_ptr<detail::Lifetime> lifetime_ = std::make_shared<detail::Lifetime>();
};

}  // namespace hd
