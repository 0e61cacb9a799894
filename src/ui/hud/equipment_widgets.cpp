/*
 * Keeps track of which item each quick slot shows and how many are left, and builds the ammunition
 * text of weapon slots. A slot holds its own copy of an inventory record, so a use has to write
 * the new count to both the inventory and the slot. The menu row compares its copies with the
 * inventory on each update, lets go of those no longer found, and refills empty slots by type. The
 * text functions keep no state and work from the record and its catalogue entry.
 */
#include "ui/hud/equipment_widgets.h"

#include "items/catalogue.h"
#include "items/inventory.h"
#include "progression/abilities.h"

#include <algorithm>
#include <cmath>

namespace hd {

void QuickSlot::SetQuickSlot(const FastItem& item) {
    // Nothing to do when the same record is already shown with matching visibility; a mismatch
    // falls through and is set again.
    if (item == fitem && visible == !item.IsNone()) return;
    fitem = item;
    curentCount = item.IsNone() ? 0 : item.count;
    visible = !item.IsNone();
}

void QuickSlot::Update() {
    if (fitem.count != curentCount && !fitem.IsNone()) curentCount = fitem.count;
}

void QuickSlot::UseItem(PlayerInventory& inventory, Random& random) {
    if (fitem.IsNone()) return;
    const Item* kind = Catalogue().GetItem(fitem);
    if (!kind) return;
    kind->Use(fitem, false, inventory);
    // The effect has already been applied here. When the ability triggers, the count stays as it
    // was, so the unit is kept.
    if (PlayerAbilities().thriftAbility.GetValue(random)) return;
    if (fitem.count <= 1) {
        // A copy, so both inventory calls get the same record even if a drop callback resets fitem
        // between them.
        const FastItem last = fitem;
        inventory.DeleteEquipment(last);
        inventory.RemoveEntry(last);
        SetQuickSlot(FastItem::none);
        return;
    }
    // The inventory finds the entry by its old value, so fitem must stay unchanged until
    // UpdateEntry has run.
    FastItem less = fitem;
    less.count -= 1;
    inventory.UpdateEntry(fitem, less);
    fitem = less;
    curentCount = less.count;
}

void QuickSlot::DropItem(const FastItem& item) {
    if (item == fitem) SetQuickSlot(FastItem::none);
}

// Members are initialised in declaration order, slots before types, so the size is read before the
// vector is moved from.
QuickSlotsMenu::QuickSlotsMenu(std::vector<TypeItem> slotTypes) : slots(slotTypes.size()), types(std::move(slotTypes)) {
    // The row is tapped or pressed per slot; the equipment's quick slot keeps the "QuickSlot" control.
    for (QuickSlot& slot : slots) slot.checkClick = false;
}

FastItem QuickSlotsMenu::GetItem(const PlayerInventory& inventory, int i) const {
    for (const FastItem& entry : inventory.items) {
        if (entry.type != int(types[size_t(i)])) continue;
        bool shownElsewhere = false;
        // With two food slots, the second skips the entry the first one shows and takes the next
        // food entry, or stays empty if there is none.
        for (size_t other = 0; other < slots.size(); ++other)
            shownElsewhere |= int(other) != i && slots[other].fitem == entry;
        if (!shownElsewhere) return entry;
    }
    return FastItem::none;
}

void QuickSlotsMenu::Update(const PlayerInventory& inventory) {
    for (int i = 0; i < int(slots.size()); ++i) {
        QuickSlot& slot = slots[size_t(i)];
        // The shown record changes value when it is used or worn elsewhere: look again.
        if (!slot.fitem.IsNone() && std::find(inventory.items.begin(), inventory.items.end(), slot.fitem) == inventory.items.end())
            slot.SetQuickSlot(FastItem::none);
        // Runs after the release above, so a slot that has just lost its entry can refill in the
        // same update.
        if (slot.fitem.IsNone()) slot.SetQuickSlot(GetItem(inventory, i));
        slot.Update();
    }
}

void QuickSlotsMenu::DropItem(const FastItem& item) {
    for (QuickSlot& slot : slots) slot.DropItem(item);
}

namespace {
// Gives null for an item that is not a weapon, so callers must check the result.
const Weapon* WeaponKind(const FastItem& item) { return dynamic_cast<const Weapon*>(Catalogue().GetItem(item)); }
const char* kInfinity = "\u221E";
}  // namespace

std::string WeaponSlotText(const FastItem& item, int countAmmo) {
    if (item.IsNone()) return "";
    const Weapon* kind = WeaponKind(item);
    if (kind && kind->typeWeapon == TypeWeapon::distant && countAmmo >= 0) {
        if (kind->StatusCount.infinity) return std::to_string(countAmmo) + "/" + kInfinity;
        // The status counts loaded and spare rounds together: status 30 with 7 loaded gives
        // "7/23".
        return std::to_string(countAmmo) + "/" + std::to_string(int(std::trunc(item.status)) - countAmmo);
    }
    return std::to_string(int(std::trunc(item.status)));
}

std::string NewWeaponSlotText(const FastItem& item) {
    if (item.IsNone()) return "";
    const Weapon* kind = WeaponKind(item);
    if (!kind || kind->typeWeapon != TypeWeapon::distant) return std::to_string(int(std::trunc(item.status)));
    int a = kind->settingWeapon.maxCountAmmo;
    if (kind->StatusCount.infinity) return std::to_string(a) + "/" + kInfinity;
    int b = int(std::trunc(item.status)) - a;
    // Fewer rounds than a full magazine: with a maximum of 12 and status 5, b is -7, so the text
    // becomes "5/0" instead of "12/-7".
    if (b < 0) {
        a = int(std::trunc(item.status));
        b = 0;
    }
    return std::to_string(a) + "/" + std::to_string(b);
}

}  // namespace hd
