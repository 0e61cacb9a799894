#pragma once
// The fighting readouts on the UI toolkit: the enemy bar, bars over other characters, the
// weapon and quick-slot texts, the message box, timed-use progress, the revival panel and the
// death menu. They show what GameUI's logic holds.
#include "ui/ads/ads.h"

#include <map>
#include <memory>

namespace hd {

class Engine;
class GameUI;
class HealthBar;
class QuickSlotsView;
namespace ui {
class Widget;
class Label;
class ProgressBar;
class Panel;
class Button;
}  // namespace ui

class CombatView {
public:
    CombatView(Engine& engine, GameUI& owner);
    ~CombatView();
    CombatView(const CombatView&) = delete;
    CombatView& operator=(const CombatView&) = delete;

    void Refresh();
    QuickSlotsView& quickSlots() { return *quickSlots_; }

private:
    void RefreshFloatingBars();
    Engine& engine_;
    GameUI& owner_;
    ui::Widget* layer_ = nullptr;
    ui::ProgressBar* enemyBar_ = nullptr;
    ui::Label* enemyText_ = nullptr;
    ui::Label* weapon_ = nullptr;
    ui::Label* quickSlot_ = nullptr;
    ui::Label* message_ = nullptr;
    ui::ProgressBar* using_ = nullptr;
    ui::Panel* revival_ = nullptr;
    ui::Label* revivalUse_ = nullptr;
    ui::Button* advertRevival_ = nullptr;
    RevardedVideo revivalVideo_;
    ui::Panel* deadMenu_ = nullptr;
    ui::Label* deadCounters_ = nullptr;
    ui::Button* achievements_ = nullptr;  // shown while signed in to the game services
    ui::Button* leaderboard_ = nullptr;
    std::map<const HealthBar*, ui::ProgressBar*> floating_;
    std::unique_ptr<QuickSlotsView> quickSlots_;
};

}  // namespace hd
