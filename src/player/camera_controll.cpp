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
    cam.SetPosition(focus + q * offset + offsetDirection);
    cam.LookAt(focus + q * math::Forward);
}

Quat CameraControll::ScreenSpace() const { return math::EulerDegrees({0, rotation.y, 0}); }

}  // namespace hd
