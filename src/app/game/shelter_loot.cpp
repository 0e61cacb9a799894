#include "app/game/shelter_loot.h"

#include "items/catalogue.h"
#include "items/container.h"
#include "items/loot.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/resources/resources.h"
#include "shelter/shelter.h"
#include "shelter/shelter_objects.h"

#include <fmt/format.h>

#include <map>
#include <optional>

namespace hd::app {
namespace {

std::string TablePath(const std::string& name) { return "Loot/" + name; }

std::optional<LootTable> ReadTable(const std::string& name, const std::string& container) {
    auto loaded = LootTable::Load(TablePath(name), Catalogue());
    if (loaded) return std::move(*loaded);
    log::Error("Container \"{}\": {}", container, loaded.error());
    return std::nullopt;
}

void AddContents(GameObject& object, const std::optional<LootTable>& table) {
    // The table goes on first: the container copies it when it wakes.
    if (table) object.AddComponent<FastItemGenerateConfig>().items = table->items;
    auto& inventory = object.AddComponent<ObjectInventory>();
    inventory.nameShow = object.name();
    inventory.randomGenerate = table.has_value();
    inventory._CombineWithOther = true;
}

}  // namespace

void FillShelterContainers(Engine& engine) {
    std::map<std::string, std::optional<LootTable>> tables;
    int filled = 0;
    for (shelter::ShelterContainer* container : engine.FindComponents<shelter::ShelterContainer>()) {
        GameObject& object = container->gameObject();
        if (object.GetComponent<ObjectInventory>()) continue;
        auto [it, fresh] = tables.try_emplace(container->lootTable);
        if (fresh) it->second = ReadTable(container->lootTable, object.name());
        AddContents(object, it->second);
        ++filled;
    }
    log::Info("{} shelter containers filled from their loot tables", filled);
}

void MakeLootContainer(GameObject& object, const std::string& table) {
    // Monuments refill their containers often: each table is read once per run.
    static std::map<std::string, std::optional<LootTable>> tables;
    auto [it, fresh] = tables.try_emplace(table);
    if (fresh) it->second = ReadTable(table, object.name());
    AddContents(object, it->second);
}

std::vector<std::string> CheckContainerTables() {
    std::vector<std::string> errors;
    // Read afresh: the check may run on a content folder other than the one the game cached.
    auto content = shelter::LoadShelterContent("Shelter");
    if (!content) return {content.error()};
    for (const auto& [name, piece] : (*content)->pieces) {
        if (piece.lootTable.empty()) continue;
        if (auto file = resources::Locate(TablePath(piece.lootTable)); !file)
            errors.push_back(fmt::format("Shelter/pieces: container \"{}\": there is no loot table \"{}\"", name,
                                         TablePath(piece.lootTable)));
    }
    return errors;
}

}  // namespace hd::app
