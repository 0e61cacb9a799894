#pragma once
// Choosing the lights at places a frame draws: the visible ones, strongest for the eye first,
// up to the quality level's budget, and for each draw the few whose reach meets its bounds.
#include "platform/render/camera.h"
#include "platform/render/detail/frame.h"
#include "platform/render/lighting.h"

#include <vector>

namespace hd::detail {

struct LightBudget {
    int perFrame = 8;
    int perItem = 4;
};
LightBudget LightBudgetFor(int qualityLevel);

/// The enabled lights whose reach meets the frustum, at most `budget.perFrame`, ordered by
/// how much they can light near `eye` (intensity and range against distance).
std::vector<LocalLightData> VisibleLights(const std::vector<const LocalLight*>& lights, const Frustum& frustum,
                                          Vec3 eye, const LightBudget& budget);

/// Fills the item's light list with the first lights (the strongest) whose reach meets `bounds`.
void AssignLights(DrawItem& item, const Bounds& bounds, const std::vector<LocalLightData>& lights,
                  const LightBudget& budget);

}  // namespace hd::detail
