/*
 * Keeps the item lists of containers and the player, and holds the player's equipment, weight
 * limit and recipes in step with them. BaseInventory adds, merges and removes entries and tells
 * the drop subscribers. PlayerInventory adds equipment positions, which hold copies of list
 * entries and are matched to them by equality, so a change to an entry has to be made in both
 * places. Set passes equipment changes on to the listener or HUD, while UpdateEntry,
 * ResetEquipment and Restored write the positions without telling them.
 */
#include "items/inventory.h"

#include "core/core.h"

#include "items/record_check.h"
#include "items/usable.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "progression/abilities.h"

#include <algorithm>
#include <limits>

namespace hd {

// --- BaseInventory ---------------------------------------------------------------------

float BaseInventory::Weigth() const {
    // Weight counts once per entry, not per piece: a stack of 50 weighs as much as a single one.
    float load = 0;
    for (const FastItem& entry : items)
        if (const Item* kind = Catalogue().GetItem(entry)) load += kind->Weigth;
    return load;
}

bool BaseInventory::AddItem(const FastItem& item, bool combine) {
    if (item.IsNone()) return false;
    if (item.count <= 0) {
        log::Error("item {} with count {} is not added to \"{}\"", item.index, item.count, nameShow);
        return false;
    }
    const Item* kind = Catalogue().GetItem(item);
    if (!kind) {
        log::Error("item {} is not in the catalogue; not added to \"{}\"", item.index, nameShow);
        return false;
    }
    // The limit is tested before merging, so an item that would join a stack also needs room for
    // its weight. A limit of 0 means none.
    if (maxWeigth > 0 && Weigth() + kind->Weigth > float(maxWeigth)) return false;
    if (combine && (kind->Combine || combineAll)) {
        // Stacks match by index alone, and the entry keeps its own other fields. The subtraction
        // avoids overflow: a stack too full for the whole count is passed over, and the item may
        // end up as a new entry.
        for (FastItem& entry : items)
            if (entry.index == item.index && entry.count <= std::numeric_limits<int>::max() - item.count) {
                entry.count += item.count;
                return true;
            }
    }
    items.push_back(item.Clone());
    return true;
}

bool BaseInventory::DeleteItem(const FastItem& item) {
    auto it = std::find(items.begin(), items.end(), item);
    if (it == items.end()) return false;
    // A copy, because a subscriber may change the list during the announcement and leave the
    // iterator invalid. Subscribers are told while the entry is still listed.
    const FastItem removed = *it;
    AnnounceDrop(removed);
    // A subscriber may have changed the list: remove the first equal entry left.
    it = std::find(items.begin(), items.end(), removed);
    if (it != items.end()) items.erase(it);
    return true;
}

void BaseInventory::Reset() { items = {}; }

bool BaseInventory::Contains(const FastItem& item) const {
    return std::find(items.begin(), items.end(), item) != items.end();
}

int BaseInventory::SubscribeDropItem(DropItem callback) {
    onDropItem_.emplace_back(nextSubscription_, std::move(callback));
    return nextSubscription_++;
}

void BaseInventory::UnsubscribeDropItem(int id) {
    std::erase_if(onDropItem_, [id](const auto& s) { return s.first == id; });
}

void BaseInventory::AnnounceDrop(const FastItem& item) {
    auto subscribers = onDropItem_;  // a subscriber may unsubscribe while being told
    for (auto& [id, callback] : subscribers) callback(item);
}

// --- PlayerInventory -------------------------------------------------------------------

void PlayerInventory::Awake() {
    if (int(equipment.size()) != equipmentLength) equipment.resize(size_t(equipmentLength));
}

int PlayerInventory::defoltWeight() const { return PlayerAbilities().weightUpAbility.GetValue(float(defoltWeight_)); }

void PlayerInventory::Reset() {
    maxWeigth = defoltWeight();
    // Announces from a copy, since subscribers may alter the list. Equipment is not touched here;
    // ResetItems clears it separately.
    const std::vector<FastItem> old = items;
    for (const FastItem& entry : old) AnnounceDrop(entry);
    BaseInventory::Reset();
}

int PlayerInventory::GetCountItem(const Item& kind) const {
    int total = 0;
    for (const FastItem& entry : items)
        if (entry.index == kind.ID) total += entry.count;
    return total;
}

// Takes the count from as many stacks as needed: for 5 out of stacks of 3 and 4, the first is
// removed and the second drops to 2. If the stacks hold too little, all of them go and the
// shortage is not reported.
void PlayerInventory::DeleteItem(const ItemForRecipe& recipe) {
    if (!recipe.Item) return;
    int needed = recipe.Count;
    // Collected beforehand because RemoveEntry erases from items, which would upset a loop over
    // that list.
    std::vector<FastItem> matching;
    for (const FastItem& entry : items)
        if (entry.index == recipe.Item->ID) matching.push_back(entry);
    for (const FastItem& entry : matching) {
        if (entry.count > needed) {
            FastItem less = entry;
            less.count -= needed;
            // A partly used stack is updated rather than removed, so it stays equipped and no drop
            // is announced.
            UpdateEntry(entry, less);
            return;
        }
        RemoveEntry(entry);
        if (entry.count == needed) return;
        needed -= entry.count;
    }
}

const FastItem& PlayerInventory::Get(int position) const {
    if (position < 0 || position >= int(equipment.size())) return FastItem::none;
    return equipment[size_t(position)];
}

void PlayerInventory::Set(int position, const FastItem& value) {
    if (position < 0 || position >= int(equipment.size())) {
        log::Error("equipment position {} does not exist", position);
        return;
    }
    const int last = int(equipment.size()) - 1;
    const bool clothesPosition = position >= equipment::kBackpack && position < last;
    const bool weaponPosition = position == equipment::kFirstWeapon || position == equipment::kSecondWeapon;
    const auto quickSlot = [this](const FastItem& item) {
        // The HUD is used only when no listener is set.
        if (listener) listener->SetQuickSlot(item);
        else if (GameHud* hud = Core::hud.get()) hud->SetQuickSlot(item);
    };
    if (value.IsNone()) {
        // Emptied: the character lets go first, then the position is cleared.
        if (position == last) quickSlot(value);
        if (clothesPosition && listener) listener->ChangeClothes(position - 2, value);
        if (weaponPosition && position == curentWeapon && listener) listener->ChangeWeapon(value);
        equipment[size_t(position)] = value;
    } else {
        // Stored before anyone is told, so a listener that reads the inventory back sees the new
        // item. From here the item's type decides who is told.
        equipment[size_t(position)] = value;
        const TypeItem type = TypeItem(value.type);
        if (type == TypeItem::weapon && position == curentWeapon && listener) listener->ChangeWeapon(value);
        if (type == TypeItem::food || type == TypeItem::health) quickSlot(value);
        if (type == TypeItem::clothes && listener) listener->ChangeClothes(position - 2, value);
    }
    // The backpack sets the weight limit, so both filling and emptying its position must recompute
    // it.
    if (position == equipment::kBackpack) UpdateMaxWeight();
}

void PlayerInventory::UpdateEquipment() {
    // Setting a position to its own content leaves it unchanged but repeats the notices and
    // refreshes the weight limit.
    for (int i = 0; i < int(equipment.size()); ++i) Set(i, equipment[size_t(i)]);
}

bool PlayerInventory::EquipmentItem(const FastItem& item) const {
    return std::find(equipment.begin(), equipment.end(), item) != equipment.end();
}

// Taken by value, as a reference into items or equipment would change while the entry is being
// cleared from both.
void PlayerInventory::RemoveEntry(FastItem entry) {
    BaseInventory::DeleteItem(entry);
    DeleteEquipment(entry);
}

void PlayerInventory::DeleteEquipment(const FastItem& item) {
    // Goes through Set so that the listener or HUD learns of it; each equal position is emptied.
    for (int i = 0; i < int(equipment.size()); ++i)
        if (equipment[size_t(i)] == item) Set(i, FastItem::none);
}

void PlayerInventory::SwitchCurentWeapon() {
    curentWeapon = 1 - curentWeapon;
    // The stored item does not change; setting it again makes the listener switch to the weapon
    // now selected.
    Set(curentWeapon, Get(curentWeapon));
}

void PlayerInventory::SwitchWeapon(int index) {
    if (index != 0 && index != 1) return;
    curentWeapon = index;
    Set(index, Get(index));
}

// Gives the span over both weapon positions, not a sum: 10 to 20 with one bullet and 3 to 5 with
// eight (24 to 40) give 10 to 40. Bare hands count only when neither position holds a weapon.
std::array<float, 2> PlayerInventory::Damage(const hd::Count& bareHands) const {
    float min = 100, max = 0;
    bool any = false;
    for (int slot : {equipment::kFirstWeapon, equipment::kSecondWeapon}) {
        const auto* weapon = dynamic_cast<const Weapon*>(Catalogue().GetItem(Get(slot)));
        if (!weapon) continue;
        any = true;
        const WeaponSetting& s = weapon->settingWeapon;
        // A shot's range is the per-bullet range times the bullets per shot.
        min = std::min(min, s.damage.min * float(s.curentBullet));
        max = std::max(max, s.damage.max * float(s.curentBullet));
    }
    if (!any) return {bareHands.min, bareHands.max};
    return {min, max};
}

float PlayerInventory::Armor() const {
    // Only positions strictly between the backpack and the quick slot add armor.
    float total = 0;
    for (int slot = equipment::kBackpack + 1; slot < equipment::kQuickSlot; ++slot)
        if (const auto* clothes = dynamic_cast<const Clothes*>(Catalogue().GetItem(Get(slot)))) total += clothes->GetArmor();
    return total;
}

void PlayerInventory::UpdateMaxWeight() {
    // A backpack's limit replaces the default instead of adding to it; the ability is applied in
    // either case.
    const auto* backpack = dynamic_cast<const Clothes*>(Catalogue().GetItem(Get(equipment::kBackpack)));
    maxWeigth = backpack ? PlayerAbilities().weightUpAbility.GetValue(float(backpack->MaxWeight)) : defoltWeight();
}

void PlayerInventory::ResetEquipment() {
    equipment.assign(size_t(equipmentLength), FastItem::none);
    UpdateMaxWeight();
}

// Both are copies: if old referred to the list entry, overwriting that entry would change it, and
// the equipped copies would no longer match.
bool PlayerInventory::UpdateEntry(FastItem old, FastItem updated) {
    auto it = std::find(items.begin(), items.end(), old);
    if (it == items.end()) return false;
    *it = updated;
    for (FastItem& slot : equipment)
        if (slot == old) slot = updated;
    return true;
}

void PlayerInventory::ResetItems() {
    Reset();
    ResetEquipment();
    FastItem start = Catalogue().GetFastItem(InventoryScript::kStartItemIndex, engine().random());
    // A missing start item comes back as the empty item, for which GetItem returns null.
    const Item* kind = Catalogue().GetItem(start);
    if (!kind) {
        log::Error("The starting outfit (catalogue item {}) is missing", InventoryScript::kStartItemIndex);
        return;
    }
    // Added before it is used, because equipped items must also be entries of the list.
    AddItem(start, true);
    kind->Use(start, false, *this);
}

void PlayerInventory::Restored() {
    // The list is checked before the equipment, which is then compared with what is left of it.
    // The weight limit comes last, as the backpack position may have been emptied.
    DropInvalidRecords(items, "Saved inventory", Catalogue());
    DropInvalidRecords(blueprints, "Saved recipes", Catalogue());
    RepairEquipment(equipment, equipmentLength, "Saved equipment", Catalogue());
    // An equipped record must still be an entry of the list.
    for (FastItem& slot : equipment)
        if (!slot.IsNone() && !Contains(slot)) slot = FastItem::none;
    UpdateMaxWeight();
}

// One recipe per kind: a second instance with the same index is ignored.
void PlayerInventory::AddRecipe(const FastItem& fitem) {
    for (const FastItem& known : blueprints)
        if (known.index == fitem.index) return;
    blueprints.push_back(fitem);
}

// Searches by what a recipe makes, so fitem is the product, not the recipe item. Learned entries
// that are not recipes or have no product are passed over.
const Recipe* PlayerInventory::GetRecipe(const FastItem& fitem) const {
    for (const FastItem& known : blueprints) {
        const auto* recipe = dynamic_cast<const Recipe*>(Catalogue().GetItem(known));
        if (recipe && recipe->item && recipe->item->ID == fitem.index) return recipe;
    }
    return nullptr;
}

bool PlayerInventory::ContainsRecipe(const FastItem& fitem) const { return GetRecipe(fitem) != nullptr; }

void PlayerInventory::AddReading(const FastItem& item) {
    // With no current player record, the reading is not recorded.
    if (PlayerRecord* record = CurrentPlayerRecord()) record->AddReading(item);
}

}  // namespace hd
