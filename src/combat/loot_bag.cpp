/*
 * Builds the container a fallen character leaves and fills it with the items passed in. The random
 * variant picks a name and hands over to the named one. That one falls back twice, to the first
 * bag for an unknown name and to a bare object for a failed template, so the caller gets a bag
 * reference either way.
 */
#include "combat/loot_bag.h"

#include "combat/combat_types.h"
#include "items/container.h"
#include "platform/core/log.h"

#include <algorithm>

namespace hd {

GameObject& CreateLootBag(Engine& engine, std::string_view name, Vec3 position, Quat rotation,
                          std::vector<FastItem> items, std::string shownName) {
    auto found = std::find(kLootBags.begin(), kLootBags.end(), name);
    if (found == kLootBags.end()) {
        log::Error("Unknown loot bag \"{}\"; using {}", name, kLootBags[0]);
        found = kLootBags.begin();
    }
    auto made = InstantiateCombat(engine, *found, Placement{nullptr, position, rotation});
    GameObject* bag = made ? *made : nullptr;
    if (!bag) {
        // The contents must not be lost with a broken template: a bare holder keeps them.
        log::Error("Loot bag \"{}\" cannot be made: {}", *found, made.error());
        // The text after the last slash names the holder, so "Loot/Loot_Bag_1" gives "Loot_Bag_1".
        bag = &engine.CreateObject(std::string(found->substr(found->rfind('/') + 1)));
        bag->transform().SetPositionAndRotation(position, rotation);
    }
    // A template may bring its own inventory; a second one is added only where there is none, as
    // on the bare holder.
    auto* held = bag->GetComponent<ObjectInventory>();
    auto& container = held ? *held : bag->AddComponent<ObjectInventory>();
    container.randomGenerate = false;
    container.generateCoins = false;
    container.items = std::move(items);
    container.nameShow = std::move(shownName);
    return *bag;
}

GameObject& CreateRandomLootBag(Engine& engine, Vec3 position, Quat rotation, std::vector<FastItem> items,
                                std::string shownName) {
    const std::string_view name = kLootBags[size_t(engine.random().Range(0, int(kLootBags.size())))];
    return CreateLootBag(engine, name, position, rotation, std::move(items), std::move(shownName));
}

}  // namespace hd
