/*
 * Creates a widget for each TutorialHUD panel up front and afterwards only switches visibility.
 * The tutorial's hud holds the state: Ok reports to it, and Refresh copies it back to the widgets,
 * so Refresh must run after each change. The death panel stands apart and is raised by ShowDead.
 */
#include "ui/hud/tutorial_panels.h"

#include "core/core.h"
#include "platform/ui/widgets.h"
#include "tutorial/tutorial_controller.h"
#include "ui/hud/dialog.h"
#include "ui/hud/game_ui.h"

#include <string>

namespace hd {
namespace {

ui::Panel& AddPanel(ui::Widget& layer, const std::string& name, const std::string& title, const std::string& text) {
    ui::Panel& p = AddDialog(layer, name, title, Vec2(560, 260));
    ui::Label& body = p.Add<ui::Label>("text", text);
    body.style.wrap = body.style.shrink = true;
    body.style.align = Vec2(0.5f);
    body.Stretch(Vec2(0), Vec2(1), Vec2(24, 60), Vec2(-24, -76));
    return p;
}

}  // namespace

TutorialPanels::TutorialPanels(GameUI& owner, ui::Widget& layer) : owner_(owner) {
    // steps_ has six slots, so kPanelCount must not exceed six.
    for (int i = 0; i < TutorialHUD::kPanelCount; ++i) {
        const auto panel = TutorialHUD::Panel(i);
        // The panel's name also forms its text keys, "Tutorial.<name>" and
        // "Tutorial.<name>.Title", so renaming a panel means renaming its texts.
        const std::string name = TutorialHUD::Name(panel);
        ui::Panel& p = AddPanel(layer, name, "Tutorial." + name + ".Title", "Tutorial." + name);
        // Serves the button and cancel alike. It does not hide the widget itself; that follows at
        // the next Refresh.
        const auto ok = [this, panel] {
            TutorialController* tutorial = Core::tutorial.get();
            if (!tutorial) return;
            tutorial->hud.Ok(panel);
            // The closing panel leaves the tutorial for the game.
            if (panel == TutorialHUD::EndTutorial) owner_.EndGame();
        };
        ui::Button& b = p.Add<ui::Button>("ok", panel == TutorialHUD::EndTutorial ? "Tutorial.Leave" : "Ok");
        b.Place(Vec2(0.5f, 1), Vec2(220, 48), Vec2(0.5f, 1), Vec2(0, -16));
        b.onClick = ok;
        p.onCancel = ok;
        steps_[size_t(i)] = &p;
    }
    dead_ = &AddPanel(layer, "TutorialDead", "Tutorial.Dead.Title", "Tutorial.Dead");
    ui::Button& restart = dead_->Add<ui::Button>("restart", "Tutorial.Restart");
    restart.Place(Vec2(0.5f, 1), Vec2(220, 48), Vec2(0.5f, 1), Vec2(0, -16));
    restart.onClick = [this] { owner_.RestartGame(); };
    dead_->onCancel = [] {};  // only the restart leads out
}

// With no tutorial every step panel is hidden; the death panel is left as it is.
void TutorialPanels::Refresh() {
    const TutorialController* tutorial = Core::tutorial.get();
    for (int i = 0; i < TutorialHUD::kPanelCount; ++i)
        steps_[size_t(i)]->visible = tutorial && tutorial->hud.shown(TutorialHUD::Panel(i));
}

void TutorialPanels::ShowDead() { dead_->visible = true; }

bool TutorialPanels::deadShown() const { return dead_->visible; }

}  // namespace hd
