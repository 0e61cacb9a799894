#pragma once
// Inventories: lists of item instances with stacking and an optional weight limit.
#include "core/player_information_static.h"
#include "items/catalogue.h"
#include "items/item.h"
#include "platform/core/object.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace hd {

class BaseInventory : public Component {
public:
    using DropItem = std::function<void(const FastItem&)>;

    /// A whole-number range with the upper bound excluded.
    struct Count {
        int min = 0;
        int max = 0;
        int GetValue(Random& random) const { return random.Range(min, max); }
    };

    std::string nameShow;
    std::vector<FastItem> items;
    bool combineAll = false;
    int maxWeigth = 0;  ///< 0 or less: no limit

    /// Current load: each entry weighs its kind's weight, whatever its count.
    float Weigth() const;
    /// Adds a copy; false when refused (empty item, unknown kind, weight limit).
    bool AddItem(const FastItem& item, bool combine);
    /// Removes the first entry equal to `item`, telling the drop subscribers first.
    bool DeleteItem(const FastItem& item);
    /// Replaces the list with a new empty one.
    virtual void Reset();
    virtual void ShowInventory() {}

    bool Contains(const FastItem& item) const;
    /// Subscribes to removed entries; returns an id for unsubscribing.
    int SubscribeDropItem(DropItem callback);
    void UnsubscribeDropItem(int id);

protected:
    void AnnounceDrop(const FastItem& item);

private:
    std::vector<std::pair<int, DropItem>> onDropItem_;
    int nextSubscription_ = 1;
};

/// Hooks of the player character told about equipment changes.
class EquipmentListener {
public:
    virtual ~EquipmentListener() = default;
    virtual void ChangeWeapon(const FastItem& weapon) = 0;
    virtual void ChangeClothes(int clothesSlot, const FastItem& clothes) = 0;
    virtual void SetQuickSlot(const FastItem& item) = 0;
};

class PlayerInventory : public BaseInventory, public ItemUser, public PlayerItems {
public:
    int equipmentLength = equipment::kLength;
    int curentWeapon = 0;
    std::vector<FastItem> blueprints;
    std::vector<FastItem> equipment = std::vector<FastItem>(size_t(equipment::kLength));
    /// The character and HUD; null while there is none.
    EquipmentListener* listener = nullptr;

    void Awake() override;

    /// Carrying capacity without a backpack, raised by the carrying ability.
    int defoltWeight() const;
    void SetBaseWeight(int kilograms) { defoltWeight_ = kilograms; }

    void Reset() override;
    int GetCountItem(const Item& kind) const;
    /// Consumes `recipe.Count` units of its kind, first entries first.
    void DeleteItem(const ItemForRecipe& recipe);
    using BaseInventory::DeleteItem;

    // Equipment.
    const FastItem& Get(int position) const;
    /// Equips `value` at `position` and tells the character.
    void Set(int position, const FastItem& value);
    void UpdateEquipment();
    bool EquipmentItem(const FastItem& item) const;
    bool ContainerEquipment(const FastItem& item) const { return EquipmentItem(item); }
    void DeleteEquipment(const FastItem& item);
    /// Removes an entry from the list and every position it is equipped in.
    void RemoveEntry(FastItem entry);
    void SwitchCurentWeapon();
    void SwitchWeapon(int index);
    const FastItem& GetCurentWeapon() const { return Get(curentWeapon); }
    const FastItem& GetWeapon(int index) const { return Get(index); }
    const FastItem& GetUnCurentWeapon() const { return Get(1 - curentWeapon); }
    /// Damage range of the equipped weapons; `bareHands` when none is equipped.
    std::array<float, 2> Damage(const hd::Count& bareHands) const;
    float Armor() const;
    /// Carrying capacity for the worn backpack (or none).
    void UpdateMaxWeight();
    /// A new equipment array of empty positions.
    void ResetEquipment();

    /// Replaces the entry equal to `old` (and any equipped copy) by `updated`, so the
    /// inventory and the equipment keep showing the same record.
    bool UpdateEntry(FastItem old, FastItem updated);

    // Recipes.
    void AddRecipe(const FastItem& fitem) override;
    bool ContainsRecipe(const FastItem& fitem) const;
    const Recipe* GetRecipe(const FastItem& fitem) const;

    // What the player record saves, restores and resets.
    std::vector<FastItem>& Items() override { return items; }
    std::vector<FastItem>& Blueprints() override { return blueprints; }
    std::vector<FastItem>& Equipment() override { return equipment; }
    /// A new life: emptied, every position cleared, and the starting outfit given and worn.
    void ResetItems() override;
    /// Drops records a saved game should not have held and sets the carrying capacity.
    void Restored() override;

    // What using an item acts on.
    const FastItem& EquippedAt(int position) const override { return Get(position); }
    void EquipAt(int position, const FastItem& item) override { Set(position, item); }
    void AddReading(const FastItem& item) override;

private:
    int defoltWeight_ = 5;
};

}  // namespace hd
