#pragma once
// The tutorial's panels on the toolkit: one explanation panel per step (each with its Ok) and
// the tutorial's own death panel, which restarts the level. They show what the level's
// TutorialHUD holds.
#include <array>

namespace hd {

class Engine;
class GameUI;
namespace ui {
class Widget;
class Panel;
}  // namespace ui

class TutorialPanels {
public:
    TutorialPanels(GameUI& owner, ui::Widget& layer);
    /// Shows the panels of the current tutorial's steps (none outside the tutorial).
    void Refresh();
    void ShowDead();
    bool deadShown() const;

private:
    GameUI& owner_;
    std::array<ui::Panel*, 6> steps_{};
    ui::Panel* dead_ = nullptr;
};

}  // namespace hd
