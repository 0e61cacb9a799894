#pragma once
// What a HUD shows as it starts, in order: the name prompt after the tutorial, else (outside
// the tutorial) the daily gift, else the rating prompt. Each pauses the player's controls
// while it is up. Also the mail page of the game menu: one unit of an entry a tap.
#include "ui/menus/menu_pieces.h"

#include <memory>
#include <vector>

namespace hd {

class Engine;
class GameUI;
struct PackItems;
namespace ui {
class Widget;
class Panel;
class Label;
class TextInput;
class ScrollList;
}  // namespace ui

class StartPanels {
public:
    StartPanels(Engine& engine, GameUI& owner, ui::Widget& layer);
    ~StartPanels();

    /// Runs the start checks; `tutorial` skips the gift and the rating prompt.
    void Begin(bool tutorial);
    bool anyShown() const;
    // Each panel on its own (the start checks, and the screen fixture's pictures).
    void ShowName();
    /// The gift due by network time, added to the mail box; false when none is due.
    bool ShowGift();
    void ShowRating();

private:
    void Close(ui::Panel& panel);

    Engine& engine_;
    GameUI& owner_;
    ui::Panel* name_ = nullptr;
    ui::TextInput* nameInput_ = nullptr;
    ui::Panel* gift_ = nullptr;
    ui::Label* giftText_ = nullptr;
    ui::Panel* rate_ = nullptr;
};

/// The mail box as a page: each entry with its count; a tap moves one unit to the inventory.
class MailPage {
public:
    MailPage(Engine& engine, ui::Widget& page);
    void Open();
    /// Takes one unit of entry `index`; false (alarm) when the inventory refuses it.
    bool PickUp(int index);
    /// Says why the last tap took nothing (a full backpack).
    DialogeMessage dialogeMessage;

private:
    Engine& engine_;
    ui::ScrollList* list_ = nullptr;
    ui::Label* message_ = nullptr;
};

}  // namespace hd
