#pragma once
// Item kinds: the authored, read-only data every copy of a kind shares. Instances are
// FastItem records that name their kind by catalogue position.
#include "core/fast_item.h"
#include "core/count.h"
#include "platform/core/math.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hd {

enum class TypeItem : int {
    none = 0,
    weapon = 1,
    food = 2,
    health = 3,
    clothes = 4,
    coin = 5,
    defibrillator = 6,
    resources = 7,
    recipe = 8,
    build = 9,
};

enum class TypeWeapon : int { none = -1, distant = 0, melee = 1 };

enum class TypeClothes : int { backpack = 0, headdress = 1, jacket = 2, pants = 3, boots = 4 };

/// Combat settings of a weapon kind; weapon components work on their own copy.
struct WeaponSetting {
    Count damage{1, 5};
    Count type{0, 1};
    float statusMinus = 5;
    float scatter = 0.01f;
    int curentBullet = 1;
    float speedBullet = 15;
    float animSpeed = 1;
    std::string particle;  ///< muzzle flash template
    std::string shotAudio; ///< sound mix name
    std::string bullet;    ///< bullet object template
    int maxCountAmmo = 10;
    float reloadSpeed = 1;

    /// A copy for one weapon component; the ranges and templates are plain values here.
    WeaponSetting Clone() const { return *this; }
};

/// One stat line of an item's information panel.
struct SimpleDescription {
    std::string sprite;
    std::string description;
};

/// What using an item acts on: the player's equipment, record and recipes.
class ItemUser {
public:
    virtual ~ItemUser() = default;
    virtual const FastItem& EquippedAt(int position) const = 0;
    virtual void EquipAt(int position, const FastItem& item) = 0;
    virtual void AddReading(const FastItem& item) = 0;
    virtual void AddRecipe(const FastItem& item) = 0;
};

class Item {
public:
    virtual ~Item() = default;

    int ID = 0;
    std::string name = "Item";
    std::string info = "Information";
    int Probability = 50;
    Color colorOutline{1, 1, 1, 1};
    int Price = 0;
    bool UseShop = true;
    std::string Sprite;  ///< icon picture path
    float Weigth = 0;
    std::string Piece;   ///< world object template path ("Items/...")
    Count StatusCount{20, 100, false};
    bool Combine = false;

    virtual TypeItem GetTypeItem() const { return TypeItem::none; }
    /// Stat lines; empty for kinds without any.
    virtual std::vector<SimpleDescription> GetDescription() const { return {}; }
    /// The effect of using `fitem`, an instance of this kind. Never removes it from an inventory.
    virtual void Use(const FastItem& /*fitem*/, bool /*showInfo*/, ItemUser& /*user*/) const {}

    /// Localised name and description.
    std::string Name() const;
    std::string Description() const;

    int GetRandomStatus(Random& random) const { return StatusCount.GetInt(random); }
    /// A new instance of this kind: random durability for weapons and clothes, 100 otherwise.
    FastItem GetFastItem(Random& random) const;
    /// True for kinds whose instances lose durability (weapons and clothes that are not infinite).
    bool Wears() const;
};

class Weapon final : public Item {
public:
    TypeWeapon typeWeapon = TypeWeapon::melee;
    WeaponSetting settingWeapon;

    TypeItem GetTypeItem() const override { return TypeItem::weapon; }
    std::vector<SimpleDescription> GetDescription() const override;
    void Use(const FastItem& fitem, bool showInfo, ItemUser& user) const override;
};

class Food final : public Item {
public:
    float AddHealth = 0;
    float AddFood = 0;
    float AddWater = 0;

    TypeItem GetTypeItem() const override { return TypeItem::food; }
    std::vector<SimpleDescription> GetDescription() const override;
    void Use(const FastItem& fitem, bool showInfo, ItemUser& user) const override;
};

class Health final : public Item {
public:
    float AddHealth = 0;

    TypeItem GetTypeItem() const override { return TypeItem::health; }
    std::vector<SimpleDescription> GetDescription() const override;
    void Use(const FastItem& fitem, bool showInfo, ItemUser& user) const override;
};

class Clothes final : public Item {
public:
    hd::TypeClothes TypeClothes = hd::TypeClothes::jacket;
    int IndexClothes = 0;
    int MaxWeight = 0;
    float Armor = 0;
    float StrengthFactor = 1;

    TypeItem GetTypeItem() const override { return TypeItem::clothes; }
    std::vector<SimpleDescription> GetDescription() const override;
    void Use(const FastItem& fitem, bool showInfo, ItemUser& user) const override;
    /// Armour raised by the armour ability's percent.
    float GetArmor() const;
    /// Equipment position a clothing kind goes to.
    int Slot() const { return int(TypeClothes) + 2; }
};

class Coin final : public Item {
public:
    TypeItem GetTypeItem() const override { return TypeItem::coin; }
};

class Defibrillator final : public Item {
public:
    TypeItem GetTypeItem() const override { return TypeItem::defibrillator; }
};

class Resource final : public Item {
public:
    TypeItem GetTypeItem() const override { return TypeItem::resources; }
};

struct ItemForRecipe {
    int Count = 1;
    const hd::Item* Item = nullptr;
};

class Recipe final : public Item {
public:
    const hd::Item* item = nullptr;  ///< the product
    bool onlyWorkbench = false;
    std::vector<ItemForRecipe> itemsForRecipe;

    TypeItem GetTypeItem() const override { return TypeItem::recipe; }
    void Use(const FastItem& fitem, bool showInfo, ItemUser& user) const override;
};

class BuildItem final : public Item {
public:
    std::string pieceBuild;  ///< structure template

    TypeItem GetTypeItem() const override { return TypeItem::build; }
};

/// Equipment positions.
namespace equipment {
inline constexpr int kLength = 8;
inline constexpr int kFirstWeapon = 0;
inline constexpr int kSecondWeapon = 1;
inline constexpr int kBackpack = 2;
inline constexpr int kQuickSlot = 7;
}  // namespace equipment

}  // namespace hd
