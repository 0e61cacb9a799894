#include "combat/loot_bag.h"

#include "items/container.h"
#include "platform/core/log.h"
#include "platform/render/primitives.h"

#include <algorithm>

namespace hd {

GameObject& CreateLootBag(Engine& engine, std::string_view name, Vec3 position, Quat rotation,
                          std::vector<FastItem> items, std::string shownName) {
    auto found = std::find(kLootBags.begin(), kLootBags.end(), name);
    if (found == kLootBags.end()) {
        log::Error("Unknown loot bag \"{}\"; using {}", name, kLootBags[0]);
        found = kLootBags.begin();
    }
    const bool second = found != kLootBags.begin();
    auto material = std::make_shared<Material>();
    material->name = std::string(*found);
    material->color = second ? Color{0.35f, 0.25f, 0.15f, 1} : Color{0.25f, 0.3f, 0.18f, 1};
    GameObject& bag = engine.CreateObject(std::string(found->substr(found->rfind('/') + 1)));
    bag.transform().SetPositionAndRotation(position, rotation);
    GameObject& look = CreatePrimitive(engine, second ? PrimitiveType::Cylinder : PrimitiveType::Sphere, material, "Model");
    look.transform().SetParent(&bag.transform(), false);
    look.transform().SetLocalPosition({0, 0.25f, 0});
    look.transform().SetLocalScale({0.6f, 0.5f, 0.6f});
    auto& container = bag.AddComponent<ObjectInventory>();
    container.randomGenerate = false;
    container.generateCoins = false;
    container.items = std::move(items);
    container.nameShow = std::move(shownName);
    return bag;
}

GameObject& CreateRandomLootBag(Engine& engine, Vec3 position, Quat rotation, std::vector<FastItem> items,
                                std::string shownName) {
    const std::string_view name = kLootBags[size_t(engine.random().Range(0, int(kLootBags.size())))];
    return CreateLootBag(engine, name, position, rotation, std::move(items), std::move(shownName));
}

}  // namespace hd
