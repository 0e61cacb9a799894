#pragma once
// The trader's side of the shop page: the player's sellable entries beside the trader's stock,
// and the panel of the tapped entry with its unit price, the amount (stacks only) and the buy
// or sell button. Without a trader the grids are empty and nothing can be bought.
#include "items/actions.h"
#include "items/player_record_access.h"

#include <memory>
#include <optional>
#include <vector>

namespace hd {

class Engine;
namespace ui {
class Widget;
class Label;
class Button;
class Slider;
class ScrollList;
}  // namespace ui

class ShopMenu {
public:
    ShopMenu(Engine& engine, ui::Widget& page);

    /// A trader was used: its stock opens beside the player's entries.
    void Show(ShopInventory& shop);
    /// Both grids from the inventories as they are now.
    void UpdateShop();
    /// The panel of an entry: from the stock to buy, from the player's entries to sell.
    void ShowInformation(const FastItem& entry, bool fromStock);
    /// Buys or sells `amount` of the shown entry (1 .. its count).
    ActionResult Trade(int amount);
    /// The menu closes: the panel goes and the trader with it.
    void Close();

    ShopInventory* shopInv() const { return shopInv_.get(); }
    const std::vector<FastItem>& mine() const { return mine_; }
    const std::vector<FastItem>& stock() const { return stock_; }
    int amount() const;

private:
    std::optional<InventoryActions> Actions();

    Engine& engine_;
    Ref<ShopInventory> shopInv_;
    std::unique_ptr<RecordAccess> record_;
    std::vector<FastItem> mine_, stock_;
    FastItem curentItem_ = FastItem::none;
    bool fromStock_ = false;
    ui::ScrollList* mySlots_ = nullptr;
    ui::ScrollList* otherSlots_ = nullptr;
    ui::Widget* infoItem_ = nullptr;
    ui::Label* name_ = nullptr;
    ui::Label* price_ = nullptr;
    ui::Slider* count_ = nullptr;
    ui::Label* countText_ = nullptr;
    ui::Button* trade_ = nullptr;
};

}  // namespace hd
