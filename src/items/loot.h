#pragma once
// Loot tables: weighted entries drawn a number of times into a container.
#include "items/inventory.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace hd {

struct FastItemGenerate {
    const Item* item = nullptr;
    int maxCountOnSpawn = 1;  ///< draws left; 0 takes the entry out
    int count = 1;            ///< stack size bound (excluded); 1 gives stacks of 1
    int probability = 100;    ///< drop weight

    FastItem GetFastItem(Random& random) const { return item ? item->GetFastItem(random) : FastItem::none; }
};

/// A container's loot table. Each container holds its own copy, so the draw counters
/// drop per container.
class FastItemGenerateConfig : public Component {
public:
    std::vector<FastItemGenerate> items;
};

/// A loot table read from content ("Loot/Crate"): entries naming items of the catalogue.
struct LootTable {
    std::vector<FastItemGenerate> items;

    static Result<LootTable> Load(std::string_view resourcePath, const InventoryScript& catalogue);
    static Result<LootTable> FromJson(const nlohmann::ordered_json& document, std::string_view source,
                                      const InventoryScript& catalogue);
};

/// Weight of an entry after the loot ability.
int LootWeight(const FastItemGenerate& entry);
/// Sum of the weights of the entries that can still be drawn.
int GetSum(const std::vector<FastItemGenerate>& table);
/// Draws one entry (lowering its counter) and returns its new instance, or the empty item
/// when nothing can be drawn (a used-up table or one whose weights are all 0).
FastItem DrawLoot(std::vector<FastItemGenerate>& table, Random& random);

}  // namespace hd
