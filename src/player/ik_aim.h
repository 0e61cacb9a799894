#pragma once
// Look-at aiming of the character: while a weapon is held the chest and head turn toward the
// aim point, blending in and out over `1 / handSpeed` seconds or so.
#include "platform/animation/animation.h"
#include "platform/core/object.h"

namespace hd {

class IKAIM : public Component, public AnimatorLookAtPass {
public:
    float handSpeed = 4;
    float lookIKWeight = 0;
    float eyesWeight = 0;
    float headWeight = 1;
    float bodyWeight = 0.6f;
    float clampWeight = 0.5f;
    /// The aim point.
    Ref<GameObject> targetPos;

    void Update() override;
    void OnAnimatorLookAt(Animator& animator) override;
};

}  // namespace hd
