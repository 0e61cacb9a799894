/*
 * Routes fingers, and the mouse if asked, to stick, button and drag widgets, and draws the sticks
 * and buttons as an overlay. The Add functions register targets; Press records a grab that ties a
 * finger to one target, and Move and Release then follow that grab. Grabs store positions in
 * targets_, so targets must not be removed or reordered while one is held.
 */
#include "ui/controls/controls.h"

#include "platform/render/overlay.h"
#include "platform/render/renderer.h"

#include <algorithm>

namespace hd {
namespace {

// The mouse shares grabs_ with the touches, so this id must differ from every finger id the input
// reports.
constexpr int kMouseFinger = -1;
const Color kIdle{1, 1, 1, 0.35f};
const Color kActive{1, 1, 1, 0.7f};

}  // namespace

void TouchControls::AddStick(JoystickArea& stick, ScreenRect zone) {
    // The kind later selects the static_cast applied to the widget, so each Add function must pair
    // it with the matching type.
    targets_.push_back({Kind::Stick, Ref<Component>(stick), zone, {}, 0, {}});
}

void TouchControls::AddButton(ButtonArea& button, Vec2 center, float radius, std::string label) {
    targets_.push_back({Kind::Button, Ref<Component>(button), {}, center, radius, std::move(label)});
}

void TouchControls::AddDrag(DragArea& area, ScreenRect zone) {
    targets_.push_back({Kind::Drag, Ref<Component>(area), zone, {}, 0, {}});
}

void TouchControls::OnEnable() {
    if (Renderer* renderer = engine().FindSystem<Renderer>()) overlay_ = renderer->AddOverlay([this] { Draw(); });
    if (Input* input = engine().FindSystem<Input>()) inputListener_ = input->AddFrameStartListener([this] { Route(); });
}

void TouchControls::OnDisable() {
    if (Renderer* renderer = engine().FindSystem<Renderer>(); renderer && overlay_) renderer->RemoveOverlay(overlay_);
    if (Input* input = engine().FindSystem<Input>(); input && inputListener_) input->RemoveFrameStartListener(inputListener_);
    overlay_ = inputListener_ = 0;
    // Release erases from grabs_, so the loop walks a copy. Passing false for completed lifts the
    // widgets without producing a click.
    const std::vector<Grab> grabs = grabs_;
    for (const Grab& g : grabs) Release(g.finger, Vec2(0), false);
}

void TouchControls::Route() {
    const Input* input = engine().FindSystem<Input>();
    if (!input) return;
    for (const Touch& t : input->touches()) {
        switch (t.phase) {
            case TouchPhase::Began: Press(t.fingerId, t.position); break;
            case TouchPhase::Moved: Move(t.fingerId, t.position); break;
            case TouchPhase::Ended: Release(t.fingerId, t.position, true); break;
            case TouchPhase::Canceled: Release(t.fingerId, t.position, false); break;
            case TouchPhase::Stationary: break;
        }
    }
    if (!mouseAsTouch) return;
    const Vec2 mouse = input->mousePosition();
    if (input->GetKeyDown(Key::Mouse0)) {
        mouseDown_ = true;
        Press(kMouseFinger, mouse);
    } else if (mouseDown_ && input->mouseDelta() != Vec2(0)) {
        Move(kMouseFinger, mouse);
    }
    // Kept out of the chain above so that a press and release in the same frame still frees the
    // grab.
    if (mouseDown_ && !input->GetKey(Key::Mouse0)) {
        mouseDown_ = false;
        Release(kMouseFinger, mouse, true);
    }
}

// Gives the finger the first free target under the point, or nothing. The value targets_.size()
// stands for "none yet" and stops both loops once a target is found. Held targets are skipped, so
// a second finger on a held button can still reach the stick or swipe zone beneath it.
void TouchControls::Press(int finger, Vec2 point) {
    // Buttons sit over the stick and swipe zones, so they are tried first.
    size_t chosen = targets_.size();
    for (size_t i = 0; i < targets_.size() && chosen == targets_.size(); ++i) {
        const Target& t = targets_[i];
        if (t.kind == Kind::Button && glm::distance(point, t.center) <= t.radius && !Held(i)) chosen = i;
    }
    for (size_t i = 0; i < targets_.size() && chosen == targets_.size(); ++i) {
        const Target& t = targets_[i];
        if (t.kind != Kind::Button && t.zone.Contains(point) && !Held(i)) chosen = i;
    }
    if (chosen == targets_.size()) return;
    Component* widget = targets_[chosen].widget.get();
    // Checked after the choice is made, so a disabled widget absorbs the press and nothing beneath
    // it is tried.
    if (!widget || !widget->isActiveAndEnabled()) return;
    grabs_.push_back({finger, chosen});
    switch (targets_[chosen].kind) {
        case Kind::Stick: static_cast<JoystickArea*>(widget)->Down(point); break;
        case Kind::Button: static_cast<ButtonArea*>(widget)->PointerDown(); break;
        case Kind::Drag: static_cast<DragArea*>(widget)->Down(point); break;
    }
}

// Does no hit test: a stick or drag area keeps following its finger outside its zone. Buttons
// ignore movement, as only the point of release decides a click.
void TouchControls::Move(int finger, Vec2 point) {
    auto grab = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.finger == finger; });
    if (grab == grabs_.end()) return;
    Component* widget = targets_[grab->target].widget.get();
    if (!widget) return;
    switch (targets_[grab->target].kind) {
        case Kind::Stick: static_cast<JoystickArea*>(widget)->Drag(point); break;
        case Kind::Drag: static_cast<DragArea*>(widget)->Drag(point); break;
        case Kind::Button: break;
    }
}

void TouchControls::Release(int finger, Vec2 point, bool completed) {
    auto grab = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.finger == finger; });
    if (grab == grabs_.end()) return;
    // This reference points into targets_, so it outlives the erase below, while the grab iterator
    // does not. Erasing before the widget check frees the target even when its widget is gone.
    const Target& target = targets_[grab->target];
    grabs_.erase(grab);
    Component* widget = target.widget.get();
    if (!widget) return;
    switch (target.kind) {
        case Kind::Stick: static_cast<JoystickArea*>(widget)->Up(); break;
        case Kind::Button: {
            auto* button = static_cast<ButtonArea*>(widget);
            // PointerUp runs for every release of a live button and comes before the click; a
            // canceled touch gets only the PointerUp.
            button->PointerUp();
            // A tap counts when the finger lifts on the button it pressed.
            if (completed && glm::distance(point, target.center) <= target.radius) button->PointerClick();
            break;
        }
        case Kind::Drag: {
            auto* area = static_cast<DragArea*>(widget);
            area->EndDrag(point);
            area->Up();
            break;
        }
    }
}

// Returns the centre and radius given to AddButton for the first live button on this axis, or
// nullopt if there is none.
std::optional<std::pair<Vec2, float>> TouchControls::ButtonPlace(std::string_view axis) const {
    for (const Target& t : targets_)
        if (t.kind == Kind::Button)
            if (const auto* button = static_cast<const ButtonArea*>(t.widget.get()); button && button->axis == axis)
                return std::pair{t.center, t.radius};
    return std::nullopt;
}

std::vector<TouchControls::ButtonShape> TouchControls::Buttons() const {
    std::vector<ButtonShape> out;
    // Lists every registered button, including those whose widget is disabled or gone, which Draw
    // skips.
    for (const Target& t : targets_)
        if (t.kind == Kind::Button) out.push_back({t.label, t.center, t.radius});
    return out;
}

// Press tests this before adding a grab, which keeps each target to one finger at a time.
bool TouchControls::Held(size_t target) const {
    return std::any_of(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.target == target; });
}

void TouchControls::Draw() const {
    for (size_t i = 0; i < targets_.size(); ++i) {
        const Target& t = targets_[i];
        const Component* widget = t.widget.get();
        if (!widget || !widget->isActiveAndEnabled()) continue;
        if (t.kind == Kind::Stick) {
            const auto* stick = static_cast<const JoystickArea*>(widget);
            if (!stick->Pad.visible) continue;
            // The ring's radius is factor, the same limit at which JoystickArea::Drag stops the
            // knob.
            overlay::Circle(stick->Pad.position, stick->factor, Held(i) ? kActive : kIdle, 3);
            overlay::FilledCircle(stick->JoystickClick.position, stick->factor * 0.4f, Held(i) ? kActive : kIdle);
        } else if (t.kind == Kind::Button) {
            if (Held(i))
                overlay::FilledCircle(t.center, t.radius, kIdle);
            overlay::Circle(t.center, t.radius, Held(i) ? kActive : kIdle, 3);
            // Without a labelText function the stored label is drawn as it is, which for the
            // default layout is the text key.
            overlay::Label(t.center, labelText ? labelText(t.label) : t.label, kActive);
        }
    }
}

}  // namespace hd
