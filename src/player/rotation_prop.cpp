/*
 * Multiplies each frame's turn onto the right of the local rotation, so the axes are the object's
 * own.
 */
#include "player/rotation_prop.h"

#include "platform/core/engine.h"
#include "ui/controls/controls.h"

namespace hd {

void Rotation::Update() {
    if (!key.empty() && !JoystickManager::GetPress(key)) return;
    transform().SetLocalRotation(transform().localRotation() * math::EulerDegrees(vector * speed * engine().time().deltaTime));
}

}  // namespace hd
