#pragma once
// The inventory page of the game menu on the UI toolkit: filter toggles, the player's grid
// with the weight readout, and on the right either the selected entry's information with its
// actions or, while a container is open, the container's grid.
#include "ui/hud/inventory_menu.h"

#include <memory>
#include <optional>

namespace hd {

class Engine;
class RecordAccess;
namespace ui {
class Widget;
class Label;
class ProgressBar;
class ScrollList;
class ToggleGroup;
class Button;
}  // namespace ui

class InventoryView {
public:
    InventoryView(Engine& engine, ui::Widget& page);
    ~InventoryView();

    /// The page is shown: the player's inventory, no container.
    void Open();
    void ShowContainer(std::shared_ptr<OtherCombineInventory> group);
    /// The menu closes: the container side goes.
    void Close();
    /// Per frame: the weight readout, and the container side closes when its containers are gone.
    void Refresh();

    InventoryMenu& menu() { return menu_; }
    ui::ScrollList& slots() { return *slots_; }
    ui::ScrollList& otherSlots() { return *otherSlots_; }

private:
    std::optional<InventoryActions> Actions();
    void Reload();
    void Select(const FastItem& entry, bool fromContainer);
    void Tapped(int index, bool fromContainer);
    void Act(ActionResult (InventoryActions::*action)(FastItem));

    Engine& engine_;
    std::unique_ptr<RecordAccess> record_;
    InventoryMenu menu_;
    DoubleTap doubleTap_;
    FastItem selected_ = FastItem::none;
    bool selectedFromContainer_ = false;
    ui::ToggleGroup* types_ = nullptr;
    ui::Label* typesText_ = nullptr;
    ui::Label* weigthText_ = nullptr;
    ui::ProgressBar* weigthBar_ = nullptr;
    ui::ScrollList* slots_ = nullptr;
    ui::Widget* infoItem_ = nullptr;
    ui::Label* name_ = nullptr;
    ui::Label* info_ = nullptr;
    ui::Label* details_ = nullptr;
    ui::Button* useBtn_ = nullptr;
    ui::Button* splitBtn_ = nullptr;
    ui::Button* dropBtn_ = nullptr;
    ui::Widget* otherInventory_ = nullptr;
    ui::Label* nameOther_ = nullptr;
    ui::ScrollList* otherSlots_ = nullptr;
    std::vector<FastItem> shownOther_;
};

}  // namespace hd
