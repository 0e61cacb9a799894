#pragma once
// Which object the use control acts on: the nearest single object in reach, else the group
// of containers that may be shown together.
#include "combat/damage.h"
#include "items/container.h"

#include <memory>
#include <vector>

namespace hd {

struct UseChoice {
    IUsable* single = nullptr;
    std::shared_ptr<OtherCombineInventory> group;
    IUsable* candidate() const { return single ? single : group.get(); }
};

/// Hides every highlight of `near`, picks the candidate and highlights it; objects gone since
/// they came within reach are passed over.
UseChoice ChooseUse(const std::vector<WeakInterface<IUsable>>& near, Vec3 playerPosition, float maxDistance = 100);

}  // namespace hd
