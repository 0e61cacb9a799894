#pragma once
// The local player's camera rig: follows the player from above at a fixed oblique angle and
// blends between camera states (the play view and the building view).
#include "platform/core/object.h"

namespace hd {

class Camera;

struct CameraState {
    Vec3 Pivot{0};
    Vec3 Offset{0};
    Vec3 Rotation{0};     ///< Euler degrees
    Vec3 Orientation{0};  ///< blended, not used for placing the camera
    float FOV = 60;

    static CameraState TopDown() { return {{0, 11, 0}, {0, -7, -2.5f}, {50, -30, 0}, {0, 0, 0}, 60}; }
    /// Higher and steeper than the play view: the grid and the preview around the player.
    static CameraState Building() { return {{0, 16, 0}, {0, -9, -3}, {62, -30, 0}, {0, 0, 0}, 60}; }
    static CameraState Default() { return {{0, 2, 0}, {0.64f, 0.1f, -5}, {0, 0, 0}, {0, 0, 0}, 60}; }
};

class CameraControll : public Component {
public:
    Ref<GameObject> target;
    CameraState currentState;
    CameraState cameraState = CameraState::TopDown();
    CameraState BuildingState = CameraState::Building();
    Camera* mainCamera = nullptr;
    Vec3 pivot{0}, offset{0}, rotation{0}, orientation{0};
    Vec3 offsetDirection{0};
    Vec3 _motorPosition{0};
    Quat _motorRotation{1, 0, 0, 0};
    float _motorPivotSpeed = 1;

    void Awake() override;
    void LateUpdate() override;

    /// Rotation about the vertical axis by the current view yaw: the frame movement input uses.
    Quat ScreenSpace() const;
    void PlayerCameraState() { currentState = cameraState; }
    void BuildingCameraState() { currentState = BuildingState; }
    void SetOffsetDirection(Vec3 v) { offsetDirection = v; }

private:
    /// Moves the blended values toward the current state by `t` (and the field of view by `fovT`).
    void Blend(float t, float fovT);
    void Place();
};

}  // namespace hd
