/*
 * Makes the widgets of an item cell once and fills them separately, so that a list can bind the
 * same cell to another item again and again; each binding therefore sets every property that
 * depends on the item, also for the empty one.
 */
#include "ui/hud/item_cells.h"

#include "items/catalogue.h"
#include "platform/ui/widgets.h"

#include <fmt/format.h>

namespace hd {

std::unique_ptr<ui::Widget> MakeItemCell() {
    auto cell = std::make_unique<ui::Panel>("EquipItem");
    cell->blocksPointer = false;
    cell->Add<ui::Image>("image").Stretch(Vec2(0), Vec2(1), Vec2(8, 4), Vec2(-8, -12));
    auto& bar = cell->Add<ui::ProgressBar>("barStatus");
    bar.Stretch(Vec2(0, 1), Vec2(1, 1), Vec2(4, -8), Vec2(-4, -3));
    bar.fill = Color{0.35f, 0.85f, 0.4f, 1};
    ui::Label& count = cell->Add<ui::Label>("count");
    count.style.size = ui::theme::kSmallSize;
    count.style.align = Vec2(1, 0);
    count.Stretch(Vec2(0), Vec2(1), Vec2(4, 2), Vec2(-4, -2));
    return cell;
}

void BindItemCell(ui::Widget& w, const FastItem& item, bool selected) {
    auto& cell = static_cast<ui::Panel&>(w);
    cell.color = selected ? ui::theme::kButtonPressed : ui::theme::kButton;
    const Item* kind = item.IsNone() ? nullptr : Catalogue().GetItem(item);
    // The names looked up here have to match those given in MakeItemCell.
    auto* image = static_cast<ui::Image*>(cell.Find("image"));
    image->sprite = kind ? kind->Sprite : "";
    const bool wears = kind && (kind->GetTypeItem() == TypeItem::weapon || kind->GetTypeItem() == TypeItem::clothes);
    // Only weapons and clothes wear out, so a status of 0 on other kinds doesn't tint the icon.
    const bool broken = wears && item.status <= 0;
    image->tint = broken ? Color{0.9f, 0.3f, 0.3f, 0.6f} : Color{1, 1, 1, 1};
    auto* bar = static_cast<ui::ProgressBar*>(cell.Find("barStatus"));
    bar->visible = wears;
    // Status 30 of a maximum of 120 fills a quarter of the bar; without a maximum it is full,
    // which also avoids dividing by zero.
    bar->value = kind && kind->StatusCount.max > 0 ? item.status / float(kind->StatusCount.max) : 1;
    static_cast<ui::Label*>(cell.Find("count"))->Literal(kind && kind->Combine && item.count > 1 ? fmt::format("x{}", item.count) : "");
}

}  // namespace hd
