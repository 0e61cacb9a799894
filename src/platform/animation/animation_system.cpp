/*
 * Advances an engine's enabled animators by one time step per Animate call. Animators join through
 * Add and leave through Remove, both harmless when repeated. Each one in the snapshot is checked
 * again just before its turn, since an earlier animator's events may have changed it.
 */
#include "platform/animation/animation.h"

#include <algorithm>

namespace hd {

AnimationSystem& AnimationSystem::Of(Engine& engine) {
    if (auto* system = engine.FindSystem<AnimationSystem>()) return *system;
    return engine.AddSystem<AnimationSystem>();
}

void AnimationSystem::Add(Animator& animator) {
    if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end())
        animators_.push_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
    animators_.erase(std::remove(animators_.begin(), animators_.end(), &animator), animators_.end());
}

void AnimationSystem::Animate(float dt) {
    // Events may enable, disable or destroy animators; walk a snapshot through weak handles.
    std::vector<Ref<Animator>> snapshot(animators_.begin(), animators_.end());
    for (const Ref<Animator>& animator : snapshot)
        if (animator && animator->isActiveAndEnabled() && !animator->gameObject().destroyQueued())
            animator->Advance(dt);
}

}  // namespace hd
