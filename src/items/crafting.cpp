/*
 * Decides whether a recipe can be crafted or a worn item repaired, carries out the action, and
 * tracks the workbenches in reach. Either Show fills the ingredient lines and lowers the crafting
 * flag when something stands in the way. Craft and Fix go by that flag without counting again, so
 * Show has to be run again after the inventory changes.
 */
#include "items/crafting.h"

#include "core/localization.h"
#include "platform/core/engine.h"

#include <fmt/format.h>

#include <cmath>

namespace hd {
namespace {
int workbenchesInReach = 0;
}  // namespace

std::string CraftLine::Text() const { return fmt::format("{} / {}", have, need); }

// The item is taken by value because Craft passes fitem, which Hide empties before it is read
// here.
void InfoRecipe::Show(const PlayerInventory& inventory, FastItem recipeItem, bool atWorkbench) {
    // Hide also raises crafting to true; the checks below can only lower it.
    Hide();
    workbrench = atWorkbench;
    fitem = recipeItem;
    recipe = dynamic_cast<const Recipe*>(Catalogue().GetItem(recipeItem));
    if (!recipe) return;
    for (const ItemForRecipe& ingredient : recipe->itemsForRecipe) {
        if (!ingredient.Item) continue;
        CraftLine line{ingredient.Item, inventory.GetCountItem(*ingredient.Item), ingredient.Count};
        if (line.shortfall()) crafting = false;
        items.push_back(line);
    }
    // Tested against the load before ingredients are removed: with a load of 38, a limit of 40 and
    // a product of 3, 41 is too much. A limit of 0 means none.
    if (crafting && recipe->item && inventory.maxWeigth > 0 &&
        inventory.Weigth() + recipe->item->Weigth > float(inventory.maxWeigth)) {
        crafting = false;
        errorText = LocalizationManager::Localize("Craft.NonWeight");
    }
    if (crafting && !workbrench && recipe->onlyWorkbench) {
        crafting = false;
        errorText = LocalizationManager::Localize("Craft.NonWoktbrench");
    }
}

void InfoRecipe::Show(const PlayerInventory& inventory, FastItem worn, const Recipe& recipeOfKind, bool atWorkbench) {
    Hide();
    workbrench = atWorkbench;
    fitem = worn;
    recipe = &recipeOfKind;
    const Item* kind = Catalogue().GetItem(worn);
    const float max = kind ? kind->StatusCount.max : 0;
    if (max <= 0) return;
    for (const ItemForRecipe& ingredient : recipeOfKind.itemsForRecipe) {
        if (!ingredient.Item) continue;
        // The cost follows the missing share of durability, rounded down: at 50 of 100, an
        // ingredient count of 5 gives 2.5, so 2. At 90 it gives 0.5, so 0, and the ingredient is
        // left out.
        const int need = int(std::trunc((max - worn.status) / max * float(ingredient.Count)));
        if (need <= 0) continue;
        needItems.push_back({need, ingredient.Item});
        CraftLine line{ingredient.Item, inventory.GetCountItem(*ingredient.Item), need};
        if (line.shortfall()) crafting = false;
        items.push_back(line);
    }
    if (crafting && !workbrench && recipeOfKind.onlyWorkbench) {
        crafting = false;
        errorText = LocalizationManager::Localize("Craft.NonWoktbrench");
    }
}

void InfoRecipe::Hide() {
    fitem = FastItem::none;
    recipe = nullptr;
    items.clear();
    needItems.clear();
    errorText.clear();
    crafting = true;
}

bool InfoRecipe::Craft(PlayerInventory& inventory, Random& random) {
    if (fitem.IsNone() || !recipe || !recipe->item || !crafting) return false;
    // Ingredients go first, so the weight of used-up entries is gone when AddItem applies the
    // limit.
    for (const ItemForRecipe& ingredient : recipe->itemsForRecipe) inventory.DeleteItem(ingredient);
    inventory.AddItem(recipe->item->GetFastItem(random), true);
    Show(inventory, fitem, workbrench);
    return true;
}

bool InfoRecipe::Fix(PlayerInventory& inventory) {
    if (fitem.IsNone() || !crafting) return false;
    const Item* kind = Catalogue().GetItem(fitem);
    if (!kind) return false;
    for (const ItemForRecipe& ingredient : needItems) inventory.DeleteItem(ingredient);
    FastItem repaired = fitem;
    repaired.status = kind->StatusCount.max;
    // Also replaces equal copies in the equipment, so a worn item stays equipped after the repair.
    inventory.UpdateEntry(fitem, repaired);
    Hide();
    return true;
}

std::vector<FastItem> RepairableItems(const PlayerInventory& inventory) {
    std::vector<FastItem> out;
    for (const FastItem& entry : inventory.items) {
        const Item* kind = Catalogue().GetItem(entry);
        if (!kind) continue;
        const TypeItem t = kind->GetTypeItem();
        if ((t == TypeItem::weapon || t == TypeItem::clothes) && entry.status < kind->StatusCount.max &&
            inventory.ContainsRecipe(entry))
            out.push_back(entry);
    }
    return out;
}

// --- Workbench -------------------------------------------------------------------------

void Workbench::Update() {
    if (!CurrentUsablePlayer()) return;
    Show(reach_.Update(*this, transform().position(), minDistance));
}

void Workbench::OnDestroy() {
    reach_.Leave(*this);
    // Takes this bench out of the shared count; otherwise InReach would stay true after it is
    // gone.
    Show(false);
}

void Workbench::Show(bool value) {
    if (outline && outline->IsOn() != value) outline->SetOn(value);
    // Counts changes only, so repeated calls with the same value do not count a bench twice.
    if (value != shown_) workbenchesInReach += value ? 1 : -1;
    shown_ = value;
}

void Workbench::Use() {
    if (InventoryScreens* s = CurrentInventoryScreens()) s->ShowCrafting();
}

bool Workbench::InReach() { return workbenchesInReach > 0; }

}  // namespace hd
