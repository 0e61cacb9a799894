/*
 * Picks the local lights a frame uses, then the few that each draw gets. VisibleLights drops the
 * lights that are off or out of view, ranks the rest and cuts them to the frame's budget.
 * AssignLights stores indices into that list in the draw item, so the list must keep its order
 * while the items are in use.
 */
#include "platform/render/detail/local_lights.h"

#include "platform/render/color_space.h"

#include <algorithm>
#include <cmath>

namespace hd::detail {
namespace {

bool Reaches(const Bounds& box, Vec3 center, float radius) {
    const Vec3 nearest = glm::clamp(center, box.min, box.max);
    const Vec3 d = nearest - center;
    return glm::dot(d, d) <= radius * radius;
}

}  // namespace

// Any level other than 0 and 1, negative ones included, gets the largest budget.
LightBudget LightBudgetFor(int qualityLevel) {
    switch (qualityLevel) {
    case 0: return {8, 4};
    case 1: return {16, kMaxLightsPerItem};
    default: return {32, kMaxLightsPerItem};
    }
}

std::vector<LocalLightData> VisibleLights(const std::vector<const LocalLight*>& lights, const Frustum& frustum,
                                          Vec3 eye, const LightBudget& budget) {
    struct Ranked {
        float weight;
        LocalLightData data;
    };
    std::vector<Ranked> ranked;
    for (const LocalLight* light : lights) {
        if (light->intensity <= 0 || light->range <= 0) continue;
        const Transform& t = light->transform();
        const Vec3 at = t.position();
        const Bounds reach{at - Vec3(light->range), at + Vec3(light->range)};
        if (!frustum.Intersects(reach)) continue;
        LocalLightData d;
        d.position = at;
        d.direction = glm::normalize(t.forward());
        const Color linear = LinearColor(light->color);
        d.color = {linear.r * light->intensity, linear.g * light->intensity, linear.b * light->intensity, 1};
        d.range = light->range;
        if (light->kind == LocalLight::Kind::spot) {
            // Half the whole cone: 60 degrees gives cosOuter = cos 30 = 0.866 and cosInner = cos
            // 22.5 = 0.924. The clamp keeps the half angle below 90, so both cosines stay
            // positive.
            const float half = glm::radians(std::clamp(light->spotAngle, 1.f, 179.f) * 0.5f);
            d.cosOuter = std::cos(half);
            d.cosInner = std::cos(half * 0.75f);
            d.shadows = light->shadows;
        }
        const float distance = glm::distance(at, eye);
        // Intensity 1 and range 8 seen from 3 units away weigh 8 / 4 = 2. The 1 keeps the division
        // finite with the eye at the light.
        ranked.push_back({light->intensity * light->range / (1 + distance), d});
    }
    // Stable, so lights of equal weight keep the scene's order when the budget cuts between them.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.weight > b.weight; });
    if (int(ranked.size()) > budget.perFrame) ranked.resize(size_t(std::max(0, budget.perFrame)));
    std::vector<LocalLightData> out;
    out.reserve(ranked.size());
    for (const Ranked& r : ranked) out.push_back(r.data);
    return out;
}

void AssignLights(DrawItem& item, const Bounds& bounds, const std::vector<LocalLightData>& lights,
                  const LightBudget& budget) {
    item.lightCount = 0;
    const size_t most = size_t(std::min(budget.perItem, kMaxLightsPerItem));
    struct Reaching {
        float shine;  // how much of it falls on the draw's nearest point
        uint8_t index;
    };
    std::vector<Reaching> reaching;
    // Indices are stored in a uint8_t, so 255 is the last that fits.
    for (size_t i = 0; i < lights.size() && i < 256; ++i) {
        const LocalLightData& l = lights[i];
        if (!Reaches(bounds, l.position, l.range)) continue;
        const Vec3 nearest = glm::clamp(l.position, bounds.min, bounds.max);
        const float d2 = glm::dot(nearest - l.position, nearest - l.position);
        // Runs from 1 when the light is inside the box to 0 at its range. At distance 4 of range 8
        // it is 1 - 16 / 64 = 0.75.
        const float reach = std::max(0.f, 1 - d2 / (l.range * l.range));
        reaching.push_back({(l.color.r + l.color.g + l.color.b) * reach * reach / (1 + 0.05f * d2), uint8_t(i)});
    }
    // More lights reach than a draw takes: the ones shining most on it, not the first of the
    // frame's list (a bright flash far across the room would push out the lamp overhead).
    if (reaching.size() > most) {
        std::stable_sort(reaching.begin(), reaching.end(), [](const Reaching& a, const Reaching& b) { return a.shine > b.shine; });
        reaching.resize(most);
        // Back to the frame's order, so the same set of lights is listed alike however their shine
        // ranks.
        std::sort(reaching.begin(), reaching.end(), [](const Reaching& a, const Reaching& b) { return a.index < b.index; });
    }
    for (const Reaching& r : reaching) item.lights[item.lightCount++] = r.index;
}

}  // namespace hd::detail
