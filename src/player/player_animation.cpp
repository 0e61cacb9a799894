// Animation parameters of the player character. Offline (and on remote copies) they are set
// directly; in a room they go to every copy as remote calls, which the network module adds.
#include "platform/animation/animation.h"
#include "player/player.h"

namespace hd {

void Player::AnimSetFloat(std::string_view key, float value) {
    if (!anim || anim->GetFloat(key) == value) return;
    anim->SetFloat(key, value);
}

void Player::AnimSetBool(std::string_view key, bool value) {
    if (!anim || anim->GetBool(key) == value) return;
    anim->SetBool(key, value);
}

void Player::AnimSetInt(std::string_view key, int value) {
    if (!anim || anim->GetInt(key) == value) return;
    anim->SetInt(key, value);
}

void Player::AnimSetTrigget(std::string_view key) {
    if (anim) anim->SetTrigger(key);
}

void Player::SetLayersWeight(int weight) { _SetLayersWeight(weight); }

void Player::_SetLayersWeight(int weight) {
    if (!anim) return;
    if (_playerStates == States::Dead) {
        anim->SetLayerWeight(1, 0);
        return;
    }
    if (layerRamp_.running()) StopRoutine(layerRamp_);
    layerRamp_ = StartRoutine(RampLayer(weight));
}

Routine Player::RampLayer(int weight) {
    float w = anim->GetLayerWeight(1);
    const float target = float(weight);
    // Eases toward the target; snaps once the remaining difference can no longer be seen.
    while (w != target) {
        co_await Wait::Seconds(0.02f);
        w += (target - w) * 0.1f;
        if (std::abs(target - w) < 1e-3f) w = target;
        if (anim) anim->SetLayerWeight(1, w);
    }
}

}  // namespace hd
