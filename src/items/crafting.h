#pragma once
// Crafting and repair from learned recipes: the recipe panel's logic (what is needed, what
// is missing, why the action is not possible) and the actions themselves.
#include "items/container.h"
#include "items/inventory.h"

#include <string>
#include <vector>

namespace hd {

/// One ingredient line of the panel: "have / need", red on a shortfall.
struct CraftLine {
    const Item* item = nullptr;
    int have = 0;
    int need = 0;
    bool shortfall() const { return have < need; }
    std::string Text() const;
};

/// The recipe panel: shows a recipe to craft or a worn item to repair.
class InfoRecipe {
public:
    FastItem fitem;               ///< recipe instance (crafting) or worn item (repair); empty when hidden
    const Recipe* recipe = nullptr;
    std::vector<CraftLine> items; ///< ingredient lines shown
    bool crafting = true;         ///< the action button is enabled
    bool workbrench = false;
    std::string errorText;        ///< localised reason, "" when none
    std::vector<ItemForRecipe> needItems;  ///< repair: what the repair consumes

    /// Crafting panel for a learned recipe instance.
    void Show(const PlayerInventory& inventory, FastItem recipeItem, bool atWorkbench);
    /// Repair panel for a worn item and the recipe of its kind.
    void Show(const PlayerInventory& inventory, FastItem worn, const Recipe& recipeOfKind, bool atWorkbench);
    void Hide();

    /// Consumes the ingredients and adds the product; shows the recipe again. Only while enabled.
    bool Craft(PlayerInventory& inventory, Random& random);
    /// Consumes the repair ingredients and restores full durability. Only while enabled.
    bool Fix(PlayerInventory& inventory);
};

/// Weapons and clothes below full durability whose recipe is learned, in inventory order.
std::vector<FastItem> RepairableItems(const PlayerInventory& inventory);

/// A crafting table in the level; near it, workbench-only recipes can be made.
class Workbench : public Component, public IUsable {
public:
    float minDistance = 3;
    Highlight* outline = nullptr;

    void Update() override;
    void OnDestroy() override;
    bool CombineWithOther() const override { return false; }
    void Use() override;
    void Show(bool value) override;

    /// True while a workbench is in the player's reach (the HUD's flag).
    static bool InReach();

private:
    ReachRegistration reach_;
    bool shown_ = false;
};

}  // namespace hd
