/*
 * Connects one Ui to the engine's frame: a listener on Input feeds it at frame start, and an
 * overlay on the renderer builds and paints its draw list. Within FrameStart() the order is screen
 * size, layout, input, then timers, so that input meets current rectangles. BuildFrame() lays out
 * again because input or game code may have changed the tree since. Either system may be absent,
 * in which case its hook is not registered.
 */
#include "platform/ui/ui_system.h"

#include "platform/input/input.h"
#include "platform/render/renderer.h"

#include <cmath>

namespace hd::ui {

UiSystem& UiSystem::Of(Engine& engine) {
    if (UiSystem* found = Find(engine)) return *found;
    return engine.AddSystem<UiSystem>(engine);
}

UiSystem* UiSystem::Find(Engine& engine) { return engine.FindSystem<UiSystem>(); }

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    ui_.advance = FontAdvance();
    // Hooks are made only here, so an Input system or renderer added to the engine later is not
    // picked up.
    if (Input* input = engine.FindSystem<Input>()) inputListener_ = input->AddFrameStartListener([this] { FrameStart(); });
    if (Renderer* renderer = engine.FindSystem<Renderer>()) overlay_ = renderer->AddOverlay([this] {
        BuildFrame();
        Paint();
    });
}

// The engine takes its systems down together; Shutdown() already let go of the others.
UiSystem::~UiSystem() = default;

void UiSystem::Shutdown() {
    if (Input* input = engine_.FindSystem<Input>(); input && inputListener_) {
        input->RemoveFrameStartListener(inputListener_);
        input->SetPointerCaptured(false);
    }
    if (Renderer* renderer = engine_.FindSystem<Renderer>(); renderer && overlay_) renderer->RemoveOverlay(overlay_);
    // Zero means not registered, so a second call removes nothing.
    inputListener_ = overlay_ = 0;
}

bool UiSystem::Covers(Vec2 p) const { return ui_.Covers(ToUi(p)); }

void UiSystem::FrameStart() {
    // Without a renderer the Ui keeps the screen size it already has.
    Vec2 size = ui_.screenSize();
    if (const Renderer* renderer = engine_.FindSystem<Renderer>()) size = Vec2(renderer->screenSize());
    ui_.SetScreen(size, uiScale_, dpi_);
    ui_.Layout();
    if (Input* input = engine_.FindSystem<Input>()) Feed(*input);
    ui_.Tick(engine_.time().unscaledDeltaTime);
}

void UiSystem::Feed(Input& input) {
    // Pointer: the mouse, or the first finger while it is down.
    const Vec2 mouse = ToUi(input.mousePosition());
    // A press also updates the position first, as it can arrive without any movement.
    if (input.mouseDelta() != Vec2(0) || input.GetKeyDown(Key::Mouse0)) ui_.PointerMove(mouse);
    if (input.GetKeyDown(Key::Mouse0)) mouseOnUi_ = ui_.PointerDown(mouse);
    if (input.GetKeyUp(Key::Mouse0)) {
        ui_.PointerUp(mouse);
        mouseOnUi_ = false;
    }
    if (input.mouseScroll() != 0) ui_.Scroll(mouse, input.mouseScroll());
    for (const Touch& t : input.touches()) {
        const Vec2 p = ToUi(t.position);
        // Only a finger that lands on the UI while none is followed is adopted; it is then
        // followed until it lifts, even off the widget.
        if (t.phase == TouchPhase::Began && finger_ == -2 && ui_.Covers(p)) {
            finger_ = t.fingerId;
            ui_.PointerMove(p);
            ui_.PointerDown(p);
        } else if (t.fingerId == finger_) {
            ui_.PointerMove(p);
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
                ui_.PointerUp(p);
                finger_ = -2;
            }
        }
    }
    // Capture lasts while a press that began on the UI is held, so dragging off a widget does not
    // hand the mouse to the game.
    input.SetPointerCaptured(mouseOnUi_ || ui_.Covers(mouse));

    if (!ui_.ActiveScope() && !ui_.popup()) {
        // Forgetting the held direction makes one still pushed when a screen opens count as fresh.
        moveHeld_ = Vec2(0);
        return;
    }
    // Focus moves on a fresh push of the move keys, the pad's stick or its cross.
    const Widget* focus = ui_.focus();
    // While a text field has the focus, the named move axes and "Use" are not read, since their
    // keys may be letters being typed. Arrows and the pad's cross still move the focus.
    const bool typing = focus && focus->WantsText();
    Vec2 move(0);
    if (!typing) move = Vec2(input.GetAxis("MoveHorizontal"), input.GetAxis("MoveVertical"));
    if (input.GetKey(Key::LeftArrow) || input.GetKey(Key::PadDpadLeft)) move.x = -1;
    if (input.GetKey(Key::RightArrow) || input.GetKey(Key::PadDpadRight)) move.x = 1;
    if (input.GetKey(Key::UpArrow) || input.GetKey(Key::PadDpadUp)) move.y = 1;
    if (input.GetKey(Key::DownArrow) || input.GetKey(Key::PadDpadDown)) move.y = -1;
    // Steps once per push: going from 0.3 to 0.7 crosses the threshold and moves the focus, while
    // 0.7 to 0.9 does not.
    const auto fresh = [](float now, float before, float sign) { return now * sign > 0.5f && before * sign <= 0.5f; };
    if (fresh(move.x, moveHeld_.x, 1)) ui_.Navigate(Dir::Right);
    if (fresh(move.x, moveHeld_.x, -1)) ui_.Navigate(Dir::Left);
    if (fresh(move.y, moveHeld_.y, 1)) ui_.Navigate(Dir::Up);
    if (fresh(move.y, moveHeld_.y, -1)) ui_.Navigate(Dir::Down);
    moveHeld_ = move;

    if (!input.inputString().empty()) ui_.TypeText(input.inputString());
    if (input.GetKeyDown(Key::Backspace)) ui_.Backspace();
    const bool use = readsUseAndCancel && !typing && input.GetButtonDown("Use");
    if (input.GetKeyDown(Key::Return) || input.GetKeyDown(Key::PadA) || use) ui_.Activate();
    if (readsUseAndCancel && input.GetButtonDown("Cancel")) ui_.Cancel();
}

const DrawList& UiSystem::BuildFrame() {
    ui_.Layout();
    ui_.Build(list_);
    return list_;
}

}  // namespace hd::ui
