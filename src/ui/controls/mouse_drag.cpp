/*
 * Drives the DragArea on the same object from a mouse button: a frame-start listener on the input
 * turns press, movement and release into Down, Drag, then EndDrag and Up.
 */
#include "ui/controls/controls.h"

namespace hd {

void MouseDrag::OnEnable() {
    if (Input* input = engine().FindSystem<Input>()) inputListener_ = input->AddFrameStartListener([this] { Route(); });
}

void MouseDrag::OnDisable() {
    if (Input* input = engine().FindSystem<Input>(); input && inputListener_) input->RemoveFrameStartListener(inputListener_);
    inputListener_ = 0;
    // Once the listener is gone the release would go unnoticed, so a drag in progress is ended
    // here.
    if (dragging_)
        if (DragArea* area = gameObject().GetComponent<DragArea>()) area->Up();
    dragging_ = false;
}

void MouseDrag::Route() {
    DragArea* area = gameObject().GetComponent<DragArea>();
    const Input* input = engine().FindSystem<Input>();
    if (!area || !input) return;
    const Vec2 pointer = input->mousePosition();
    if (input->GetKeyDown(button)) {
        dragging_ = true;
        area->Down(pointer);
    } else if (dragging_ && input->GetKey(button) && input->mouseDelta() != Vec2(0)) {
        // Like a pointer's drag event: only when the pointer moved.
        area->Drag(pointer);
    }
    // Tested apart from the branches above, so a button pressed and released within one frame
    // still ends its drag.
    if (dragging_ && !input->GetKey(button)) {
        dragging_ = false;
        area->EndDrag(pointer);
        area->Up();
    }
}

}  // namespace hd
