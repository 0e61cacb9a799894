#pragma once
// What an Animator keeps between frames: its bindings to transforms, parameter values and
// each layer's playing states. Shared by the Animator's API and its per-frame step.
#include "platform/animation/detail/controller_data.h"

#include <set>

namespace hd {

namespace detail {

enum PropertyBit : uint8_t { kPosition = 1, kRotation = 2, kScale = 4 };

struct PlayingState {
    int state = -1;
    double normalized = 0;  // double: looping states run for hours without losing event timing
};

/// Weighted sums of one layer's clip values per binding.
struct PoseSum {
    Vec3 position{0}, scale{0};
    Quat rotation{0, 0, 0, 0};
    float positionWeight = 0, rotationWeight = 0, scaleWeight = 0;
};

struct LayerRuntime {
    PlayingState current, next;
    bool fading = false;
    float fadeElapsed = 0, fadeDuration = 0;
    float weight = 1;
    std::vector<bool> inMask;  // per binding
};

/// Seconds per loop of a state at speed 1 (a blend tree's is its children's weighted mean).
float StateLength(const ControllerData& data, const State& state, const std::vector<float>& weights);

/// The clip of a plain state, or of child `child` of a blend tree.
inline int ClipOf(const Motion& m, size_t child) {
    return m.kind == Motion::Kind::Clip ? m.clip : m.children[child].clip;
}

}  // namespace detail

/// One transform the controller drives, with the pose it had when bound.
struct Animator::Binding {
    Ref<GameObject> object;
    Transform* transform = nullptr;
    uint8_t properties = 0;  // PropertyBits the controller drives
    Vec3 restPosition{0}, restScale{1};
    Quat restRotation{1, 0, 0, 0};
    Vec3 position{0}, scale{1};  // this frame's pose
    Quat rotation{1, 0, 0, 0};
};

struct Animator::Runtime {
    std::vector<float> values;  // parameter values; bools and triggers 0/1
    std::vector<Binding> bindings;
    std::vector<std::vector<int>> curveBinding;  // [clip][curve] -> binding, -1 when missing
    std::vector<detail::LayerRuntime> layers;
    std::vector<detail::PoseSum> sums;
    int headBone = -1, bodyBone = -1;
    mutable std::set<std::string, std::less<>> reported;
};

}  // namespace hd
