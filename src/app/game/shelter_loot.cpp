#include "app/game/shelter_loot.h"

#include "items/catalogue.h"
#include "items/container.h"
#include "items/crafting.h"
#include "items/loot.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/resources/resources.h"
#include "shelter/shelter.h"
#include "shelter/shelter_objects.h"
#include "ui/ads/watch_tv.h"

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

/// A trader's stall, a TV or a workbench of a room becomes usable: a stock, an advert with a
/// gift, or the crafting page.
void MakeOffer(shelter::ShelterOffer& offer, std::map<std::string, std::optional<LootTable>>& tables) {
    GameObject& object = offer.gameObject();
    if (offer.kind == shelter::ShelterOffer::Kind::Workbench) {
        if (!object.GetComponent<Workbench>()) object.AddComponent<Workbench>();
        return;
    }
    if (offer.kind == shelter::ShelterOffer::Kind::Trader) {
        if (!object.GetComponent<ShopInventory>()) MakeTrader(object, offer.lootTable);
        return;
    }
    if (object.GetComponent<WatchTV>()) return;
    auto [it, fresh] = tables.try_emplace(offer.lootTable);
    if (fresh) it->second = ReadTable(offer.lootTable, object.name());
    auto& tv = object.AddComponent<WatchTV>();
    if (it->second) tv.itemConfig = it->second->items;
}

}  // namespace

void MakeTrader(GameObject& object, const std::string& table) {
    // The table goes on first: the stock is drawn from it when the trader wakes.
    if (auto loaded = ReadTable(table, object.name())) object.AddComponent<FastItemGenerateConfig>().items = loaded->items;
    auto& shop = object.AddComponent<ShopInventory>();
    shop.nameShow = "Shop.Trader";
}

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
    for (shelter::ShelterOffer* offer : engine.FindComponents<shelter::ShelterOffer>()) MakeOffer(*offer, tables);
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
    for (const auto& [name, piece] : (*content)->pieces)
        for (const std::string* table : {&piece.lootTable, &piece.stock, &piece.gifts})
            if (!table->empty() && !resources::Locate(TablePath(*table)))
                errors.push_back(fmt::format("Shelter/pieces: \"{}\": there is no loot table \"{}\"", name, TablePath(*table)));
    return errors;
}

}  // namespace hd::app
