#pragma once
// The inventory preview: a second camera in front of the player's character, shown while the
// inventory screens are open. A swipe or a right-drag ("RotateCam") turns it around the
// character; three seconds without input swing it back to the character's front.
#include "platform/core/object.h"

namespace hd {

class CameraInventory : public Component {
public:
    /// The camera's place relative to the character's front (taken from where it starts).
    Vec3 offset{0, 1.2f, 2.6f};
    float speedRot = 1;
    /// Yaw the view is turning to, the smoothed yaw, and the turn that makes it face the character.
    float _rotationX = 0, rotationX = 0, _rotationY = 180;
    Ref<GameObject> target;
    float timeReset = 3;
    float timerResetRot = 0;
    /// Input was seen last frame (its end starts the reset timer).
    bool disactiveRot = true;

    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    float TargetYaw() const;
    void Place();
};

}  // namespace hd
