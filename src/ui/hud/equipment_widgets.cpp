#include "ui/hud/equipment_widgets.h"

#include "items/catalogue.h"
#include "items/inventory.h"
#include "progression/abilities.h"

#include <cmath>

namespace hd {

void QuickSlot::SetQuickSlot(const FastItem& item) {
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
    if (PlayerAbilities().thriftAbility.GetValue(random)) return;
    if (fitem.count <= 1) {
        const FastItem last = fitem;
        inventory.DeleteEquipment(last);
        inventory.RemoveEntry(last);
        SetQuickSlot(FastItem::none);
        return;
    }
    FastItem less = fitem;
    less.count -= 1;
    inventory.UpdateEntry(fitem, less);
    fitem = less;
    curentCount = less.count;
}

void QuickSlot::DropItem(const FastItem& item) {
    if (item == fitem) SetQuickSlot(FastItem::none);
}

namespace {
const Weapon* WeaponKind(const FastItem& item) { return dynamic_cast<const Weapon*>(Catalogue().GetItem(item)); }
const char* kInfinity = "\u221E";
}  // namespace

std::string WeaponSlotText(const FastItem& item, int countAmmo) {
    if (item.IsNone()) return "";
    const Weapon* kind = WeaponKind(item);
    if (kind && kind->typeWeapon == TypeWeapon::distant && countAmmo >= 0) {
        if (kind->StatusCount.infinity) return std::to_string(countAmmo) + "/" + kInfinity;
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
    if (b < 0) {
        a = int(std::trunc(item.status));
        b = 0;
    }
    return std::to_string(a) + "/" + std::to_string(b);
}

}  // namespace hd
