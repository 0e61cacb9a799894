// Animation parameters of the player character. They are set here at once; in a room the
// same call goes to the other copies as a remote call ("_AnimSetFloat" for `AnimSetFloat`).
#include "platform/animation/animation.h"
#include "platform/net/net.h"
#include "player/player.h"

namespace hd {
namespace {

void Send(net::NetworkView* view, std::string_view method, net::NetArgs args) {
    if (view) view->service()->Rpc(*view, method, net::RpcTarget::Others, std::move(args));
}

}  // namespace

void Player::AnimSetFloat(std::string_view key, float value) {
    if (!anim || anim->GetFloat(key) == value) return;
    _AnimSetFloat(key, value);
    Send(RoomView(), "_AnimSetFloat", {std::string(key), value});
}

void Player::AnimSetBool(std::string_view key, bool value) {
    if (!anim || anim->GetBool(key) == value) return;
    _AnimSetBool(key, value);
    Send(RoomView(), "_AnimSetBool", {std::string(key), value});
}

void Player::AnimSetInt(std::string_view key, int value) {
    if (!anim || anim->GetInt(key) == value) return;
    _AnimSetInt(key, value);
    Send(RoomView(), "_AnimSetInt", {std::string(key), int32_t(value)});
}

void Player::AnimSetTrigget(std::string_view key) {
    _AnimSetTrigget(key);
    Send(RoomView(), "_AnimSetTrigget", {std::string(key)});
}

void Player::_AnimSetFloat(std::string_view key, float value) {
    if (anim) anim->SetFloat(key, value);
}

void Player::_AnimSetBool(std::string_view key, bool value) {
    if (anim) anim->SetBool(key, value);
}

void Player::_AnimSetInt(std::string_view key, int value) {
    if (anim) anim->SetInt(key, value);
}

void Player::_AnimSetTrigget(std::string_view key) {
    if (anim) anim->SetTrigger(key);
}

void Player::SetLayersWeight(int weight) {
    _SetLayersWeight(weight);
    Send(RoomView(), "_SetLayersWeight", {int32_t(weight)});
}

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
