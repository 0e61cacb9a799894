#pragma once
// The crafting page of the game menu: a crafting tab (learned recipes) and a repair tab (worn
// weapons and clothes whose recipe is known), each a list beside the recipe panel with one
// "have / need" line per ingredient, red on a shortfall, and the craft or repair button.
#include "items/crafting.h"

#include <vector>

namespace hd {

class Engine;
namespace ui {
class Widget;
class Label;
class Button;
class ToggleGroup;
class ScrollList;
}  // namespace ui

class BlueprintsMenu {
public:
    BlueprintsMenu(Engine& engine, ui::Widget& page);
    /// 0 crafting, 1 repair; the first entry's panel opens.
    void ClickType(int type);
    void ShowCraft() { ClickType(0); }
    void ShowEntry(int index);
    /// Crafts or repairs what the panel shows.
    bool Act();
    void Hide();
    /// The panel as the inventory is now (after a pick-up or a use elsewhere).
    void Refresh();

    int currentType = 0;
    InfoRecipe infoRecipe;

private:
    PlayerInventory* Inventory() const;
    void Fill();

    Engine& engine_;
    std::vector<FastItem> entries_;
    int selected_ = -1;
    ui::ToggleGroup* types_ = nullptr;
    ui::ScrollList* list_ = nullptr;
    ui::Label* noRecipes_ = nullptr;
    ui::Widget* panel_ = nullptr;
    ui::Label* name_ = nullptr;
    std::vector<ui::Label*> lines_;
    ui::Label* error_ = nullptr;
    ui::Button* act_ = nullptr;
};

}  // namespace hd
