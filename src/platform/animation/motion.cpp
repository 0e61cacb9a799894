// Curve sampling and blend-tree weights.
#include "platform/animation/detail/controller_data.h"

#include <algorithm>

namespace hd::detail {

namespace {

/// Index of the last key at or before `time`, and how far toward the next one it is.
std::pair<size_t, float> Locate(const Curve& curve, float time) {
    const auto& keys = curve.keys;
    // Both ends return fraction 0, which tells the samplers to read one key and leave keys[i + 1]
    // alone; at the last key that index would be past the end.
    if (time <= keys.front().time) return {0, 0};
    if (time >= keys.back().time) return {keys.size() - 1, 0};
    // Finds the first key strictly after time, so the one before it is the start of the span. Keys
    // at 0, 1 and 3 with time 2 give index 1 and fraction (2 - 1) / 2 = 0.5.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const size_t i = size_t(next - keys.begin()) - 1;
    const float span = keys[i + 1].time - keys[i].time;
    return {i, span > 0 ? (time - keys[i].time) / span : 0};
}

std::vector<float> Blend1D(const Motion& m, float x) {
    std::vector<float> w(m.children.size(), 0);
    const auto& c = m.children;
    if (x <= c.front().threshold) {
        w.front() = 1;
    } else if (x >= c.back().threshold) {
        w.back() = 1;
    } else {
        // Thresholds 0, 2 and 6 with x = 3 give t = (3 - 2) / 4 = 0.25, so the weights are 0, 0.75
        // and 0.25. Stopping at the first matching span keeps the sum at 1 when thresholds repeat.
        for (size_t i = 0; i + 1 < c.size(); ++i)
            if (x >= c[i].threshold && x <= c[i + 1].threshold) {
                const float span = c[i + 1].threshold - c[i].threshold;
                const float t = span > 0 ? (x - c[i].threshold) / span : 0;
                w[i] = 1 - t;
                w[i + 1] = t;
                break;
            }
    }
    return w;
}

/// Gradient-band weights: each child's influence falls off linearly toward every other
/// child, so the child at the sample point gets everything and in-between points mix
/// their neighbours.
std::vector<float> Blend2D(const Motion& m, Vec2 p) {
    const auto& c = m.children;
    std::vector<float> w(c.size(), 0);
    float total = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        float h = 1;
        for (size_t j = 0; j < c.size() && h > 0; ++j) {
            if (i == j) continue;
            const Vec2 edge = c[j].position - c[i].position;
            const float len2 = glm::dot(edge, edge);
            // Children at the same position would divide by zero; skipping the pair leaves them
            // with equal weights.
            if (len2 <= 0) continue;
            // Falls from 1 at child i to 0 at child j. With children at (0,0) and (2,0) and p at
            // (0.5,0), the first gets 1 - 1/4 = 0.75 and the second 0.25.
            h = std::min(h, 1 - glm::dot(p - c[i].position, edge) / len2);
        }
        w[i] = std::max(h, 0.0f);
        total += w[i];
    }
    if (total <= 0) {
        // Outside every band: the nearest child takes it all.
        size_t best = 0;
        for (size_t i = 1; i < c.size(); ++i)
            if (glm::distance(p, c[i].position) < glm::distance(p, c[best].position)) best = i;
        w[best] = 1;
        return w;
    }
    // With three or more children the raw influences need not add up to 1.
    for (float& v : w) v /= total;
    return w;
}

}  // namespace

std::vector<float> MotionWeights(const Motion& motion, const std::vector<float>& parameters) {
    switch (motion.kind) {
        case Motion::Kind::Clip:
            return {1};
        case Motion::Kind::Blend1D:
            return Blend1D(motion, parameters[size_t(motion.parameterX)]);
        case Motion::Kind::Blend2D:
            return Blend2D(motion,
                           {parameters[size_t(motion.parameterX)], parameters[size_t(motion.parameterY)]});
    }
    return {1};
}

Vec3 SampleVector(const Curve& curve, float time) {
    auto [i, t] = Locate(curve, time);
    if (t == 0) return curve.keys[i].value;
    return glm::mix(curve.keys[i].value, curve.keys[i + 1].value, t);
}

Quat SampleRotation(const Curve& curve, float time) {
    auto [i, t] = Locate(curve, time);
    if (t == 0) return curve.keys[i].rotation;
    // Blends the keys' quaternions, not their Euler values, and slerp takes the shorter way round.
    return glm::slerp(curve.keys[i].rotation, curve.keys[i + 1].rotation, t);
}

}  // namespace hd::detail
