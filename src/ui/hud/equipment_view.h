#pragma once
// The equipment page of the game menu on the UI toolkit: the eight positions down the left
// (two weapons, five clothing positions, the quick slot), the character's preview in the
// middle, and on the right the damage, armour and vital-sign readouts over the candidates for
// the chosen position. A tap, click, "Use" or pad A on a position chooses it; the same on a
// candidate wears it there.
#include "ui/hud/equipment_menu.h"

#include <array>

namespace hd {

class Engine;
namespace ui {
class Widget;
class Label;
class ProgressBar;
class Image;
class Button;
class ScrollList;
}  // namespace ui

class EquipmentView {
public:
    EquipmentView(Engine& engine, ui::Widget& page);

    /// The page is shown: every position shows what it holds, none is chosen.
    void Open();
    /// Per frame while the menu is up: the readouts and what changed in the positions.
    void Refresh();

    EquipmentMenu& menu() { return menu_; }
    ui::Button& position(int i) { return *positions_[size_t(i)].button; }
    ui::ScrollList& candidates() { return *candidates_; }

private:
    /// One position widget (`SlotsEquip`).
    struct SlotsEquip {
        ui::Button* button = nullptr;
        ui::Image* image = nullptr;
        ui::Label* name = nullptr;
        ui::Label* info = nullptr;
        ui::Label* empty = nullptr;
        ui::ProgressBar* bar = nullptr;
        FastItem shown = FastItem::none;
    };
    void SetEquipItem(SlotsEquip& slot, const FastItem& item);
    void Choose(int position);
    void Wear(int candidate);

    Engine& engine_;
    EquipmentMenu menu_;
    std::array<SlotsEquip, equipment::kLength> positions_;
    ui::Label* title_ = nullptr;
    ui::Label* stats_ = nullptr;
    ui::ScrollList* candidates_ = nullptr;
};

}  // namespace hd
