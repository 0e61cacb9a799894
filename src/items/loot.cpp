/*
 * Reads weighted loot tables and draws items from them. Loading checks each row and resolves its
 * item name against the catalogue, so a bad row fails the whole table with a message naming the
 * source and entry. A draw sums the weights of the entries still available, picks a number below
 * that sum and walks the table to the entry it falls on, lowering that entry's counter in the
 * caller's table.
 */
#include "items/loot.h"

#include "items/item_json.h"
#include "platform/resources/resources.h"
#include "progression/abilities.h"

#include <fmt/format.h>

#include <limits>
#include <tuple>

namespace hd {
namespace {
// GetSum and DrawLoot must both filter with this test, or the picked number would not match the
// entries walked.
bool Drawable(const FastItemGenerate& e) { return e.probability != 0 && e.maxCountOnSpawn != 0 && e.item; }
}  // namespace

int LootWeight(const FastItemGenerate& entry) {
    return PlayerAbilities().probilityDropUpAbility.GetValue(float(entry.probability));
}

int GetSum(const std::vector<FastItemGenerate>& table) {
    int sum = 0;
    for (const auto& e : table)
        if (Drawable(e)) sum += LootWeight(e);
    return sum;
}

FastItem DrawLoot(std::vector<FastItemGenerate>& table, Random& random) {
    const int sum = GetSum(table);
    // Returns before the random pick, which needs a non-empty range.
    if (sum <= 0) return FastItem::none;
    // With weights 30 and 70 the sum is 100; a pick of 45 passes the first entry (total 30) and
    // stops at the second (total 100).
    const int r = random.Range(0, sum);
    int total = 0;
    for (auto& e : table) {
        if (!Drawable(e)) continue;
        total += LootWeight(e);
        if (total >= r) {
            FastItem item = e.GetFastItem(random);
            // Replaces the single unit the new instance came with; a bound of 4 gives 1 to 3.
            item.count = e.count > 1 ? random.Range(1, e.count) : 1;
            --e.maxCountOnSpawn;
            return item;
        }
    }
    return FastItem::none;
}

Result<LootTable> LootTable::Load(std::string_view resourcePath, const InventoryScript& catalogue) {
    auto document = resources::LoadJson(resourcePath);
    if (!document) return Error{document.error()};
    return FromJson(*document, resourcePath, catalogue);
}

Result<LootTable> LootTable::FromJson(const nlohmann::ordered_json& document, std::string_view source,
                                      const InventoryScript& catalogue) {
    if (!document.is_object() || !document.contains("items") || !document["items"].is_array())
        return Error{fmt::format("{}: expected an object with an \"items\" array", source)};
    LootTable table;
    int index = 0;
    int64_t total = 0;  // every draw sums the weights in an int: the table must fit one
    for (const auto& row : document["items"]) {
        // Captures `index` by reference, so the message names the row being read, counting from 0.
        auto where = [&](std::string what) { return Error{fmt::format("{}: entry {}: {}", source, index, what)}; };
        if (!row.is_object() || !row.contains("item") || !row["item"].is_string()) return where("needs \"item\" (a name)");
        FastItemGenerate entry;
        entry.item = catalogue.FindByName(row["item"].get<std::string>());
        if (!entry.item) return where(fmt::format("item \"{}\" is not in the catalogue", row["item"].get<std::string>()));
        // Each tuple holds a key, the field it fills and its lowest allowed value; an absent key
        // keeps the field's default.
        for (auto [key, field, least] : {std::tuple{"maxCountOnSpawn", &entry.maxCountOnSpawn, 0},
                                         std::tuple{"count", &entry.count, 1},
                                         std::tuple{"probability", &entry.probability, 0}}) {
            if (!row.contains(key)) continue;
            if (std::string why = CheckedValue(row[key], *field); !why.empty())
                return where(fmt::format("field \"{}\" {}", key, why));
            if (*field < least) return where(fmt::format("field \"{}\" must be at least {}, not {}", key, least, *field));
        }
        for (auto it = row.begin(); it != row.end(); ++it)
            if (it.key() != "item" && it.key() != "maxCountOnSpawn" && it.key() != "count" && it.key() != "probability")
                return where(fmt::format("unknown field \"{}\"", it.key()));
        // Entries without draws are left out, just as GetSum skips them.
        if (entry.maxCountOnSpawn > 0) total += entry.probability;
        if (total > std::numeric_limits<int>::max())
            return where(fmt::format("the weights of the table add up past {}", std::numeric_limits<int>::max()));
        table.items.push_back(entry);
        ++index;
    }
    return table;
}

}  // namespace hd
