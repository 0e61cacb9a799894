/*
 * Loads the item kinds from JSON and finds them by position or name. Each kind's ID must equal its
 * position, which lets the index in a FastItem lead straight to its kind. Loading collects errors
 * instead of stopping at the first bad entry, and a single error leaves the catalogue empty. The
 * component becomes the current catalogue in Awake and steps down in OnDestroy; callers reach it
 * through Catalogue().
 */
#include "items/catalogue.h"

#include "items/item_json.h"
#include "platform/core/log.h"
#include "platform/resources/resources.h"

#include <fmt/format.h>

#include <cmath>

namespace hd {
namespace {

// Not owned: the component must clear it before it goes away, as OnDestroy does.
const InventoryScript* current = nullptr;

std::string EntryName(const nlohmann::ordered_json& entry, size_t position) {
    // Used for error texts about malformed entries, so each property is tested before it is read;
    // a missing or non-text name becomes "?".
    std::string name = entry.is_object() && entry.contains("name") && entry["name"].is_string()
                           ? entry["name"].get<std::string>()
                           : std::string("?");
    return fmt::format("item {} (\"{}\")", position, name);
}

}  // namespace

void InventoryScript::Awake() {
    std::string name = gameObject().name();
    // Removes every copy suffix, whose length is 7: "Items(Clone)(Clone)" becomes "Items".
    for (size_t at; (at = name.find("(Clone)")) != std::string::npos;) name.erase(at, 7);
    gameObject().SetName(name);
    SetCatalogue(this);
}

void InventoryScript::OnDestroy() {
    // If another catalogue has taken over since, it stays current.
    if (&Catalogue() == this) SetCatalogue(nullptr);
}

Result<void> InventoryScript::Load(std::string_view resourcePath) {
    auto document = resources::LoadJson(resourcePath);
    if (!document) return Error{document.error()};
    return FromJson(*document, resourcePath);
}

Result<void> InventoryScript::FromJson(const nlohmann::ordered_json& document, std::string_view source) {
    // Cleared before any check, so a failed load does not leave the previous kinds behind.
    // Pointers to those kinds end here too.
    allItems.clear();
    itemsByName.clear();
    std::vector<std::string> errors;
    auto fail = [&](std::string what) { errors.push_back(fmt::format("{}: {}", source, what)); };

    if (!document.is_object() || !document.contains("items") || !document["items"].is_array())
        return Error{fmt::format("{}: expected an object with an \"items\" array", source)};
    const auto& entries = document["items"];

    InventoryScript& catalogue = *this;
    // First pass: every kind with its own fields; recipes keep their references by name.
    std::vector<ItemReferences> references(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        auto kind = ItemFromJson(entries[i], references[i]);
        if (!kind) {
            fail(fmt::format("{}: {}", EntryName(entries[i], i), kind.error()));
            // A placeholder holds the place of a bad entry. Without it the kinds after it would
            // move up one position and no longer line up with their ID or with references.
            catalogue.allItems.push_back(std::make_unique<Item>());
            continue;
        }
        if ((*kind)->ID != int(i))
            fail(fmt::format("{}: ID is {} but the kind stands at position {}", EntryName(entries[i], i), (*kind)->ID, i));
        // A repeated name keeps the first Piece. This comes before the move below, which empties
        // *kind.
        if (!catalogue.itemsByName.emplace((*kind)->name, (*kind)->Piece).second)
            fail(fmt::format("{}: the name is used by an earlier item", EntryName(entries[i], i)));
        catalogue.allItems.push_back(std::move(*kind));
    }
    // Second pass: recipe references now that every name is known.
    for (size_t i = 0; i < entries.size(); ++i) {
        auto* recipe = dynamic_cast<Recipe*>(catalogue.allItems[i].get());
        if (!recipe) continue;
        auto resolve = [&](const std::string& name) -> const Item* {
            // Searches the list because itemsByName holds only Piece texts, not kinds.
            const Item* found = catalogue.FindByName(name);
            if (!found) fail(fmt::format("{}: names \"{}\", which is not in the catalogue", EntryName(entries[i], i), name));
            return found;
        };
        recipe->item = resolve(references[i].product);
        // An unknown name stores a null pointer, but it also records an error, so such a recipe is
        // discarded with the rest. The pointers that resolve stay valid as allItems grows, since
        // each kind is allocated separately.
        for (const auto& [count, name] : references[i].ingredients) recipe->itemsForRecipe.push_back({count, resolve(name)});
    }
    auto expectKind = [&](int index, const char* what, auto accepts) {
        const Item* kind = catalogue.Find(index);
        // Find gives null past the end, so a catalogue too short to have this position fails as
        // well.
        if (!kind || !accepts(*kind)) fail(fmt::format("position {} must be {}", index, what));
    };
    expectKind(kCoinIndex, "a Coin", [](const Item& k) { return k.GetTypeItem() == TypeItem::coin; });
    expectKind(kStartItemIndex, "a kind whose use equips it (Weapon or Clothes)", [](const Item& k) {
        return k.GetTypeItem() == TypeItem::weapon || k.GetTypeItem() == TypeItem::clothes;
    });

    if (!errors.empty()) {
        allItems.clear();
        itemsByName.clear();
        std::string all;
        for (const auto& e : errors) all += (all.empty() ? "" : "\n") + e;
        return Error{all};
    }
    return Ok();
}

// The catalogue keeps ownership: the pointer holds until the next FromJson or the end of the
// component.
const Item* InventoryScript::Find(int index) const {
    return index >= 0 && index < int(allItems.size()) ? allItems[size_t(index)].get() : nullptr;
}

const Item* InventoryScript::FindByName(std::string_view name) const {
    for (const auto& kind : allItems)
        if (kind->name == name) return kind.get();
    return nullptr;
}

// An unknown name is logged and gives an empty text; the overload by id gives the same without
// logging.
std::string InventoryScript::GetEntry(std::string_view name) const {
    auto it = itemsByName.find(name);
    if (it == itemsByName.end()) {
        log::Error("ERROR! Item with name {} no found", name);
        return "";
    }
    return it->second;
}

std::string InventoryScript::GetEntry(int id) const {
    const Item* kind = Find(id);
    return kind ? kind->Piece : "";
}

FastItem InventoryScript::GetFastItem(int id, Random& random) const {
    const Item* kind = Find(id);
    return kind ? kind->GetFastItem(random) : FastItem::none;
}

// An empty text means the record is good, and the none item counts as good. With 120 kinds, index
// 119 is the last one accepted.
std::string InventoryScript::RecordProblem(const FastItem& item) const {
    if (item.IsNone()) return "";
    const Item* kind = Find(item.index);
    if (!kind) return fmt::format("item index {} is outside the catalogue of {}", item.index, allItems.size());
    if (item.type != int(kind->GetTypeItem()))
        return fmt::format("item {} has type {} but its kind is of type {}", item.index, item.type, int(kind->GetTypeItem()));
    if (item.count <= 0) return fmt::format("item {} has count {}", item.index, item.count);
    // The finite test is needed because NaN < 0 is false and would let NaN through.
    if (!std::isfinite(item.status) || item.status < 0)
        return fmt::format("item {} has durability {}, not a number of 0 or more", item.index, item.status);
    return "";
}

bool InventoryScript::IsValidRecord(const FastItem& item) const { return RecordProblem(item).empty(); }

const InventoryScript& Catalogue() {
    static const InventoryScript empty;  // never attached to an object: only its lists are read
    // With no catalogue set, lookups find nothing instead of following a null pointer.
    return current ? *current : empty;
}

void SetCatalogue(const InventoryScript* catalogue) { current = catalogue; }

}  // namespace hd
