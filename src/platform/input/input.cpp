/*
 * Keeps the current state of keys, pointer, pads, touches and named buttons, and answers queries
 * from it. BeginFrame clears what lasts one frame, then passes injected events and after them
 * device events through Apply, and last calls the frame-start listeners. Queries change nothing:
 * they read that state directly, or look up a name in the bindings and combine the controls behind
 * it. Presses are recorded twice, once per frame and once per fixed step; RollFrame clears the
 * first record and FixedStep the second.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

namespace hd {
namespace {

// Inherits the call operators of several lambdas, so std::visit picks one by event type. An
// InputEvent alternative that no lambda accepts fails to compile.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;  // clang 14 does not deduce aggregates by itself

// Several held keys on one side still count as 1, and both sides held cancel out: 1 - 1 = 0.
float KeyAxis(const Input& input, const AxisBinding& axis) {
    const auto anyHeld = [&](const std::vector<Key>& keys) {
        return std::any_of(keys.begin(), keys.end(), [&](Key k) { return input.GetKey(k); });
    };
    return (anyHeld(axis.positive) ? 1.0f : 0.0f) - (anyHeld(axis.negative) ? 1.0f : 0.0f);
}

/// Pad reading with the dead zone cut out and the rest stretched back to 0..1.
float PadReading(float raw, float deadZone) {
    const float magnitude = std::abs(raw);
    // This also catches a dead zone of 1 before the division below: Apply keeps readings within
    // -1..1, so none gets past it.
    if (magnitude <= deadZone) return 0;
    // Subtracting the dead zone first makes the output start from 0 at its edge instead of
    // jumping. With a dead zone of 0.2, a raw -0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and copysign
    // turns it into -0.5.
    return std::copysign(std::min(1.0f, (magnitude - deadZone) / (1 - deadZone)), raw);
}

}  // namespace

Input::Input(InputBindings bindings) : bindings_(std::move(bindings)) {}

Input::~Input() {
    CloseDevices();
    // Holders of the shared pointer keep the Lifetime object after this system is gone, so they
    // can still read the flag.
    lifetime_->alive = false;
}

void Input::Shutdown() { CloseDevices(); }

// Held keys, pad axes and the pointer position carry over, since devices report changes only.
void Input::RollFrame() {
    pressed_.reset();
    released_.reset();
    mouseDelta_ = Vec2(0);
    scroll_ = 0;
    text_.clear();
    // Ended touches are dropped here and not when the event arrives, so they stay visible for the
    // frame in which they ended.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0);
    }
    // pressedThisStep is left alone: it has to outlive frames that run no fixed step.
    for (auto& [name, state] : namedButtons_) state.pressed = state.released = false;
}

void Input::BeginFrame() {
    RollFrame();
    std::vector<InputEvent> events;
    // Taking the queue first means that an event injected by a listener later in this call waits
    // for the next frame.
    events.swap(injected_);
    for (const InputEvent& e : events) Apply(e);
    PumpDeviceEvents();
    // Copy: a listener may add or remove listeners.
    const auto listeners = frameStartListeners_;
    for (const auto& [id, listener] : listeners) listener();
}

// Suppose a press arrives in a frame without a step. The next frame clears pressed_, but
// pressedThisStep_ still shows the press to the step that follows, and is cleared when that step
// ends.
void Input::FixedStep(float) {
    ++fixedSteps_;
    pressedThisStep_.reset();
    for (auto& [name, state] : namedButtons_) state.pressedThisStep = false;
}

void Input::Apply(const InputEvent& event) {
    std::visit(Overloaded{
                   [&](const input_event::KeyChange& e) {
                       const size_t k = size_t(e.key);
                       // A change to the state a key already has is ignored, so a repeated "down"
                       // makes no second press. Key::None, the result for unmapped controls, stops
                       // here too.
                       if (e.key == Key::None || k >= size_t(kKeyCount) || held_[k] == e.down) return;
                       // A tap that goes down and up within one frame ends with held_ false but
                       // both pressed_ and released_ true, so it is not lost.
                       held_[k] = e.down;
                       (e.down ? pressed_ : released_)[k] = true;
                       if (e.down) pressedThisStep_[k] = true;
                   },
                   [&](const input_event::MouseMove& e) {
                       // The first reading only places the pointer; it is not a movement.
                       if (mouseSeen_) mouseDelta_ += e.position - mousePosition_;
                       mouseSeen_ = true;
                       mousePosition_ = e.position;
                   },
                   [&](const input_event::Scroll& e) { scroll_ += e.steps; },
                   [&](const input_event::PadAxisChange& e) {
                       // The most negative SDL stick value, -32768, divided by 32767 falls just
                       // below -1.
                       padAxes_[size_t(e.axis)] = std::clamp(e.value, -1.0f, 1.0f);
                   },
                   [&](const input_event::TouchChange& e) { ApplyTouch(e); },
                   [&](const input_event::Text& e) { text_ += e.utf8; },
                   [&](const input_event::ButtonChange& e) {
                       // The first event for a name creates its entry, so a button can be injected
                       // without any binding.
                       NamedButtonState& state = namedButtons_[e.name];
                       if (state.held == e.down) return;
                       state.held = e.down;
                       (e.down ? state.pressed : state.released) = true;
                       if (e.down) state.pressedThisStep = true;
                   },
               },
               event);
}

void Input::ApplyTouch(const input_event::TouchChange& change) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == change.fingerId; });
    if (change.phase == TouchPhase::Began || it == touches_.end()) {
        if (it != touches_.end()) touches_.erase(it);  // a finger that began again without ending
        touches_.push_back({change.fingerId, change.position, Vec2(0), TouchPhase::Began});
        return;
    }
    // Deltas add up over a frame: moves from x 10 to 14 and then to 20 give 4 + 6 = 10. RollFrame
    // resets the sum.
    it->deltaPosition += change.position - it->position;
    it->position = change.position;
    // A touch that began this frame keeps reading Began until the next frame.
    if (it->phase != TouchPhase::Began || change.phase != TouchPhase::Moved) it->phase = change.phase;
}

void Input::HoldAxis(const std::string& name, std::optional<float> value) {
    if (value)
        heldAxes_[name] = *value;
    else
        heldAxes_.erase(name);
}

float Input::GetAxis(std::string_view name) const {
    // A held value is returned as it is, without dead zone, sensitivity or invert, and needs no
    // binding.
    if (auto held = heldAxes_.find(name); held != heldAxes_.end()) return held->second;
    const AxisBinding* axis = bindings_.FindAxis(name);
    if (!axis) return 0;
    float value = KeyAxis(*this, *axis);
    if (axis->pad) {
        const float pad = PadReading(GetPadAxis(*axis->pad), axis->deadZone);
        // The stronger source wins and they are not added. A tie keeps the keys' value.
        if (std::abs(pad) > std::abs(value)) value = pad;
    }
    if (axis->mouse) {
        const float raw = *axis->mouse == MouseAxis::X ? mouseDelta_.x : *axis->mouse == MouseAxis::Y ? mouseDelta_.y : scroll_;
        // The sum is not clamped: a held key plus 12 pixels at sensitivity 0.1 gives 1 + 1.2 =
        // 2.2.
        value += raw * axis->sensitivity;
    }
    return axis->invert ? -value : value;
}

bool Input::GetButton(std::string_view name) const {
    // Injected buttons are checked before the bindings and are not affected by pointer capture.
    if (auto it = namedButtons_.find(name); it != namedButtons_.end() && it->second.held) return true;
    const ButtonBinding* button = bindings_.FindButton(name);
    return button && std::any_of(button->keys.begin(), button->keys.end(), [&](Key k) { return Readable(k) && GetKey(k); });
}

// Key edges are tested one by one, so pressing a second bound key counts as a new press while the
// first is still held.
bool Input::GetButtonDown(std::string_view name) const {
    if (auto it = namedButtons_.find(name); it != namedButtons_.end() && it->second.pressed) return true;
    const ButtonBinding* button = bindings_.FindButton(name);
    return button && std::any_of(button->keys.begin(), button->keys.end(), [&](Key k) { return Readable(k) && GetKeyDown(k); });
}

bool Input::GetButtonDownThisStep(std::string_view name) const {
    if (auto it = namedButtons_.find(name); it != namedButtons_.end() && it->second.pressedThisStep) return true;
    const ButtonBinding* button = bindings_.FindButton(name);
    return button &&
           std::any_of(button->keys.begin(), button->keys.end(), [&](Key k) { return Readable(k) && pressedThisStep_[size_t(k)]; });
}

bool Input::GetButtonUp(std::string_view name) const {
    if (auto it = namedButtons_.find(name); it != namedButtons_.end() && it->second.released) return true;
    const ButtonBinding* button = bindings_.FindButton(name);
    return button && std::any_of(button->keys.begin(), button->keys.end(), [&](Key k) { return Readable(k) && GetKeyUp(k); });
}

int Input::AddRawEventListener(RawEventListener listener) {
    // Both kinds of listener draw ids from one counter, but they live in separate maps, so an id
    // must go back to the matching Remove method.
    const int id = nextListenerId_++;
    listeners_[id] = std::move(listener);
    return id;
}

void Input::RemoveRawEventListener(int id) { listeners_.erase(id); }

int Input::AddFrameStartListener(std::function<void()> listener) {
    const int id = nextListenerId_++;
    frameStartListeners_[id] = std::move(listener);
    return id;
}

void Input::RemoveFrameStartListener(int id) { frameStartListeners_.erase(id); }

}  // namespace hd
