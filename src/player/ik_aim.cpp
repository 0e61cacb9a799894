/*
 * Eases the look-at weight toward 1 while a weapon object is held, otherwise toward 0, and hands
 * it to the animator.
 */
#include "player/ik_aim.h"

#include "combat/weapons.h"
#include "platform/core/engine.h"

namespace hd {

void IKAIM::Update() {
    const auto* weapons = gameObject().GetComponent<combat::WeaponManager>();
    const float goal = weapons && weapons->weaponObj ? 1.0f : 0.0f;
    // The cap at 1 keeps a long frame from overshooting the goal.
    lookIKWeight = glm::mix(lookIKWeight, goal, glm::min(1.0f, engine().time().deltaTime * handSpeed));
}

void IKAIM::OnAnimatorLookAt(Animator& animator) {
    animator.SetLookAtWeight(lookIKWeight, bodyWeight, headWeight, eyesWeight, clampWeight);
    if (targetPos) animator.SetLookAtPosition(targetPos->transform().position());
}

}  // namespace hd
