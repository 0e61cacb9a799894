#pragma once
// The quick slot and the weapon-slot texts as logic the HUD draws.
#include "core/fast_item.h"
#include "items/item.h"

#include <string>
#include <vector>

namespace hd {

class PlayerInventory;
class ItemUser;
class Random;

class QuickSlot {
public:
    FastItem fitem;
    int curentCount = 0;
    bool visible = false;
    bool checkClick = true;

    void SetQuickSlot(const FastItem& item);
    /// "x3".
    std::string CountText() const { return std::string("x").append(std::to_string(curentCount)); }
    /// Frame step: the count follows the shown record.
    void Update();
    /// Uses one unit: the thrift ability may keep it; the last one leaves the slot and the list.
    void UseItem(PlayerInventory& inventory, Random& random);
    /// The inventory dropped `item`.
    void DropItem(const FastItem& item);
};

/// A row of quick slots that fill themselves: each slot shows the first inventory entry of its
/// type that no other slot shows, and takes the next one when its entry is used up or leaves.
class QuickSlotsMenu {
public:
    std::vector<QuickSlot> slots;
    /// One type per slot.
    std::vector<TypeItem> types;

    explicit QuickSlotsMenu(std::vector<TypeItem> slotTypes = {TypeItem::health, TypeItem::food, TypeItem::food});
    /// Frame step: a slot whose entry is no longer in the inventory lets it go; an empty slot
    /// takes the next suitable entry.
    void Update(const PlayerInventory& inventory);
    /// The first entry of `types[i]` not shown by another slot, or the empty item.
    FastItem GetItem(const PlayerInventory& inventory, int i) const;
    /// The inventory dropped `item`.
    void DropItem(const FastItem& item);
};

/// Ammunition text of a weapon slot: "7/23", "12/∞", the durability of a melee weapon, "" empty.
/// `countAmmo` is the loaded cartridges when the weapon in hand is a firearm, else negative.
std::string WeaponSlotText(const FastItem& item, int countAmmo);
/// Text of a newly shown weapon before it is held: "12/36", "12/∞", the durability for melee.
std::string NewWeaponSlotText(const FastItem& item);

}  // namespace hd
