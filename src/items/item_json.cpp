/*
 * Turns one catalogue entry into an item kind and refuses the entry when anything in it is wrong.
 * ItemFromJson picks the class, creates the kind with its defaults, and passes it with one shared
 * FieldReader through the common fields and then those of the class. The reader notes the keys it
 * is asked for and keeps its first error, while class-specific checks report through a separate
 * problem text. A recipe only records the names it refers to, because they are resolved once the
 * whole catalogue is read.
 */
#include "items/item_json.h"

#include <fmt/format.h>

#include <functional>
#include <map>
#include <set>

namespace hd {
namespace {

using Json = nlohmann::ordered_json;

// Reads the fields of one entry, remembering which were read so leftovers can be reported.
class FieldReader {
public:
    explicit FieldReader(const Json& entry) : entry_(entry) {}

    template <typename T>
    void Read(const char* key, T& out) {
        // The key is noted before anything can return, so a known field is not reported as unknown
        // later. An absent field, or one that fails its check, leaves `out` at the default the
        // kind was created with.
        used_.insert(key);
        if (!entry_.contains(key) || !error_.empty()) return;
        if (std::string why = CheckedValue(entry_.at(key), out); !why.empty())
            error_ = fmt::format("field \"{}\" {}", key, why);
    }
    /// As Read, for a field that must not be negative.
    template <typename T>
    void ReadNonNegative(const char* key, T& out) {
        // The negative value has already been stored when this check fails; that does no harm
        // because the error makes ItemFromJson discard the whole item.
        Read(key, out);
        if (error_.empty() && out < 0) error_ = fmt::format("field \"{}\" must not be negative, not {}", key, out);
    }
    void ReadCount(const char* key, Count& out) {
        used_.insert(key);
        if (!entry_.contains(key) || !error_.empty()) return;
        const Json& j = entry_.at(key);
        if (!j.is_object()) {
            error_ = fmt::format("field \"{}\" must be an object with min and max", key);
            return;
        }
        // Inner keys are checked here because Problem only walks the outer entry, where the whole
        // range counts as one field.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "min" && it.key() != "max" && it.key() != "infinity")
                error_ = fmt::format("field \"{}\" has an unknown key \"{}\"", key, it.key());
        Read2(j, key, "min", out.min);
        Read2(j, key, "max", out.max);
        Read2(j, key, "infinity", out.infinity);
        // Compared only after both bounds are read, as a missing one keeps its default. For
        // StatusCount, which starts as 20 to 100, giving only a min of 30 yields 30 to 100, while
        // giving only a max of 10 is refused because 20 is above 10.
        if (error_.empty() && out.min > out.max) error_ = fmt::format("field \"{}\" has min above max", key);
    }
    // Marks a field as known when other code reads it directly from the entry.
    void Skip(const char* key) { used_.insert(key); }

    /// The first problem found, including fields nobody read.
    std::string Problem() const {
        // A reading error goes first. The search for leftovers is meaningful only after all reads
        // are done, since a field not yet asked for would look unknown.
        if (!error_.empty()) return error_;
        for (auto it = entry_.begin(); it != entry_.end(); ++it)
            if (!used_.count(it.key())) return fmt::format("unknown field \"{}\"", it.key());
        return "";
    }

private:
    template <typename T>
    void Read2(const Json& j, const char* outer, const char* key, T& out) {
        // Same rules as Read, but without noting the key, as ReadCount checks the inner names
        // itself.
        if (!j.contains(key) || !error_.empty()) return;
        if (std::string why = CheckedValue(j.at(key), out); !why.empty())
            error_ = fmt::format("field \"{}.{}\" {}", outer, key, why);
    }

    // Held by reference, so the entry must outlive the reader.
    const Json& entry_;
    std::set<std::string> used_;
    std::string error_;
};

void ReadBase(FieldReader& r, Item& item) {
    // ItemFromJson has already used this field to choose the class.
    r.Skip("class");
    r.Read("ID", item.ID);
    r.Read("name", item.name);
    r.Read("info", item.info);
    r.ReadNonNegative("Probability", item.Probability);
    std::vector<float> outline;
    r.Read("colorOutline", outline);
    // An absent field leaves the vector empty, so the size test also keeps the default colour and
    // guards the four index reads.
    if (outline.size() == 4) item.colorOutline = Color{outline[0], outline[1], outline[2], outline[3]};
    r.ReadNonNegative("Price", item.Price);
    r.Read("UseShop", item.UseShop);
    r.Read("Sprite", item.Sprite);
    r.ReadNonNegative("Weigth", item.Weigth);
    r.Read("Piece", item.Piece);
    r.ReadCount("StatusCount", item.StatusCount);
    r.Read("Combine", item.Combine);
}

template <typename E>
void ReadEnum(FieldReader& r, const char* key, E& out, std::string& problem, const std::map<std::string, E>& names) {
    std::string text;
    r.Read(key, text);
    // Empty when the field is absent, which keeps the default, or when it was not a text, in which
    // case the reader already holds the error.
    if (text.empty()) return;
    auto it = names.find(text);
    if (it == names.end()) problem = fmt::format("field \"{}\" has an unknown value \"{}\"", key, text);
    else out = it->second;
}

void ReadWeapon(FieldReader& r, Weapon& w, const Json& entry, std::string& problem) {
    ReadEnum(r, "typeWeapon", w.typeWeapon, problem,
             {{"distant", TypeWeapon::distant}, {"melee", TypeWeapon::melee}, {"none", TypeWeapon::none}});
    // The nested object gets its own reader, so the outer one only needs to know the name.
    r.Skip("settingWeapon");
    // Indexing a const JSON object with a key it lacks is undefined behaviour, so presence is
    // tested before every use of the brackets below.
    if (!entry.contains("settingWeapon")) return;
    FieldReader s(entry["settingWeapon"]);
    if (!entry["settingWeapon"].is_object()) {
        problem = "field \"settingWeapon\" must be an object";
        return;
    }
    WeaponSetting& ws = w.settingWeapon;
    s.ReadCount("damage", ws.damage);
    s.ReadCount("type", ws.type);
    s.Read("statusMinus", ws.statusMinus);
    s.Read("scatter", ws.scatter);
    s.Read("curentBullet", ws.curentBullet);
    s.Read("speedBullet", ws.speedBullet);
    s.Read("animSpeed", ws.animSpeed);
    s.Read("particle", ws.particle);
    s.Read("shotAudio", ws.shotAudio);
    s.Read("bullet", ws.bullet);
    s.Read("maxCountAmmo", ws.maxCountAmmo);
    s.Read("reloadSpeed", ws.reloadSpeed);
    // The outer reader knows nothing of the nested fields; without this call their errors and
    // unknown names would be lost. The prefix tells which level the message is about.
    if (std::string p = s.Problem(); !p.empty()) problem = "settingWeapon: " + p;
}

void ReadRecipe(FieldReader& r, Recipe& recipe, const Json& entry, ItemReferences& refs, std::string& problem) {
    // Both the product and the ingredients go into `refs` as names, so a recipe may stand before
    // the items it needs in the catalogue.
    r.Read("item", refs.product);
    r.Read("onlyWorkbench", recipe.onlyWorkbench);
    r.Skip("itemsForRecipe");
    if (refs.product.empty()) problem = "a recipe needs its product in \"item\"";
    if (!entry.contains("itemsForRecipe")) return;
    const Json& list = entry["itemsForRecipe"];
    if (!list.is_array() || list.empty()) {
        problem = "field \"itemsForRecipe\" must be a non-empty array";
        return;
    }
    for (const Json& line : list) {
        // The order matters: each test makes the next access valid. The count is compared as a
        // 64-bit number before it is narrowed to int below, so 3000000000 is refused instead of
        // wrapping.
        if (!line.is_object() || !line.contains("Item") || !line["Item"].is_string() || !line.contains("Count") ||
            !line["Count"].is_number_integer() || line["Count"].get<int64_t>() <= 0 ||
            line["Count"].get<int64_t>() > std::numeric_limits<int>::max()) {
            problem = "every ingredient needs \"Item\" (a name) and a positive whole \"Count\"";
            return;
        }
        refs.ingredients.emplace_back(line["Count"].get<int>(), line["Item"].get<std::string>());
    }
}

}  // namespace

// Expects a fresh `refs` for each entry: ingredients are appended, and a product left from an
// earlier recipe would hide a missing one. After an error its contents may be partly filled.
Result<std::unique_ptr<Item>> ItemFromJson(const Json& entry, ItemReferences& refs) {
    if (!entry.is_object()) return Error{"an item entry must be an object"};
    if (!entry.contains("class") || !entry["class"].is_string()) return Error{"missing \"class\""};
    const std::string cls = entry["class"].get<std::string>();

    std::unique_ptr<Item> item;
    FieldReader r(entry);
    std::string problem;
    if (cls == "Item") {
        item = std::make_unique<Item>();
        ReadBase(r, *item);
    } else if (cls == "Weapon") {
        auto w = std::make_unique<Weapon>();
        ReadBase(r, *w);
        ReadWeapon(r, *w, entry, problem);
        item = std::move(w);
    } else if (cls == "Food") {
        auto f = std::make_unique<Food>();
        ReadBase(r, *f);
        r.Read("AddHealth", f->AddHealth);
        r.Read("AddFood", f->AddFood);
        r.Read("AddWater", f->AddWater);
        item = std::move(f);
    } else if (cls == "Health") {
        auto h = std::make_unique<Health>();
        ReadBase(r, *h);
        r.Read("AddHealth", h->AddHealth);
        item = std::move(h);
    } else if (cls == "Clothes") {
        auto c = std::make_unique<Clothes>();
        ReadBase(r, *c);
        ReadEnum(r, "TypeClothes", c->TypeClothes, problem,
                 {{"backpack", TypeClothes::backpack}, {"headdress", TypeClothes::headdress},
                  {"jacket", TypeClothes::jacket}, {"pants", TypeClothes::pants}, {"boots", TypeClothes::boots}});
        r.Read("IndexClothes", c->IndexClothes);
        r.Read("MaxWeight", c->MaxWeight);
        r.Read("Armor", c->Armor);
        r.Read("StrengthFactor", c->StrengthFactor);
        item = std::move(c);
    } else if (cls == "Coin") {
        item = std::make_unique<Coin>();
        ReadBase(r, *item);
    } else if (cls == "Defibrillator") {
        item = std::make_unique<Defibrillator>();
        ReadBase(r, *item);
    } else if (cls == "Resource") {
        item = std::make_unique<Resource>();
        ReadBase(r, *item);
    } else if (cls == "Recipe") {
        auto rc = std::make_unique<Recipe>();
        ReadBase(r, *rc);
        ReadRecipe(r, *rc, entry, refs, problem);
        item = std::move(rc);
    } else if (cls == "BuildItem") {
        auto b = std::make_unique<BuildItem>();
        ReadBase(r, *b);
        r.Read("pieceBuild", b->pieceBuild);
        item = std::move(b);
    } else {
        return Error{fmt::format("unknown class \"{}\"", cls)};
    }
    // Runs after the class branch so that all its fields are marked as read. A problem found by
    // the class-specific checks takes precedence over the reader's own.
    if (problem.empty()) problem = r.Problem();
    if (!problem.empty()) return Error{problem};
    return item;
}

}  // namespace hd
