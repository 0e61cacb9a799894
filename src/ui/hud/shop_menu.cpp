/*
 * Runs the trading page: the player's sellable items, the trader's stock and a panel for the
 * selected entry with an amount slider and a trade button. Both grids read from `mine_` and
 * `stock_`, which `UpdateShop` rebuilds on opening, after each trade and on closing. The selection
 * is a copy of the entry plus a flag for the side it came from, and that flag decides between
 * buying and selling. `Show` must come first, and the shop has to live until `Close`, as only a
 * pointer to it is kept.
 */
#include "ui/hud/shop_menu.h"

#include "core/core.h"
#include "ui/hud/screen_sounds.h"
#include "core/player_information_static.h"
#include "core/sound_manager.h"
#include "items/catalogue.h"
#include "platform/core/engine.h"
#include "platform/ui/lists.h"
#include "platform/ui/widgets.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace hd {
namespace {

// The list keeps a reference to `entries`, so the vector must outlive it; refilling the vector is
// fine as long as `count` is updated too.
ui::ScrollList& Grid(ui::Widget& page, const char* name, std::vector<FastItem>& entries) {
    auto& list = page.Add<ui::ScrollList>(name);
    list.columns = 4;
    list.cellHeight = 64;
    list.makeCell = [] {
        auto cell = std::make_unique<ui::Panel>("cell");
        // The cell leaves the pointer to the list, whose `onClick` does the selecting.
        cell->blocksPointer = false;
        cell->Add<ui::Image>("image").Stretch(Vec2(0), Vec2(1), Vec2(6, 4), Vec2(-6, -18));
        ui::Label& count = cell->Add<ui::Label>("count");
        count.style.size = ui::theme::kSmallSize;
        count.style.align = Vec2(1, 1);
        count.Stretch(Vec2(0), Vec2(1), Vec2(2), Vec2(-4, -2));
        return cell;
    };
    list.bindCell = [&entries](ui::Widget& w, int index, bool selected) {
        auto& cell = static_cast<ui::Panel&>(w);
        cell.color = selected ? ui::theme::kButtonPressed : ui::theme::kButton;
        // An index past the end is drawn as an empty cell instead of reading outside the vector.
        const FastItem item = size_t(index) < entries.size() ? entries[size_t(index)] : FastItem::none;
        const Item* kind = Catalogue().GetItem(item);
        static_cast<ui::Image*>(cell.Find("image"))->sprite = kind ? kind->Sprite : "";
        static_cast<ui::Label*>(cell.Find("count"))->Literal(item.count > 1 ? fmt::format("x{}", item.count) : "");
    };
    return list;
}

}  // namespace

ShopMenu::ShopMenu(Engine& engine, ui::Widget& page) : engine_(engine) {
    page.Add<ui::Label>("mine", "Shop.Yours").Stretch(Vec2(0), Vec2(0.32f, 0), Vec2(0), Vec2(0, 28));
    page.Add<ui::Label>("theirs", "Shop.Trader").Stretch(Vec2(0.34f, 0), Vec2(0.66f, 0), Vec2(0), Vec2(0, 28));
    mySlots_ = &Grid(page, "mySlots", mine_);
    mySlots_->Stretch(Vec2(0), Vec2(0.32f, 1), Vec2(0, 32), Vec2(0));
    mySlots_->onClick = [this](int i) {
        if (size_t(i) < mine_.size()) ShowInformation(mine_[size_t(i)], false);
    };
    otherSlots_ = &Grid(page, "otherSlots", stock_);
    otherSlots_->Stretch(Vec2(0.34f, 0), Vec2(0.66f, 1), Vec2(0, 32), Vec2(0));
    otherSlots_->onClick = [this](int i) {
        if (size_t(i) < stock_.size()) ShowInformation(stock_[size_t(i)], true);
    };
    // This copies the handlers, so it has to come after both `onClick` assignments.
    mySlots_->onActivate = mySlots_->onClick;
    otherSlots_->onActivate = otherSlots_->onClick;

    infoItem_ = &page.Add<ui::Panel>("infoItem");
    infoItem_->Stretch(Vec2(0.68f, 0), Vec2(1), Vec2(0), Vec2(0));
    infoItem_->visible = false;
    name_ = &infoItem_->Add<ui::Label>("name");
    name_->style.size = ui::theme::kTitleSize;
    name_->style.shrink = true;
    name_->Stretch(Vec2(0), Vec2(1, 0), Vec2(10, 8), Vec2(-10, 46));
    price_ = &infoItem_->Add<ui::Label>("price", "Shop.Price");
    price_->style.shrink = true;
    price_->Stretch(Vec2(0), Vec2(1, 0), Vec2(10, 52), Vec2(-10, 84));
    count_ = &infoItem_->Add<ui::Slider>("count");
    count_->Stretch(Vec2(0), Vec2(1, 0), Vec2(10, 96), Vec2(-10, 126));
    count_->step = 1;
    countText_ = &infoItem_->Add<ui::Label>("countText");
    countText_->style.shrink = true;
    countText_->Stretch(Vec2(0), Vec2(1, 0), Vec2(10, 130), Vec2(-10, 160));
    count_->onChange = [this](float) { countText_->Literal(fmt::format("x{}", amount())); };
    trade_ = &infoItem_->Add<ui::Button>("trade", "Shop.Buy");
    trade_->Stretch(Vec2(0, 1), Vec2(1), Vec2(10, -58), Vec2(-10, -10));
    // The amount is read at the moment of the click, and the result picks the sound: a trade that
    // did nothing stays silent.
    trade_->onClick = [this] { TapSound(Trade(amount())); };
}

std::optional<InventoryActions> ShopMenu::Actions() {
    PlayerInformationStatic* pis = Core::pis.get();
    auto* inventory = pis ? pis->gameObject().GetComponent<PlayerInventory>() : nullptr;
    if (!inventory) return std::nullopt;
    // The returned actions work on `record_`, and each successful call replaces it, so use only
    // the latest result. `Trade` is done with its own before `UpdateShop` asks for another.
    record_ = std::make_unique<RecordAccess>(*pis);
    return InventoryActions(*inventory, *record_, engine_.random());
}

void ShopMenu::Show(ShopInventory& shop) {
    shopInv_ = &shop;
    UpdateShop();
}

void ShopMenu::UpdateShop() {
    mine_.clear();
    stock_.clear();
    // Without a shop both lists stay empty, which also drops the selection further down.
    if (shopInv_) {
        if (auto actions = Actions()) mine_ = actions->SellableEntries();
        for (const FastItem& e : shopInv_->items)
            if (const Item* kind = Catalogue().GetItem(e); kind && kind->UseShop && e.count > 0) stock_.push_back(e);
    }
    mySlots_->count = int(mine_.size());
    otherSlots_->count = int(stock_.size());
    const auto& list = fromStock_ ? stock_ : mine_;
    // The selection is looked up by `identification`, not by position, because rows shift when an
    // entry is sold out or added.
    const bool stillThere = std::any_of(list.begin(), list.end(), [&](const FastItem& e) { return e.identification == curentItem_.identification; });
    if (!stillThere) curentItem_ = FastItem::none;
    infoItem_->visible = !curentItem_.IsNone();
}

void ShopMenu::ShowInformation(const FastItem& entry, bool fromStock) {
    if (!shopInv_ || entry.IsNone()) return;
    // A copy, so the selection survives when `UpdateShop` clears the list the entry came from.
    curentItem_ = entry;
    fromStock_ = fromStock;
    const Item* kind = Catalogue().GetItem(entry);
    name_->Literal(kind ? kind->Name() : "");
    const int unit = fromStock ? InventoryActions::BuyPrice(entry) : InventoryActions::SellPrice(entry);
    // This is the price of one unit; it does not change as the slider moves.
    price_->values = {std::to_string(unit)};
    // Amounts run 1 .. count: a stack of one has no amount to choose.
    count_->min = 1;
    // A stack of 5 gives a range of 1 to 5. The lower bound of 1 keeps the range valid for a count
    // of 0.
    count_->max = float(std::max(1, entry.count));
    count_->value = 1;
    count_->visible = countText_->visible = entry.count > 1;
    // Written directly because the text otherwise changes only through the slider's `onChange`.
    countText_->Literal("x1");
    trade_->label().key = fromStock ? "Shop.Buy" : "Shop.Sell";
    infoItem_->visible = true;
}

int ShopMenu::amount() const {
    // The slider holds a float, so it is rounded before it is limited: 2.6 gives 3. With nothing
    // selected the result is 1.
    return std::clamp(int(std::lround(count_->value)), 1, std::max(1, curentItem_.count));
}

ActionResult ShopMenu::Trade(int amount) {
    auto actions = Actions();
    if (!shopInv_ || curentItem_.IsNone() || !actions) return ActionResult::Nothing;
    const ActionResult result = fromStock_ ? actions->Buy(*shopInv_, curentItem_, amount)
                                           : actions->Sell(*shopInv_, curentItem_, amount);
    // Runs after a refused trade as well, so the lists match the inventories whatever the outcome.
    UpdateShop();
    // The entry as it is now (fewer units), or the panel closes when none is left.
    const auto& list = fromStock_ ? stock_ : mine_;
    // After selling 2 of 5 the entry is found with 3 left, and the panel reopens with a range of 1
    // to 3 and the amount back at 1.
    for (const FastItem& e : list)
        if (e.identification == curentItem_.identification) ShowInformation(e, fromStock_);
    return result;
}

void ShopMenu::Close() {
    curentItem_ = FastItem::none;
    infoItem_->visible = false;
    // The pointer must be cleared before `UpdateShop`, which would otherwise fill both lists again
    // from the shop being closed.
    shopInv_ = nullptr;
    UpdateShop();
}

}  // namespace hd
