#pragma once
// The parsed form of an animator controller. Indices refer into the vectors of ControllerData.
#include "platform/animation/animation.h"

#include <optional>

namespace hd::detail {

enum class CurveProperty { Position, Rotation, Scale };

struct Keyframe {
    float time = 0;
    Vec3 value{0};  ///< position/scale, or Euler degrees for rotation
    Quat rotation{1, 0, 0, 0};
};

struct Curve {
    std::string path;  ///< child transform path, "" for the animator's own object
    CurveProperty property = CurveProperty::Position;
    std::vector<Keyframe> keys;  ///< sorted by time, at least one
};

struct Clip {
    std::string name;
    float length = 1;
    bool loop = true;
    std::vector<Curve> curves;
    std::vector<AnimationEvent> events;  ///< sorted by time
};

struct BlendChild {
    int clip = -1;
    float threshold = 0;  ///< 1D
    Vec2 position{0};     ///< 2D
};

struct Motion {
    enum class Kind { Clip, Blend1D, Blend2D } kind = Kind::Clip;
    int clip = -1;
    int parameterX = -1, parameterY = -1;  ///< float parameters driving a blend tree
    std::vector<BlendChild> children;      ///< 1D: sorted by threshold
};

struct State {
    std::string name;
    Motion motion;
    float speed = 1;
    int speedParameter = -1;  ///< float parameter multiplying `speed`, or -1
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct Condition {
    int parameter = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct Transition {
    int from = -1;  ///< -1: any state
    int to = -1;
    float duration = 0;                ///< cross-fade, seconds
    std::optional<float> exitTime;     ///< normalised time the source state must reach
    bool canTransitionToSelf = false;  ///< any-state transitions only
    std::vector<Condition> conditions;
};

struct Layer {
    std::string name;
    float weight = 1;
    std::vector<std::string> mask;  ///< paths (with their children) this layer drives; empty for all
    std::vector<State> states;
    std::vector<Transition> transitions;  ///< any-state ones first, then in file order
    int defaultState = 0;
};

struct Parameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;  ///< bools and triggers: 0 or 1
};

struct ControllerData {
    std::string source;
    std::vector<Parameter> parameters;
    std::vector<Clip> clips;
    std::vector<Layer> layers;
    std::map<std::string, std::string, std::less<>> bones;  ///< bone name -> transform path
};

/// Blend weights of a motion's clips (one per child, or one for a plain clip) for the
/// given parameter values.
std::vector<float> MotionWeights(const Motion& motion, const std::vector<float>& parameters);

/// Value of a curve at `time` seconds (linear between keys, held past the ends).
Vec3 SampleVector(const Curve& curve, float time);
Quat SampleRotation(const Curve& curve, float time);

}  // namespace hd::detail
