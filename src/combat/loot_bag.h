#pragma once
// The bags a fallen character leaves: a container that holds what it was given, no drawn loot.
#include "core/fast_item.h"
#include "platform/core/engine.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace hd {

inline constexpr std::array<std::string_view, 2> kLootBags{"Loot/Loot_Bag_1", "Loot/Loot_Bag_2"};

/// One of the bags by name, at a pose, holding `items` and showing `shownName`. An unknown name
/// logs and makes the first bag.
GameObject& CreateLootBag(Engine& engine, std::string_view name, Vec3 position, Quat rotation,
                          std::vector<FastItem> items, std::string shownName);
/// A bag chosen at random between the two.
GameObject& CreateRandomLootBag(Engine& engine, Vec3 position, Quat rotation, std::vector<FastItem> items,
                                std::string shownName);

}  // namespace hd
