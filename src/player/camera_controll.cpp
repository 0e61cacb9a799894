#include "player/camera_controll.h"

#include "platform/core/engine.h"
#include "platform/render/camera.h"

namespace hd {

void CameraControll::Awake() {
    currentState = cameraState;
    if (!mainCamera) mainCamera = gameObject().GetComponentInChildren<Camera>(true);
    Blend(1, 1);
    if (target) _motorPosition = target->transform().position();
    Place();
}

void CameraControll::Blend(float t, float fovT) {
    if (mainCamera) mainCamera->fieldOfView = glm::mix(mainCamera->fieldOfView, currentState.FOV, fovT);
    pivot = glm::mix(pivot, currentState.Pivot, t);
    offset = glm::mix(offset, currentState.Offset, t);
    rotation = glm::mix(rotation, currentState.Rotation, t);
    orientation = glm::mix(orientation, currentState.Orientation, t);
}

void CameraControll::LateUpdate() {
    if (!target) return;
    const Time& time = engine().time();
    const float dt = time.deltaTime;
    Blend(glm::min(1.0f, 6 * dt), glm::min(1.0f, 6 * time.fixedDeltaTime));
    _motorPivotSpeed = glm::mix(_motorPivotSpeed, 1.0f, glm::min(1.0f, 5 * dt));
    const float follow = glm::mix(glm::min(1.0f, 5 * dt), 1.0f, _motorPivotSpeed);
    _motorPosition = glm::mix(_motorPosition, target->transform().position(), follow);
    Place();
}

void CameraControll::Place() {
    const Quat q = math::EulerDegrees(rotation);
    Transform& cam = mainCamera ? mainCamera->transform() : transform();
    const Vec3 focus = _motorPosition + _motorRotation * pivot;
    const Vec3 position = focus + q * offset + offsetDirection;
    cam.SetPosition(position);
    // The camera looks along the view rotation: from its place above and behind, that axis
    // meets the ground at the followed point. (Aiming at the pivot plus that axis would look
    // up past the player.)
    cam.LookAt(position + q * math::Forward);
}

Quat CameraControll::ScreenSpace() const { return math::EulerDegrees({0, rotation.y, 0}); }

}  // namespace hd
