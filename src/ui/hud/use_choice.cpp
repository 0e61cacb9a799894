/*
 * Makes one pass over the objects in reach, clearing highlights while it looks for the nearest
 * single object and gathers combinable containers into a group, then highlights the winner.
 */
#include "ui/hud/use_choice.h"

#include "platform/core/object.h"

namespace hd {

UseChoice ChooseUse(const std::vector<WeakInterface<IUsable>>& near, Vec3 playerPosition, float maxDistance) {
    UseChoice choice;
    // The comparison is strict, so an object exactly at maxDistance is not chosen, and of two
    // equally near the earlier one stays.
    float best = maxDistance;
    for (const WeakInterface<IUsable>& handle : near) {
        IUsable* usable = handle.get();
        if (!usable) continue;
        usable->Show(false);
        if (usable->CombineWithOther()) {
            if (auto* container = dynamic_cast<ObjectInventory*>(usable)) {
                if (!choice.group) choice.group = std::make_shared<OtherCombineInventory>();
                choice.group->AddInventory(*container);
            }
            continue;
        }
        const auto* component = dynamic_cast<const Component*>(usable);
        // A usable that is not a Component has no position and counts as distance 0.
        const float d = component ? glm::distance(component->transform().position(), playerPosition) : 0;
        if (d < best) {
            best = d;
            choice.single = usable;
        }
    }
    if (choice.single) choice.group = nullptr;
    else if (choice.group && choice.group->inventories.empty()) choice.group = nullptr;
    if (IUsable* c = choice.candidate()) c->Show(true);
    return choice;
}

}  // namespace hd
