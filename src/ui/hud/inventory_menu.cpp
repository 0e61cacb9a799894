/*
 * Works out what the inventory page lists and moves entries between the player and an open
 * container. clickType rebuilds slots_ from inv; UpdateInventory, Show, Close and TakeOrPut all
 * lead to it, so the list follows each of those changes. inv has to be set before anything can be
 * listed.
 */
#include "ui/hud/inventory_menu.h"

#include "items/catalogue.h"

#include <fmt/format.h>

#include <algorithm>

namespace hd {

const char* InventoryMenu::FilterTitle(int position) {
    static const char* kTitles[] = {"Inventory.All",       "Inventory.Weapon",    "Inventory.Food",  "Inventory.Health",
                                    "Inventory.Equipment", "Inventory.Resources", "Inventory.Recipe"};
    return position >= 0 && position < 7 ? kTitles[position] : kTitles[0];
}

std::string InventoryMenu::ContainerTitle(const std::string& nameShow) {
    if (nameShow.empty() || nameShow.find('.') != std::string::npos) return nameShow;
    return "Container." + nameShow;
}

bool InventoryMenu::Passes(const FastItem& entry, TypeItem filter) const {
    if (filter == TypeItem::none) return true;
    if (TypeItem(entry.type) == filter) return true;
    // The health filter also lists food that heals.
    if (filter == TypeItem::health && TypeItem(entry.type) == TypeItem::food)
        if (const auto* food = dynamic_cast<const Food*>(Catalogue().GetItem(entry))) return food->AddHealth > 0;
    return false;
}

void InventoryMenu::UpdateInventory() {
    if (!inv) return;
    clickType(curentType < 0 ? 0 : curentType);
}

void InventoryMenu::clickType(int type) {
    if (typesInv.empty()) return;
    type = std::clamp(type, 0, int(typesInv.size()) - 1);
    curentType = type;
    slots_.clear();
    if (!inv) return;
    // With a container open the player's side is unfiltered.
    const TypeItem filter = otherI() ? TypeItem::none : typesInv[size_t(type)];
    for (const FastItem& entry : inv->items)
        if (!inv->EquipmentItem(entry) && Passes(entry, filter)) slots_.push_back(entry);
}

void InventoryMenu::Show(std::shared_ptr<OtherCombineInventory> group) {
    otherInv = std::move(group);
    UpdateInventory();
}

void InventoryMenu::Close() {
    // The group is shared, so dropping this pointer may not end it; Dispose is called explicitly
    // first.
    if (otherInv) otherInv->Dispose();
    otherInv = nullptr;
    UpdateInventory();
}

std::vector<FastItem> InventoryMenu::otherSlots() const { return otherInv ? otherInv->items() : std::vector<FastItem>{}; }

int InventoryMenu::CellCount(int entries, int shownBefore) {
    // Rounds up to whole rows: 26 entries need 30 / 5 = 6 rows, or 30 cells, while 3 entries still
    // get 25. With 35 shown before, both stay at 35.
    const int rows = std::max(5, (entries + 4) / 5);
    return std::max(rows * 5, shownBefore);
}

std::string InventoryMenu::WeightText() const {
    if (!inv) return {};
    return fmt::format("{:.1f} / {}kg", inv->Weigth(), inv->maxWeigth);
}

float InventoryMenu::WeightFill() const {
    if (!inv || inv->maxWeigth <= 0) return 0;
    return std::clamp(inv->Weigth() / float(inv->maxWeigth), 0.0f, 1.0f);
}

ActionResult InventoryMenu::TakeOrPut(InventoryActions& actions, const FastItem& entry, bool fromContainer) {
    if (!otherInv || entry.IsNone()) return ActionResult::Nothing;
    const ActionResult result = fromContainer ? actions.OtherTake(*otherInv, entry) : actions.OtherPut(*otherInv, entry);
    // slots_ holds copies, so it is rebuilt after every attempt, whatever the result.
    UpdateInventory();
    return result;
}

// A double tap clears the remembered cell and time, so a third quick click can't pair with the
// second: clicks at 1.0, 1.3 and 1.6 give false, true, false.
bool DoubleTap::Click(int cell, double now) {
    const bool twice = cell == lastCell_ && now - lastTime_ < 0.5;
    lastCell_ = twice ? -1 : cell;
    lastTime_ = twice ? -1e9 : now;
    return twice;
}

}  // namespace hd
