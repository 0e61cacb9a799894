#include "player/camera_inventory.h"

#include "platform/core/engine.h"
#include "ui/controls/controls.h"

#include <cmath>

namespace hd {

float CameraInventory::TargetYaw() const {
    // The character's yaw taken the short way round from the view's current yaw.
    const float yaw = target ? target->transform().eulerAngles().y : 0;
    return rotationX + std::remainder(yaw - rotationX, 360.0f);
}

void CameraInventory::Start() {
    Transform* root = &transform();
    while (root->parent()) root = root->parent();
    if (!target) target = &root->gameObject();
    if (&target->transform() != &transform()) {
        const Transform& player = target->transform();
        const Vec3 local = glm::inverse(player.rotation()) * (transform().position() - player.position());
        if (glm::length(local) > 1e-4f) offset = local;
    }
    rotationX = _rotationX = TargetYaw();
    Place();
}

void CameraInventory::OnEnable() {
    // Opening the screens shows the character from the front at once.
    rotationX = _rotationX = TargetYaw();
    timerResetRot = 0;
    disactiveRot = true;
    if (target) Place();
}

void CameraInventory::LateUpdate() {
    if (!target) return;
    const double now = engine().time().unscaledTime;
    Vec2 d = JoystickManager::GetAxis("RotateCam");
    const bool input = glm::length(d) > 1e-4f;
    if (input) d = glm::normalize(d);
    if (!input && !disactiveRot) timerResetRot = float(now) + timeReset;
    disactiveRot = !input;
    if (!input && now >= timerResetRot) _rotationX = TargetYaw();
    _rotationX += d.x * speedRot;
    // The smoothing runs on real time: the screens pause the game.
    rotationX = glm::mix(rotationX, _rotationX, glm::min(1.0f, engine().time().unscaledDeltaTime * speedRot * 0.5f));
    Place();
}

void CameraInventory::Place() {
    const Transform& player = target->transform();
    const Quat yaw = math::EulerDegrees({0, rotationX, 0});
    transform().SetPosition(player.position() + yaw * offset);
    // Turned back toward the character, tilted down to its chest.
    const Vec3 toChest = player.position() + Vec3(0, 1.0f, 0) - transform().position();
    const float pitch = glm::degrees(std::atan2(-toChest.y, glm::length(Vec2(toChest.x, toChest.z))));
    transform().SetRotation(math::EulerDegrees({pitch, rotationX + _rotationY, 0}));
}

}  // namespace hd
