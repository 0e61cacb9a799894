#pragma once
// Animation: animator controllers loaded from JSON data, and the Animator component that
// plays them on an object's child transforms.
//
// A controller has parameters (float, int, bool, trigger), layers (weights, transform
// masks) and per layer a state machine: states play a clip or a 1D/2D blend tree, and
// transitions with conditions, exit times and cross-fades move between them. Clips are
// keyframed position/rotation/scale curves on child transforms (so characters built from
// primitives can walk, roll, strike and die) plus timed events that call a component
// method by name on the animator's object. Headless runs evaluate exactly the same way.
//
// Controller JSON (content/Animators/Humanoid.json is a full example):
//   "parameters":  [{"name", "type": float|int|bool|trigger, "default"}]
//   "bones":       {"Head": "Body/Head", ...}      bone name -> child path
//   "clips":       {"Walk": {"length", "loop" (true), "curves": [{"path", "property":
//                   position|rotation|scale, "keys": [[time, x, y, z], ...]}],
//                   "events": [{"time", "function", "int" | "float" | "string"}]}}
//   "layers":      [{"name", "weight", "mask": [paths], "defaultState",
//                    "states": [{"name", "clip" | "blendTree": {"type": 1d|2d, "parameter" |
//                               "parameters", "children": [{"clip", "threshold" | "position"}]},
//                               "speed", "speedParameter"}],
//                    "transitions": [{"from": state|any, "to", "duration" (s), "exitTime",
//                                     "canTransitionToSelf", "conditions": [{"parameter", "mode":
//                                     if|ifNot|greater|less|equals|notEqual, "threshold"}]}]}]
// Rotation keys are Euler degrees. A blend tree fires the events of its heaviest child only,
// so a footstep is not heard twice.
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/result.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace hd {

namespace detail {
struct ControllerData;
}  // namespace detail

class Animator;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

/// A timed event as stored in a clip: the method name and the argument values it may pass.
struct AnimationEvent {
    float time = 0;  ///< seconds into the clip
    std::string function;
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
};

/// Immutable controller data, shared by every Animator that plays it.
class AnimatorController {
public:
    /// Reads a controller from JSON. Errors name `source` (the file) and the place inside it.
    static Result<std::shared_ptr<const AnimatorController>> FromJson(const nlohmann::ordered_json& json,
                                                                      std::string_view source);
    /// Same from JSON text.
    static Result<std::shared_ptr<const AnimatorController>> Parse(std::string_view text,
                                                                   std::string_view source);

    ~AnimatorController();
    const std::string& source() const;
    const detail::ControllerData& data() const { return *data_; }

private:
    explicit AnimatorController(std::unique_ptr<detail::ControllerData> data);
    std::unique_ptr<detail::ControllerData> data_;
};

/// Event methods by name, per component type. Register a type's methods once at start-up:
///   AnimationEventMethods::Register<Player>("StopRolling", &Player::StopRolling);
/// A method takes nothing or one int, float or string; it gets the event's value of that type.
class AnimationEventMethods {
public:
    using Invoker = std::function<bool(Component&, const AnimationEvent&)>;

    template <typename T>
    static void Register(std::string name, void (T::*method)()) {
        Add(std::move(name), typeid(T), &Accepts<T>, [method](Component& c, const AnimationEvent&) {
            return Call<T>(c, [&](T& t) { (t.*method)(); });
        });
    }
    template <typename T>
    static void Register(std::string name, void (T::*method)(int)) {
        Add(std::move(name), typeid(T), &Accepts<T>, [method](Component& c, const AnimationEvent& e) {
            return Call<T>(c, [&](T& t) { (t.*method)(e.intParameter); });
        });
    }
    template <typename T>
    static void Register(std::string name, void (T::*method)(float)) {
        Add(std::move(name), typeid(T), &Accepts<T>, [method](Component& c, const AnimationEvent& e) {
            return Call<T>(c, [&](T& t) { (t.*method)(e.floatParameter); });
        });
    }
    template <typename T>
    static void Register(std::string name, void (T::*method)(const std::string&)) {
        Add(std::move(name), typeid(T), &Accepts<T>, [method](Component& c, const AnimationEvent& e) {
            return Call<T>(c, [&](T& t) { (t.*method)(e.stringParameter); });
        });
    }

    /// Calls `event.function` on `component` if its type (or a base) registered it. Main thread only.
    static bool Invoke(Component& component, const AnimationEvent& event);
    /// True if `component`'s type (or a base) registered a method of that name.
    static bool Has(const Component& component, std::string_view function);

private:
    template <typename T, typename F>
    static bool Call(Component& c, F&& f) {
        T* t = dynamic_cast<T*>(&c);
        if (!t) return false;
        f(*t);
        return true;
    }
    template <typename T>
    static bool Accepts(const Component& c) {
        return dynamic_cast<const T*>(&c) != nullptr;
    }
    static void Add(std::string name, std::type_index type, bool (*accepts)(const Component&), Invoker invoker);
};

/// Implemented by components that steer the look-at each frame (aiming); called on the
/// animator's object after the pose is computed and before the look-at is applied.
class AnimatorLookAtPass {
public:
    virtual ~AnimatorLookAtPass() = default;
    virtual void OnAnimatorLookAt(Animator& animator) = 0;
};

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;  ///< whole part counts completed loops
    float length = 0;          ///< seconds per loop at speed 1
    bool loop = false;
};

/// Plays an AnimatorController on its object and the object's children.
class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    /// Binds the controller's curves to the child transforms found by path; their current
    /// local poses become the rest pose. Missing paths are logged and skipped.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    /// Controller-wide playback speed (multiplies every state's speed).
    float speed = 1;
    /// Position keys are authored for a body of the controller's own build; a bigger, wider
    /// or smaller body of the same shape (bosses, fat zombies) multiplies them by its size
    /// against that build per axis, so every pose keeps its own proportions.
    Vec3 bodyScale{1};

    // Parameters. Unknown names or wrong types are logged once per name and ignored.
    void SetFloat(std::string_view name, float value);
    void SetInt(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInt(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    bool HasParameter(std::string_view name, AnimatorParameterType type) const;

    // Layers. Layer 0 always plays at full weight.
    int layerCount() const;
    /// Index of the layer with this name, or -1.
    int GetLayerIndex(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    /// Jumps to a state now. False (and logged) for an unknown state or layer.
    bool Play(std::string_view state, int layer = 0, float normalizedTime = 0);
    /// Blends into a state over `seconds`.
    bool CrossFade(std::string_view state, float seconds, int layer = 0);
    AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;

    // Look-at: turns the "Chest" (or "Spine") and "Head" bones toward a point.
    void SetLookAtPosition(Vec3 position) { lookAtPosition_ = position; }
    /// `clamp` 0 turns freely, 1 not at all (0.5: up to 90 degrees).
    void SetLookAtWeight(float weight, float body = 0, float head = 1, float eyes = 0, float clamp = 0.5f);
    /// The transform a bone name of the controller's "bones" table maps to, or null.
    Transform* GetBoneTransform(std::string_view bone) const;

    /// Advances by `dt` scaled seconds: state machines, events, pose. Called by AnimationSystem.
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Binding;
    struct Runtime;

    int ParameterIndex(std::string_view name, AnimatorParameterType type) const;
    void ReportOnce(const std::string& message) const;
    bool FireEvent(const AnimationEvent& event, std::string_view clip);
    void ApplyLookAt();

    std::shared_ptr<const AnimatorController> controller_;
    std::unique_ptr<Runtime> runtime_;
    Vec3 lookAtPosition_{0};
    float lookAtWeight_ = 0, lookAtBody_ = 0, lookAtHead_ = 1, lookAtClamp_ = 0.5f;
};

/// Advances every enabled Animator once a frame, in the engine's animation stage.
class AnimationSystem final : public EngineSystem {
public:
    /// The engine's animation system, added on first use.
    static AnimationSystem& Of(Engine& engine);

    void Animate(float dt) override;
    void Add(Animator& animator);
    void Remove(Animator& animator);

private:
    std::vector<Animator*> animators_;
};

}  // namespace hd
