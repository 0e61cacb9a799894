#pragma once
// The panel shown while a level change in a room waits for the other players: how many of the
// room wait for the same level ("2 / 3") and every player's name, marked ready or on the way.
// Its cancel button (or "Cancel") withdraws this peer's request. Logic only needs the rows; the
// widgets live on the UI toolkit.
#include "core/online_manager.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace hd {
namespace ui {
class Widget;
class Panel;
class Label;
}  // namespace ui

class WaitingPanel {
public:
    /// A room holds at most four players.
    static constexpr int kRows = 4;

    /// Adds the (hidden) panel to `layer`; `cancel` runs when the player gives up waiting.
    WaitingPanel(ui::Widget& layer, std::function<void()> cancel);

    bool shown() const;
    void Show(bool show);
    /// Shows the room's players as `players` lists them (join order).
    void Refresh(const std::vector<WaitingPlayer>& players);

    /// "<waiting> / <in the room>".
    static std::string CountText(const std::vector<WaitingPlayer>& players);
    const std::string& countText() const;
    /// This peer's own row shows it ready (the master has counted its request).
    bool selfReady() const { return selfReady_; }

private:
    ui::Panel* panel_ = nullptr;
    ui::Label* count_ = nullptr;
    std::array<ui::Label*, kRows> names_{};
    std::array<ui::Label*, kRows> states_{};
    bool selfReady_ = false;
};

}  // namespace hd
