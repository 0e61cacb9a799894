// The Animator's API: binding a controller, parameters, layers and direct state changes.
#include "platform/animation/detail/animator_runtime.h"
#include "platform/core/log.h"

#include <algorithm>

namespace hd {

using namespace detail;

namespace {

// Turns a curve's property into the bit that Binding::properties collects; a value outside the
// enum gives 0 and marks nothing.
uint8_t BitOf(CurveProperty p) {
    switch (p) {
        case CurveProperty::Position:
            return kPosition;
        case CurveProperty::Rotation:
            return kRotation;
        case CurveProperty::Scale:
            return kScale;
    }
    return 0;
}

}  // namespace

namespace detail {

// A blend's length is the weighted sum of its children's lengths: weights 0.25 and 0.75 over clips
// of 1 s and 2 s give 0.25 + 1.5 = 1.75 s. Advance divides by the result, so the blended clips
// move at one normalised rate.
float StateLength(const ControllerData& data, const State& state, const std::vector<float>& weights) {
    if (state.motion.kind == Motion::Kind::Clip) return data.clips[size_t(state.motion.clip)].length;
    float length = 0;
    for (size_t i = 0; i < weights.size(); ++i)
        length += weights[i] * data.clips[size_t(state.motion.children[i].clip)].length;
    // Keeps that division finite when the weights are empty or add up to zero.
    return std::max(length, 1e-4f);
}

}  // namespace detail

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::OnEnable() {
    AnimationSystem::Of(engine()).Add(*this);
}
// Uses FindSystem instead of Of, so disabling an animator does not create the system just to leave
// it.
void Animator::OnDisable() {
    if (auto* system = engine().FindSystem<AnimationSystem>()) system->Remove(*this);
}

// The set of reported messages lives in the runtime, so binding a controller starts it afresh, and
// without a runtime the message is logged on each call.
void Animator::ReportOnce(const std::string& message) const {
    if (!runtime_ || runtime_->reported.insert(message).second) log::Error(message);
}

// --- binding ------------------------------------------------------------------------------

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    if (runtime_)  // put the parts back, so the new controller binds to the true rest pose
        for (const Binding& b : runtime_->bindings)
            if (b.object) {
                b.transform->SetLocalPosition(b.restPosition);
                b.transform->SetLocalRotation(b.restRotation);
                b.transform->SetLocalScale(b.restScale);
            }
    controller_ = std::move(controller);
    // Drops the old bindings, so the rest pose has to be put back before this. With a null
    // controller the animator stays without a runtime, and Advance then does nothing.
    runtime_.reset();
    if (!controller_) return;
    const ControllerData& data = controller_->data();
    runtime_ = std::make_unique<Runtime>();
    Runtime& rt = *runtime_;
    for (const Parameter& p : data.parameters) rt.values.push_back(p.defaultValue);

    // Returns the index of the binding for a path, adding one on first use, or -1 if the object is
    // missing. Comparing transforms instead of paths gives each object a single binding, shared by
    // its position, rotation and scale curves.
    auto bind = [&](const std::string& path, uint8_t property) -> int {
        Transform* t = path.empty() ? &transform() : transform().Find(path);
        if (!t) {
            ReportOnce(fmt::format("'{}': controller {} animates '{}', which the object does not have",
                                   gameObject().name(), data.source, path));
            return -1;
        }
        for (size_t i = 0; i < rt.bindings.size(); ++i)
            if (rt.bindings[i].transform == t) {
                rt.bindings[i].properties |= property;
                return int(i);
            }
        Binding b;
        b.object = Ref<GameObject>(t->gameObject());
        b.transform = t;
        b.properties = property;
        // The pose found at binding time becomes the rest pose from which Advance builds each
        // frame.
        b.restPosition = t->localPosition();
        b.restRotation = t->localRotation();
        b.restScale = t->localScale();
        rt.bindings.push_back(b);
        return int(rt.bindings.size() - 1);
    };
    // curveBinding[clip][curve] runs parallel to the clips and their curves. A failed bind still
    // stores its -1, or later curves would shift onto the wrong bindings.
    for (const Clip& clip : data.clips) {
        auto& slots = rt.curveBinding.emplace_back();
        for (const Curve& curve : clip.curves) slots.push_back(bind(curve.path, BitOf(curve.property)));
    }
    // Bones are bound with kRotation even if no clip turns them. Advance then rewrites their
    // rotation each step, so the look-at turn starts from the pose and does not pile up from frame
    // to frame.
    auto bone = [&](std::string_view name) {
        auto it = data.bones.find(name);
        return it == data.bones.end() ? -1 : bind(it->second, kRotation);
    };
    rt.headBone = bone("Head");
    rt.bodyBone = bone("Chest");
    if (rt.bodyBone < 0) rt.bodyBone = bone("Spine");

    // Layers come after clips and bones because inMask holds one flag per binding and needs the
    // finished list. An object is in the mask if it is a listed root or lies below one. An empty
    // mask lets everything in, while a mask whose paths all fail lets nothing in.
    for (const Layer& layer : data.layers) {
        LayerRuntime& lr = rt.layers.emplace_back();
        lr.current.state = layer.defaultState;
        lr.weight = layer.weight;
        std::vector<Transform*> roots;
        for (const std::string& path : layer.mask)
            if (Transform* t = path.empty() ? &transform() : transform().Find(path))
                roots.push_back(t);
            else
                ReportOnce(fmt::format("'{}': layer '{}' of {} masks '{}', which the object does not have",
                                       gameObject().name(), layer.name, data.source, path));
        for (const Binding& b : rt.bindings) {
            bool in = layer.mask.empty();
            for (Transform* r : roots) in |= b.transform == r || b.transform->IsChildOf(*r);
            lr.inMask.push_back(in);
        }
    }
    // The base layer runs at full weight whatever the controller says, and SetLayerWeight leaves
    // it alone.
    if (!rt.layers.empty()) rt.layers[0].weight = 1;
    rt.sums.resize(rt.bindings.size());
}

Transform* Animator::GetBoneTransform(std::string_view bone) const {
    if (!controller_) return nullptr;
    const auto& bones = controller_->data().bones;
    auto it = bones.find(bone);
    if (it == bones.end()) return nullptr;
    return it->second.empty() ? &transform() : transform().Find(it->second);
}

// --- parameters ---------------------------------------------------------------------------

int Animator::ParameterIndex(std::string_view name, AnimatorParameterType type) const {
    if (!runtime_) return -1;
    const auto& params = controller_->data().parameters;
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].name == name) {
            // The parser rejects duplicate names, so a match of the wrong type ends the search and
            // is reported like a missing one: SetFloat on an int parameter changes nothing.
            if (params[i].type == type) return int(i);
            break;
        }
    ReportOnce(fmt::format("'{}': controller {} has no {} parameter \"{}\"", gameObject().name(),
                           controller_->source(),
                           type == AnimatorParameterType::Float  ? "float"
                           : type == AnimatorParameterType::Int  ? "int"
                           : type == AnimatorParameterType::Bool ? "bool"
                                                                 : "trigger",
                           name));
    return -1;
}

// Asks without logging, unlike the setters and getters, which report an unknown name through
// ParameterIndex.
bool Animator::HasParameter(std::string_view name, AnimatorParameterType type) const {
    if (!controller_) return false;
    for (const Parameter& p : controller_->data().parameters)
        if (p.name == name && p.type == type) return true;
    return false;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (int i = ParameterIndex(name, AnimatorParameterType::Float); i >= 0)
        runtime_->values[size_t(i)] = value;
}
// Parameters of every type share one float array; whole numbers up to 16777216 in size are held
// exactly.
void Animator::SetInt(std::string_view name, int value) {
    if (int i = ParameterIndex(name, AnimatorParameterType::Int); i >= 0)
        runtime_->values[size_t(i)] = float(value);
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = ParameterIndex(name, AnimatorParameterType::Bool); i >= 0)
        runtime_->values[size_t(i)] = value ? 1.0f : 0.0f;
}
// The value stays 1 until a transition that tests it fires or ResetTrigger clears it.
void Animator::SetTrigger(std::string_view name) {
    if (int i = ParameterIndex(name, AnimatorParameterType::Trigger); i >= 0) runtime_->values[size_t(i)] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = ParameterIndex(name, AnimatorParameterType::Trigger); i >= 0) runtime_->values[size_t(i)] = 0;
}
float Animator::GetFloat(std::string_view name) const {
    int i = ParameterIndex(name, AnimatorParameterType::Float);
    return i >= 0 ? runtime_->values[size_t(i)] : 0;
}
int Animator::GetInt(std::string_view name) const {
    int i = ParameterIndex(name, AnimatorParameterType::Int);
    return i >= 0 ? int(runtime_->values[size_t(i)]) : 0;
}
bool Animator::GetBool(std::string_view name) const {
    int i = ParameterIndex(name, AnimatorParameterType::Bool);
    return i >= 0 && runtime_->values[size_t(i)] != 0;
}

// --- layers and states --------------------------------------------------------------------

int Animator::layerCount() const {
    // Gives 0 without a runtime, so the range checks on layer indices also protect the runtime_
    // access that follows them.
    return runtime_ ? int(runtime_->layers.size()) : 0;
}

int Animator::GetLayerIndex(std::string_view name) const {
    if (!controller_) return -1;
    const auto& layers = controller_->data().layers;
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == name) return int(i);
    return -1;
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0;
    return runtime_->layers[size_t(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (layer <= 0 || layer >= layerCount()) {
        if (layer != 0) ReportOnce(fmt::format("'{}': no animation layer {}", gameObject().name(), layer));
        return;
    }
    runtime_->layers[size_t(layer)].weight = math::Clamp01(weight);
}

// Cuts to the state at once and drops a running fade. normalizedTime counts in lengths of the
// state, so 0.5 starts halfway through.
bool Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (layer < 0 || layer >= layerCount()) {
        ReportOnce(fmt::format("'{}': no animation layer {}", gameObject().name(), layer));
        return false;
    }
    const Layer& data = controller_->data().layers[size_t(layer)];
    for (size_t i = 0; i < data.states.size(); ++i)
        if (data.states[i].name == state) {
            LayerRuntime& lr = runtime_->layers[size_t(layer)];
            lr.current = {int(i), normalizedTime};
            lr.fading = false;
            return true;
        }
    ReportOnce(fmt::format("'{}': layer '{}' of {} has no state \"{}\"", gameObject().name(), data.name,
                           controller_->source(), state));
    return false;
}

bool Animator::CrossFade(std::string_view state, float seconds, int layer) {
    if (layer < 0 || layer >= layerCount()) return Play(state, layer);
    LayerRuntime& lr = runtime_->layers[size_t(layer)];
    // Play overwrites the current state, so it is saved first. If a fade was already running, this
    // is the state being faded out, and the old fade target is dropped.
    const PlayingState from = lr.current;
    if (!Play(state, layer)) return false;
    if (seconds > 0) {
        // Play has done the name lookup and left the target in current; it moves to next and the
        // saved state returns as the source. With seconds at 0 or below, Play's cut stands.
        lr.next = lr.current;
        lr.current = from;
        lr.fading = true;
        lr.fadeElapsed = 0;
        lr.fadeDuration = seconds;
    }
    return true;
}

// During a fade this describes the state being left. normalizedTime is not wrapped: 2.25 on a
// looping state means a quarter into the third round. The loop flag comes from the motion's first
// clip.
AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer < 0 || layer >= layerCount()) return info;
    const ControllerData& data = controller_->data();
    const PlayingState& ps = runtime_->layers[size_t(layer)].current;
    const State& state = data.layers[size_t(layer)].states[size_t(ps.state)];
    info.name = state.name;
    info.normalizedTime = float(ps.normalized);
    info.length = StateLength(data, state, MotionWeights(state.motion, runtime_->values));
    info.loop = data.clips[size_t(ClipOf(state.motion, 0))].loop;
    return info;
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && runtime_->layers[size_t(layer)].fading;
}

// Only stores the settings, each limited to 0..1; ApplyLookAt uses them in the next Advance. The
// eyes weight is ignored.
void Animator::SetLookAtWeight(float weight, float body, float head, float /*eyes*/, float clamp) {
    lookAtWeight_ = math::Clamp01(weight);
    lookAtBody_ = math::Clamp01(body);
    lookAtHead_ = math::Clamp01(head);
    lookAtClamp_ = math::Clamp01(clamp);
}

}  // namespace hd
