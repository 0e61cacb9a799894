// The Animator: parameters, per-layer state machines, timed events and the pose it writes.
#include "platform/animation/detail/controller_data.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace hd {

using namespace detail;

namespace {

enum PropertyBit : uint8_t { kPosition = 1, kRotation = 2, kScale = 4 };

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

/// The clip whose events a state fires: its own, or the heaviest child of a blend tree.
int EventClip(const Motion& m, const std::vector<float>& weights) {
    if (m.kind == Motion::Kind::Clip) return m.clip;
    size_t best = 0;
    for (size_t i = 1; i < weights.size(); ++i)
        if (weights[i] > weights[best]) best = i;
    return m.children[best].clip;
}

int ClipOf(const Motion& m, size_t child) {
    return m.kind == Motion::Kind::Clip ? m.clip : m.children[child].clip;
}

}  // namespace

struct Animator::Binding {
    Ref<GameObject> object;
    Transform* transform = nullptr;
    uint8_t properties = 0;  // which ones the controller drives
    Vec3 restPosition{0}, restScale{1};
    Quat restRotation{1, 0, 0, 0};
    Vec3 position{0}, scale{1};
    Quat rotation{1, 0, 0, 0};
};

namespace detail {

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

}  // namespace detail

struct Animator::Runtime {
    std::vector<float> values;  // parameter values; bools and triggers 0/1
    std::vector<Binding> bindings;
    std::vector<std::vector<int>> curveBinding;  // [clip][curve] -> binding, -1 when missing
    std::vector<LayerRuntime> layers;
    std::vector<PoseSum> sums;
    int headBone = -1, bodyBone = -1;
    mutable std::set<std::string, std::less<>> reported;
};

namespace {

float StateLength(const ControllerData& data, const State& state, const std::vector<float>& weights) {
    if (state.motion.kind == Motion::Kind::Clip) return data.clips[size_t(state.motion.clip)].length;
    float length = 0;
    for (size_t i = 0; i < weights.size(); ++i)
        length += weights[i] * data.clips[size_t(state.motion.children[i].clip)].length;
    return std::max(length, 1e-4f);
}

bool ConditionHolds(const Condition& c, const std::vector<float>& values) {
    const float v = values[size_t(c.parameter)];
    switch (c.mode) {
        case ConditionMode::If:
            return v != 0;
        case ConditionMode::IfNot:
            return v == 0;
        case ConditionMode::Greater:
            return v > c.threshold;
        case ConditionMode::Less:
            return v < c.threshold;
        case ConditionMode::Equals:
            return int(v) == int(c.threshold);
        case ConditionMode::NotEqual:
            return int(v) != int(c.threshold);
    }
    return false;
}

/// Whether the source state's time passed the exit time during this step (prev, cur].
/// Below 1 on a looping clip the exit point comes round every loop.
bool ExitTimeReached(const Transition& t, double prev, double cur, bool loop) {
    if (!t.exitTime) return true;
    const float e = *t.exitTime;
    if (e >= 1 || !loop) return cur >= e;
    return std::floor(cur - e) > std::floor(prev - e) && cur >= e;
}

struct PendingEvent {
    double at;  // normalised time it falls on, to keep order across loops
    const AnimationEvent* event;
    const Clip* clip;
};

/// Events of `clip` whose times fall in [prev, cur) of normalised time.
void CollectEvents(const Clip& clip, double prev, double cur, std::vector<PendingEvent>& out) {
    if (!(cur > prev)) return;
    for (const AnimationEvent& event : clip.events) {
        const double e = double(event.time) / clip.length;
        const double first = std::max(0.0, std::ceil(prev - e));
        const double last = clip.loop ? std::ceil(cur - e) - 1 : std::min(0.0, std::ceil(cur - e) - 1);
        for (double n = first; n <= last; ++n) out.push_back({e + n, &event, &clip});
    }
}

}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::OnEnable() {
    AnimationSystem::Of(engine()).Add(*this);
}
void Animator::OnDisable() {
    if (auto* system = engine().FindSystem<AnimationSystem>()) system->Remove(*this);
}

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
    runtime_.reset();
    if (!controller_) return;
    const ControllerData& data = controller_->data();
    runtime_ = std::make_unique<Runtime>();
    Runtime& rt = *runtime_;
    for (const Parameter& p : data.parameters) rt.values.push_back(p.defaultValue);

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
        b.restPosition = t->localPosition();
        b.restRotation = t->localRotation();
        b.restScale = t->localScale();
        rt.bindings.push_back(b);
        return int(rt.bindings.size() - 1);
    };
    for (const Clip& clip : data.clips) {
        auto& slots = rt.curveBinding.emplace_back();
        for (const Curve& curve : clip.curves) slots.push_back(bind(curve.path, BitOf(curve.property)));
    }
    auto bone = [&](std::string_view name) {
        auto it = data.bones.find(name);
        return it == data.bones.end() ? -1 : bind(it->second, kRotation);
    };
    rt.headBone = bone("Head");
    rt.bodyBone = bone("Chest");
    if (rt.bodyBone < 0) rt.bodyBone = bone("Spine");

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
void Animator::SetInt(std::string_view name, int value) {
    if (int i = ParameterIndex(name, AnimatorParameterType::Int); i >= 0)
        runtime_->values[size_t(i)] = float(value);
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = ParameterIndex(name, AnimatorParameterType::Bool); i >= 0)
        runtime_->values[size_t(i)] = value ? 1.0f : 0.0f;
}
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
    const PlayingState from = lr.current;
    if (!Play(state, layer)) return false;
    if (seconds > 0) {
        lr.next = lr.current;
        lr.current = from;
        lr.fading = true;
        lr.fadeElapsed = 0;
        lr.fadeDuration = seconds;
    }
    return true;
}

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

void Animator::SetLookAtWeight(float weight, float body, float head, float /*eyes*/, float clamp) {
    lookAtWeight_ = math::Clamp01(weight);
    lookAtBody_ = math::Clamp01(body);
    lookAtHead_ = math::Clamp01(head);
    lookAtClamp_ = math::Clamp01(clamp);
}

// --- the frame ----------------------------------------------------------------------------

bool Animator::FireEvent(const AnimationEvent& event, std::string_view clip) {
    bool received = false;
    for (Component* c : gameObject().GetComponents<Component>()) {
        if (gameObject().destroyQueued()) return false;
        received |= AnimationEventMethods::Invoke(*c, event);
    }
    if (!received)
        ReportOnce(fmt::format("'{}': animation event \"{}\" of clip '{}' has no receiver on the object",
                               gameObject().name(), event.function, clip));
    return true;
}

void Animator::Advance(float dt) {
    if (!runtime_) return;
    // Event methods may swap the controller; keep this one alive until the step is done.
    const std::shared_ptr<const AnimatorController> playing = controller_;
    Runtime& rt = *runtime_;
    const ControllerData& data = playing->data();
    const float step = dt * speed;
    std::vector<PendingEvent> events;

    // 1. Times, events and transitions, layer by layer.
    for (size_t l = 0; l < rt.layers.size(); ++l) {
        LayerRuntime& lr = rt.layers[l];
        const Layer& layer = data.layers[l];
        auto advance = [&](PlayingState& ps) {
            const State& state = layer.states[size_t(ps.state)];
            const auto weights = MotionWeights(state.motion, rt.values);
            const float rate =
                state.speed * (state.speedParameter >= 0 ? rt.values[size_t(state.speedParameter)] : 1);
            const double prev = ps.normalized;
            ps.normalized += double(step * rate / StateLength(data, state, weights));
            CollectEvents(data.clips[size_t(EventClip(state.motion, weights))], prev, ps.normalized, events);
            return prev;
        };
        const double prev = advance(lr.current);
        if (lr.fading) {
            advance(lr.next);
            lr.fadeElapsed += step;
            if (lr.fadeElapsed >= lr.fadeDuration) {
                lr.current = lr.next;
                lr.fading = false;
            }
            continue;
        }
        const State& state = layer.states[size_t(lr.current.state)];
        const bool loop = data.clips[size_t(ClipOf(state.motion, 0))].loop;
        for (const Transition& t : layer.transitions) {
            if (t.from >= 0 && t.from != lr.current.state) continue;
            if (t.from < 0 && t.to == lr.current.state && !t.canTransitionToSelf) continue;
            if (t.from >= 0 && !ExitTimeReached(t, prev, lr.current.normalized, loop)) continue;
            if (!std::all_of(t.conditions.begin(), t.conditions.end(),
                             [&](const Condition& c) { return ConditionHolds(c, rt.values); }))
                continue;
            for (const Condition& c : t.conditions)
                if (data.parameters[size_t(c.parameter)].type == AnimatorParameterType::Trigger)
                    rt.values[size_t(c.parameter)] = 0;  // a trigger is used up by the transition it fires
            if (t.duration > 0) {
                lr.next = {t.to, 0};
                lr.fading = true;
                lr.fadeElapsed = 0;
                lr.fadeDuration = t.duration;
            } else {
                lr.current = {t.to, 0};
            }
            break;
        }
    }

    // 2. Pose: each layer's clips summed, then layered over the rest pose.
    for (Binding& b : rt.bindings) {
        b.position = b.restPosition;
        b.rotation = b.restRotation;
        b.scale = b.restScale;
    }
    for (size_t l = 0; l < rt.layers.size(); ++l) {
        LayerRuntime& lr = rt.layers[l];
        if (lr.weight <= 0) continue;
        std::fill(rt.sums.begin(), rt.sums.end(), PoseSum{});
        auto accumulate = [&](const PlayingState& ps, float stateWeight) {
            const State& state = data.layers[l].states[size_t(ps.state)];
            const auto weights = MotionWeights(state.motion, rt.values);
            for (size_t child = 0; child < weights.size(); ++child) {
                const float w = weights[child] * stateWeight;
                if (w <= 0) continue;
                const int clipIndex = ClipOf(state.motion, child);
                const Clip& clip = data.clips[size_t(clipIndex)];
                const double norm =
                    clip.loop ? ps.normalized - std::floor(ps.normalized) : std::min(ps.normalized, 1.0);
                const float time = float(norm) * clip.length;
                for (size_t c = 0; c < clip.curves.size(); ++c) {
                    const int bi = rt.curveBinding[size_t(clipIndex)][c];
                    if (bi < 0 || !lr.inMask[size_t(bi)]) continue;
                    PoseSum& s = rt.sums[size_t(bi)];
                    const Curve& curve = clip.curves[c];
                    switch (curve.property) {
                        case CurveProperty::Position:
                            s.position += SampleVector(curve, time) * w;
                            s.positionWeight += w;
                            break;
                        case CurveProperty::Scale:
                            s.scale += SampleVector(curve, time) * w;
                            s.scaleWeight += w;
                            break;
                        case CurveProperty::Rotation: {
                            Quat q = SampleRotation(curve, time);
                            if (glm::dot(q, rt.bindings[size_t(bi)].restRotation) < 0) q = -q;
                            s.rotation = s.rotation + q * w;
                            s.rotationWeight += w;
                            break;
                        }
                    }
                }
            }
        };
        const float fade = lr.fading ? math::Clamp01(lr.fadeElapsed / lr.fadeDuration) : 0;
        accumulate(lr.current, 1 - fade);
        if (lr.fading) accumulate(lr.next, fade);
        for (size_t bi = 0; bi < rt.bindings.size(); ++bi) {
            Binding& b = rt.bindings[bi];
            const PoseSum& s = rt.sums[bi];
            if (s.positionWeight > 0)
                b.position = glm::mix(b.position, s.position / s.positionWeight,
                                      lr.weight * std::min(s.positionWeight, 1.0f));
            if (s.scaleWeight > 0)
                b.scale =
                    glm::mix(b.scale, s.scale / s.scaleWeight, lr.weight * std::min(s.scaleWeight, 1.0f));
            if (s.rotationWeight > 0)
                b.rotation = glm::slerp(b.rotation, glm::normalize(s.rotation),
                                        lr.weight * std::min(s.rotationWeight, 1.0f));
        }
    }
    for (Binding& b : rt.bindings) {
        if (!b.object) continue;  // a child destroyed since binding
        if (b.properties & kPosition) b.transform->SetLocalPosition(b.position);
        if (b.properties & kRotation) b.transform->SetLocalRotation(b.rotation);
        if (b.properties & kScale) b.transform->SetLocalScale(b.scale);
    }

    // 3. Look-at pass, then the events of this step in time order.
    Ref<Animator> self(this);
    for (Component* c : gameObject().GetComponents<Component>())
        if (auto* pass = dynamic_cast<AnimatorLookAtPass*>(c)) pass->OnAnimatorLookAt(*this);
    ApplyLookAt();
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    for (const PendingEvent& e : events) {
        if (!self || !isActiveAndEnabled() || controller_ != playing) return;
        if (!FireEvent(*e.event, e.clip->name)) return;
    }
}

void Animator::ApplyLookAt() {
    if (lookAtWeight_ <= 0) return;
    const float maxDegrees = 180 * (1 - lookAtClamp_);
    auto turn = [&](int bone, float weight) {
        if (bone < 0 || weight <= 0 || !runtime_->bindings[size_t(bone)].object) return;
        Transform& t = *runtime_->bindings[size_t(bone)].transform;
        const Vec3 to = lookAtPosition_ - t.position();
        if (glm::length(to) < 1e-4f) return;
        const Quat full = glm::rotation(t.forward(), glm::normalize(to));
        const float angle = glm::degrees(glm::angle(full));
        const float allowed = std::min(angle, maxDegrees) * lookAtWeight_ * weight;
        if (angle < 1e-3f) return;
        t.SetRotation(glm::slerp(Quat(1, 0, 0, 0), full, allowed / angle) * t.rotation());
    };
    turn(runtime_->bodyBone, lookAtBody_);
    turn(runtime_->headBone, lookAtHead_);
}

}  // namespace hd
