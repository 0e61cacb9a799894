#pragma once
// The equipment page's logic: which item each position shows, the candidates a chosen
// position may take (suitable, not worn elsewhere, not broken), equipping a candidate, and the
// damage, armour and vital-sign readouts. The view (EquipmentView) draws what this says.
#include "core/count.h"
#include "items/inventory.h"
#include "items/item.h"

#include <array>
#include <string>
#include <vector>

namespace hd {

class EquipmentMenu {
public:
    /// What each position accepts, and the clothing kind of each clothing position.
    std::array<TypeItem, equipment::kLength> typesInv = {TypeItem::weapon,  TypeItem::weapon,  TypeItem::clothes,
                                                         TypeItem::clothes, TypeItem::clothes, TypeItem::clothes,
                                                         TypeItem::clothes, TypeItem::food};
    std::array<TypeClothes, 5> typesClothes = {TypeClothes::backpack, TypeClothes::headdress, TypeClothes::jacket,
                                               TypeClothes::pants, TypeClothes::boots};
    PlayerInventory* inv = nullptr;
    /// The position being filled, or -1.
    int curentSlots = -1;

    /// The page is shown (or hidden): no position chosen, no candidates.
    void StartEquipmentMenu();
    /// Chooses a position and lists its candidates in inventory order.
    void SetEquip(int equipSlot);
    /// Equips a candidate at the chosen position; the list then loses it.
    void SetSlot(const FastItem& item);
    const std::vector<FastItem>& candidates() const { return candidates_; }
    /// What position `i` holds (the empty item without an inventory).
    const FastItem& Position(int i) const;

    /// "12-30": the equipped weapons' damage range, or `bareHands` with none.
    std::string DamageText(const Count& bareHands) const;
    std::string ArmorText() const;

private:
    bool Suits(const FastItem& entry, int equipSlot) const;
    std::vector<FastItem> candidates_;
};

}  // namespace hd
