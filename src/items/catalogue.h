#pragma once
// The item catalogue: every item kind, at the position its instances name.
#include "items/item.h"
#include "platform/core/object.h"
#include "platform/core/result.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hd {

/// The catalogue object of the level that loads it (reached as Core.inventory).
class InventoryScript : public Component {
public:
    /// Catalogue position of the coin kind and of the new character's item.
    static constexpr int kCoinIndex = 61;
    static constexpr int kStartItemIndex = 26;

    std::vector<std::unique_ptr<Item>> allItems;
    /// Item name -> world object template.
    std::map<std::string, std::string, std::less<>> itemsByName;

    /// Reads the catalogue resource. Every authoring error is reported (file, entry, what);
    /// on an error the catalogue stays empty.
    Result<void> Load(std::string_view resourcePath = "Catalogue/Items");
    /// Reads the catalogue from its JSON document; `source` names it in errors.
    Result<void> FromJson(const nlohmann::ordered_json& document, std::string_view source);

    /// The object's name loses every "(Clone)"; the catalogue becomes the current one.
    void Awake() override;
    void OnDestroy() override;

    /// The kind at `index`, or null when there is none.
    const Item* Find(int index) const;
    const Item* FindByName(std::string_view name) const;
    /// The kind of an instance; null for the empty item or an index outside the catalogue.
    const Item* GetItem(const FastItem& item) const { return item.IsNone() ? nullptr : Find(item.index); }

    /// The world template of the item called `name`; logs and yields "" when there is none.
    std::string GetEntry(std::string_view name) const;
    std::string GetEntry(int id) const;
    /// A new instance of the kind at `id` (the empty item when there is none).
    FastItem GetFastItem(int id, Random& random) const;

    /// An instance read from a saved game or the network: the empty item, or one whose
    /// kind exists, whose type matches its kind and whose count is positive.
    bool IsValidRecord(const FastItem& item) const;
    /// Why a record is not valid ("" when it is).
    std::string RecordProblem(const FastItem& item) const;
};

/// The catalogue of this run (reached by the game as Core.inventory). Tests may set their own.
const InventoryScript& Catalogue();
void SetCatalogue(const InventoryScript* catalogue);

}  // namespace hd
