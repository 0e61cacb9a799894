#pragma once
// The HUD's row of quick slots on the UI toolkit: each button shows the entry its slot found
// (picture and "x3") and uses one unit on a tap, a click, or its key ("QuickSlot1".."3").
#include "ui/hud/equipment_widgets.h"

#include <vector>

namespace hd {

class Engine;
namespace ui {
class Widget;
class Button;
class Image;
class Label;
}  // namespace ui

class QuickSlotsView {
public:
    QuickSlotsView(Engine& engine, ui::Widget& layer);

    /// Per frame: the slots fill themselves and read their keys; the row shows only over play.
    void Refresh(bool shown);
    /// Uses one unit of slot `i`.
    void Use(int i);

    QuickSlotsMenu& menu() { return menu_; }
    ui::Button& button(int i) { return *buttons_[size_t(i)].button; }

private:
    struct SlotButton {
        ui::Button* button = nullptr;
        ui::Image* image = nullptr;
        ui::Label* count = nullptr;
    };
    Engine& engine_;
    QuickSlotsMenu menu_;
    ui::Widget* row_ = nullptr;
    std::vector<SlotButton> buttons_;
};

}  // namespace hd
