/*
 * Works out which inventory entries fit a chosen equipment position and equips them through the
 * inventory. SetEquip rebuilds the candidate list from inv, and SetSlot writes to inv and rebuilds
 * it again. inv must be set first; without it positions read as empty.
 */
#include "ui/hud/equipment_menu.h"

#include "items/catalogue.h"

#include <cmath>

namespace hd {

void EquipmentMenu::StartEquipmentMenu() {
    curentSlots = -1;
    candidates_.clear();
}

const FastItem& EquipmentMenu::Position(int i) const {
    if (!inv || i < 0 || i >= equipment::kLength) return FastItem::none;
    return inv->Get(i);
}

bool EquipmentMenu::Suits(const FastItem& entry, int equipSlot) const {
    const Item* kind = Catalogue().GetItem(entry);
    if (!kind) return false;
    if (kind->Wears() && entry.status <= 0) return false;  // broken
    switch (typesInv[size_t(equipSlot)]) {
        case TypeItem::weapon: return kind->GetTypeItem() == TypeItem::weapon;
        case TypeItem::food: return kind->GetTypeItem() == TypeItem::food || kind->GetTypeItem() == TypeItem::health;
        case TypeItem::clothes: {
            const auto* clothes = dynamic_cast<const Clothes*>(kind);
            // Clothing positions run on from kBackpack in the order of typesClothes, so two
            // positions after it gives part 2, the jacket.
            const int part = equipSlot - equipment::kBackpack;
            return clothes && part >= 0 && part < int(typesClothes.size()) && clothes->TypeClothes == typesClothes[size_t(part)];
        }
        default: return false;
    }
}

void EquipmentMenu::SetEquip(int equipSlot) {
    candidates_.clear();
    if (equipSlot < 0 || equipSlot >= equipment::kLength) {
        curentSlots = -1;
        return;
    }
    curentSlots = equipSlot;
    if (!inv) return;
    for (const FastItem& entry : inv->items)
        if (!inv->EquipmentItem(entry) && Suits(entry, equipSlot)) candidates_.push_back(entry);
}

void EquipmentMenu::SetSlot(const FastItem& item) {
    if (curentSlots < 0 || !inv) return;
    inv->Set(curentSlots, item);
    // This clears candidates_, and item may refer into that list, so item must not be used after
    // this call.
    SetEquip(curentSlots);
}

std::string EquipmentMenu::DamageText(const Count& bareHands) const {
    const std::array<float, 2> range = inv ? inv->Damage(bareHands) : std::array<float, 2>{bareHands.min, bareHands.max};
    // Both ends are cut to whole numbers: 12.9 and 30.2 read "12-30".
    return std::to_string(int(std::trunc(range[0]))) + "-" + std::to_string(int(std::trunc(range[1])));
}

std::string EquipmentMenu::ArmorText() const { return std::to_string(int(std::trunc(inv ? inv->Armor() : 0))); }

}  // namespace hd
