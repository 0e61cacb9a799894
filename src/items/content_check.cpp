/*
 * Loads the catalogue, then the loot tables against it, then the localisation texts, and collects
 * the problems as separate strings. The order matters: tables are resolved through the catalogue,
 * so a catalogue that fails to load ends the check at once.
 */
#include "items/content_check.h"

#include "core/localization.h"
#include "items/catalogue.h"
#include "items/loot.h"
#include "platform/core/engine.h"
#include "platform/resources/resources.h"

#include <fmt/format.h>

#include <sstream>

namespace hd {
namespace {

/// The folder also holds object templates (the loot bags); those are not tables.
bool IsObjectTemplate(const std::string& path) {
    // Judged by the JSON's shape, not its name. A file that cannot be read counts as no template,
    // so it goes on to LootTable::Load instead of being skipped.
    auto json = resources::LoadJson(path);
    return json && json->is_object() && (json->contains("components") || json->contains("children"));
}

// The catalogue reports all its errors in one text; this makes each line its own entry.
void SplitLines(const std::string& text, std::vector<std::string>& out) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
}

}  // namespace

std::vector<std::string> CheckItemContent(bool loadingOnly) {
    std::vector<std::string> errors;
    Engine engine;
    auto& catalogue = engine.CreateObject("InventoryScript").AddComponent<InventoryScript>();
    if (auto loaded = catalogue.Load(); !loaded) {
        SplitLines(loaded.error(), errors);
        return errors;
    }

    for (const std::string& path : resources::List("Loot")) {
        if (IsObjectTemplate(path)) continue;
        auto table = LootTable::Load(path, catalogue);
        if (!table) {
            errors.push_back(table.error());
            continue;
        }
        if (!loadingOnly && GetSum(table->items) == 0)
            errors.push_back(fmt::format("{}: the total weight of the table is 0", path));
    }
    if (loadingOnly) return errors;

    LocalizationManager::Clear();
    LocalizationManager::Read("Localization");
    errors.insert(errors.end(), LocalizationManager::Problems().begin(), LocalizationManager::Problems().end());
    const auto& english = LocalizationManager::Dictionary();
    // Without an English table, both keys of each kind are reported as missing.
    auto table = english.find("English");
    for (const auto& kind : catalogue.allItems)
        for (const std::string* key : {&kind->name, &kind->info})
            if (table == english.end() || !table->second.count(*key))
                errors.push_back(fmt::format("Catalogue/Items: item {}: localisation key \"{}\" is missing", kind->ID, *key));
    return errors;
}

}  // namespace hd
