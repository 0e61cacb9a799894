// The Animator's frame: state times and transitions, the layered pose, look-at and timed events.
#include "platform/animation/detail/animator_runtime.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cmath>

namespace hd {

using namespace detail;

namespace {

/// The clip whose events a state fires: its own, or the heaviest child of a blend tree.
int EventClip(const Motion& m, const std::vector<float>& weights) {
    if (m.kind == Motion::Kind::Clip) return m.clip;
    // On equal weights the earlier child wins, so a blend fires the events of one clip, not of
    // each clip it mixes.
    size_t best = 0;
    for (size_t i = 1; i < weights.size(); ++i)
        if (weights[i] > weights[best]) best = i;
    return m.children[best].clip;
}

// Bools and triggers are stored as 0 or 1, so If and IfNot compare with zero. Equals and NotEqual
// cut both sides to int, as they are meant for int parameters.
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
    // From 1 upwards, or on a clip that does not loop, the test stays true once the point is
    // passed, so a transition can still wait for its conditions.
    if (e >= 1 || !loop) return cur >= e;
    // The floor rises when the step crosses e in some loop. With e = 0.75, going from 1.7 to 1.8
    // gives floor(1.05) = 1 against floor(0.95) = 0, so it is reached. The last test rules out
    // crossings before the first exit point, which a negative start time would allow.
    return std::floor(cur - e) > std::floor(prev - e) && cur >= e;
}

// Points into the controller's data, so it is valid only while Advance holds that controller.
struct PendingEvent {
    double at;  // normalised time it falls on, to keep order across loops
    const AnimationEvent* event;
    const Clip* clip;
};

/// Events of `clip` whose times fall in [prev, cur) of normalised time.
void CollectEvents(const Clip& clip, double prev, double cur, std::vector<PendingEvent>& out) {
    // A paused or backward step fires nothing.
    if (!(cur > prev)) return;
    for (const AnimationEvent& event : clip.events) {
        const double e = double(event.time) / clip.length;
        // n counts the loops in which the event falls inside the step. For e = 0.25 and a step
        // from 0.9 to 1.3, first is ceil(0.65) = 1 and last is ceil(1.05) - 1 = 1, so it fires
        // once, at 1.25. A clip that does not loop allows only n = 0.
        const double first = std::max(0.0, std::ceil(prev - e));
        const double last = clip.loop ? std::ceil(cur - e) - 1 : std::min(0.0, std::ceil(cur - e) - 1);
        for (double n = first; n <= last; ++n) out.push_back({e + n, &event, &clip});
    }
}

}  // namespace

// Offers the event to the object's components in turn. False means the object was queued for
// destruction and the remaining events must be dropped; a missing receiver is only reported and
// still gives true.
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
    // speed also scales fades, since fadeElapsed grows by this step.
    const float step = dt * speed;
    std::vector<PendingEvent> events;

    // 1. Times, events and transitions, layer by layer.
    for (size_t l = 0; l < rt.layers.size(); ++l) {
        LayerRuntime& lr = rt.layers[l];
        const Layer& layer = data.layers[l];
        // Moves one state on, collects the events it passed and returns its earlier time for the
        // exit test. A step of 0.1 s at rate 1 over a length of 2 s adds 0.05.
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
        // Both states keep playing and firing events during a fade. No transition is looked at,
        // not even in the step that ends the fade; the target keeps the time it has reached.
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
        // The first transition that passes wins, and at most one fires per layer and step. The
        // parser puts those from any state (from < 0) first.
        for (const Transition& t : layer.transitions) {
            if (t.from >= 0 && t.from != lr.current.state) continue;
            if (t.from < 0 && t.to == lr.current.state && !t.canTransitionToSelf) continue;
            // An exit time on a transition from any state is not consulted.
            if (t.from >= 0 && !ExitTimeReached(t, prev, lr.current.normalized, loop)) continue;
            if (!std::all_of(t.conditions.begin(), t.conditions.end(),
                             [&](const Condition& c) { return ConditionHolds(c, rt.values); }))
                continue;
            // Parameters are shared between layers, so a trigger used here already reads 0 for the
            // layers after this one.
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
        // Only the pose is skipped: a layer without weight has still advanced and collected events
        // above.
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
                // A looping 2.25 samples at 0.25 of the clip; a clip that does not loop holds its
                // end.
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
                            s.position += SampleVector(curve, time) * bodyScale * w;
                            s.positionWeight += w;
                            break;
                        case CurveProperty::Scale:
                            s.scale += SampleVector(curve, time) * w;
                            s.scaleWeight += w;
                            break;
                        case CurveProperty::Rotation: {
                            Quat q = SampleRotation(curve, time);
                            // q and -q are the same rotation, but opposite signs would cancel in
                            // the sum. Each sample is flipped to the rest rotation's side first.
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
            // Dividing gives the average of the clips that drive this object; the capped weight
            // sets how far it replaces the layers below. If only the outgoing state moves it, a
            // fade of 0.25 leaves a sum of 0.75, so it goes 75% of the way at full layer weight.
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
        // Only properties that a curve or bone binding claimed are written, leaving the others to
        // whatever else sets them.
        if (b.properties & kPosition) b.transform->SetLocalPosition(b.position);
        if (b.properties & kRotation) b.transform->SetLocalRotation(b.rotation);
        if (b.properties & kScale) b.transform->SetLocalScale(b.scale);
    }

    // 3. Look-at pass, then the events of this step in time order.
    Ref<Animator> self(this);
    // The passes run after the pose is written and before ApplyLookAt, so they see this frame's
    // pose and can still set the look-at target.
    for (Component* c : gameObject().GetComponents<Component>())
        if (auto* pass = dynamic_cast<AnimatorLookAtPass*>(c)) pass->OnAnimatorLookAt(*this);
    ApplyLookAt();
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    for (const PendingEvent& e : events) {
        // Checked before each event, because the one before may have destroyed or disabled this
        // animator or changed its controller.
        if (!self || !isActiveAndEnabled() || controller_ != playing) return;
        if (!FireEvent(*e.event, e.clip->name)) return;
    }
}

void Animator::ApplyLookAt() {
    if (lookAtWeight_ <= 0) return;
    // A clamp of 0 allows the full 180 degrees, 0.5 allows 90 and 1 allows none.
    const float maxDegrees = 180 * (1 - lookAtClamp_);
    auto turn = [&](int bone, float weight) {
        if (bone < 0 || weight <= 0 || !runtime_->bindings[size_t(bone)].object) return;
        Transform& t = *runtime_->bindings[size_t(bone)].transform;
        const Vec3 to = lookAtPosition_ - t.position();
        if (glm::length(to) < 1e-4f) return;
        const Quat full = glm::rotation(t.forward(), glm::normalize(to));
        const float angle = glm::degrees(glm::angle(full));
        // The limit applies before the weights: a target 120 degrees away with a limit of 90 and a
        // combined weight of 0.5 turns 45 degrees, which makes the slerp fraction 45 / 120 =
        // 0.375.
        const float allowed = std::min(angle, maxDegrees) * lookAtWeight_ * weight;
        if (angle < 1e-3f) return;
        // Multiplying on the left applies the turn in world space, on top of the animated
        // rotation.
        t.SetRotation(glm::slerp(Quat(1, 0, 0, 0), full, allowed / angle) * t.rotation());
    };
    // The body goes first: if the head hangs below it, the head's turn is then measured from where
    // the body has carried it.
    turn(runtime_->bodyBone, lookAtBody_);
    turn(runtime_->headBone, lookAtHead_);
}

}  // namespace hd
