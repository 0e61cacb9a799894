#pragma once
// The item cell every item grid shows (inventory, containers, equipment candidates): icon,
// count badge, durability bar and broken mark.
#include "core/fast_item.h"
#include "platform/ui/widget.h"

#include <memory>

namespace hd {

std::unique_ptr<ui::Widget> MakeItemCell();
/// Shows `item` (the empty item: a free cell) in a cell made by MakeItemCell.
void BindItemCell(ui::Widget& cell, const FastItem& item, bool selected);

}  // namespace hd
