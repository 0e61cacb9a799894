/*
 * Lays out a fixed set of rows once and refills them from the player list on each Refresh. Show
 * and Refresh are independent: showing the panel does not update its rows, and refreshing does not
 * reveal it.
 */
#include "ui/hud/waiting_panel.h"

#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"

#include <fmt/format.h>

#include <algorithm>

namespace hd {
namespace {

constexpr Color kReady{0.45f, 0.85f, 0.45f, 1};
constexpr float kRowHeight = 34;
constexpr float kRowsTop = 104;

}  // namespace

WaitingPanel::WaitingPanel(ui::Widget& layer, std::function<void()> cancel) {
    panel_ = &layer.Add<ui::Panel>("WaitingPlayers");
    // The height is the header, the rows and room for the button: 104 + 4 * 34 + 84 = 324.
    panel_->Place(Vec2(0.5f), Vec2(460, kRowsTop + kRows * kRowHeight + 84), Vec2(0.5f));
    panel_->modal = panel_->focusScope = true;
    panel_->visible = false;
    // Copied here because the button takes the original by move further down; moving it already at
    // this point would leave the button without an action.
    panel_->onCancel = cancel;

    ui::Label& title = panel_->Add<ui::Label>("title", "Hud.Waiting");
    title.style.size = ui::theme::kTitleSize;
    title.style.shrink = true;
    title.style.align = Vec2(0.5f);
    title.Stretch(Vec2(0), Vec2(1, 0), Vec2(20, 14), Vec2(-20, 54));
    count_ = &panel_->Add<ui::Label>("count");
    count_->style.align = Vec2(0.5f);
    count_->Stretch(Vec2(0), Vec2(1, 0), Vec2(20, 58), Vec2(-20, 92));
    for (int i = 0; i < kRows; ++i) {
        // Row 0 starts at 104 and row 3 at 206, ending at 240, clear of the button.
        const float top = kRowsTop + float(i) * kRowHeight;
        names_[size_t(i)] = &panel_->Add<ui::Label>(fmt::format("player{}", i));
        names_[size_t(i)]->style.shrink = true;
        names_[size_t(i)]->Stretch(Vec2(0), Vec2(0.6f, 0), Vec2(32, top), Vec2(-8, top + kRowHeight));
        states_[size_t(i)] = &panel_->Add<ui::Label>(fmt::format("state{}", i));
        states_[size_t(i)]->style.align = Vec2(1, 0.5f);
        states_[size_t(i)]->Stretch(Vec2(0.6f, 0), Vec2(1, 0), Vec2(8, top), Vec2(-32, top + kRowHeight));
    }
    ui::Button& button = panel_->Add<ui::Button>("cancel", "Online.Cancel");
    button.onClick = std::move(cancel);
    button.Place(Vec2(0.5f, 1), Vec2(200, 48), Vec2(0.5f, 1), Vec2(0, -16));
}

bool WaitingPanel::shown() const { return panel_->visible; }

void WaitingPanel::Show(bool show) { panel_->visible = show; }

// Counts over the whole list, not just the rows on show: two of three waiting gives "2 / 3", and
// an empty list "0 / 0".
std::string WaitingPanel::CountText(const std::vector<WaitingPlayer>& players) {
    const auto waiting = std::count_if(players.begin(), players.end(), [](const WaitingPlayer& p) { return p.waiting; });
    return fmt::format("{} / {}", waiting, players.size());
}

void WaitingPanel::Refresh(const std::vector<WaitingPlayer>& players) {
    count_->Literal(CountText(players));
    // Worked out afresh each time, so it drops back to false when the local player is no longer
    // waiting or no longer listed.
    selfReady_ = std::any_of(players.begin(), players.end(), [](const WaitingPlayer& p) { return p.local && p.waiting; });
    for (size_t i = 0; i < size_t(kRows); ++i) {
        const bool used = i < players.size();
        // Rows without a player are hidden rather than cleared, and players beyond the fourth get
        // no row.
        names_[i]->visible = states_[i]->visible = used;
        if (!used) continue;
        const WaitingPlayer& p = players[i];
        names_[i]->Literal(p.nickname);
        // The own row stands out, as in the room's player list.
        names_[i]->style.color = p.local ? ui::theme::kFocus : ui::theme::kText;
        states_[i]->key = p.waiting ? "Hud.Waiting.Ready" : "Hud.Waiting.NotYet";
        states_[i]->style.color = p.waiting ? kReady : ui::theme::kTextDim;
    }
}

const std::string& WaitingPanel::countText() const { return count_->literal; }

}  // namespace hd
