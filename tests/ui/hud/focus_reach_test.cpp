// Keys and pads move the toolkit's focus the same way (arrows, the pad's cross, Enter or pad A):
// on every screen and panel of the HUD, every control is reached from the screen's first focus
// by moves alone, every button runs its action when activated, and "Cancel" leaves the screen.
#include "core/core.h"
#include "core/game_services.h"
#include "core/player_information_static.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/lists.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "ui/hud/game_ui.h"
#include "ui/hud/hud_view.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <set>
#include <string>

namespace hd {
namespace {

using S = GameUI::StatusHUD;

struct FocusReach : ::testing::Test {
    Engine engine;
    GameUI* hud = nullptr;
    ui::Ui* toolkit = nullptr;
    void SetUp() override {
        engine.AddSystem<Input>();
        ASSERT_TRUE(Renderer::Create(engine, {.width = 1280, .height = 720, .headless = true}));
        auto& record = engine.CreateObject("Record").AddComponent<PlayerInformationStatic>();
        Core::pis = &record;
        hud = &engine.CreateObject("GameUI").AddComponent<GameUI>();
        toolkit = &ui::UiSystem::Of(engine).ui();
        engine.Frame();
    }
    void TearDown() override {
        GameUI::statusHUD = S::hud;
        GameUI::pause = false;
        Core::Clear();
    }

    static bool Inside(const ui::Widget& w, const ui::Widget* scope) {
        for (const ui::Widget* p = &w; p; p = p->parent())
            if (p == scope) return true;
        return false;
    }
    std::vector<ui::Widget*> Controls() {
        std::vector<ui::Widget*> out;
        const ui::Widget* scope = toolkit->ActiveScope();
        toolkit->ForEachShown([&](const ui::Widget& w) {
            if (w.Focusable() && Inside(w, scope)) out.push_back(const_cast<ui::Widget*>(&w));
        });
        return out;
    }
    static std::string Kind(const ui::Widget& w) { return w.Kind(); }

    /// Moves out of every control the directions it does not use for its own value.
    void ExpectEveryControlReachedAndActivated(const std::string& what) {
        SCOPED_TRACE(what);
        toolkit->SetFocus(nullptr);
        toolkit->Layout();
        const std::vector<ui::Widget*> controls = Controls();
        ASSERT_FALSE(controls.empty()) << "no control to focus";
        toolkit->Navigate(ui::Dir::Down);  // the first move focuses the screen's first control
        ASSERT_NE(toolkit->focus(), nullptr);
        std::set<ui::Widget*> reached{toolkit->focus()};
        std::deque<ui::Widget*> queue{toolkit->focus()};
        while (!queue.empty()) {
            ui::Widget* from = queue.front();
            queue.pop_front();
            // Sliders, toggle groups and lists take side moves (and lists up and down) for
            // their own values, as a player would find.
            const bool sideways = Kind(*from) != "Slider" && Kind(*from) != "Toggles" && Kind(*from) != "List";
            for (ui::Dir d : {ui::Dir::Up, ui::Dir::Down, ui::Dir::Left, ui::Dir::Right}) {
                if (!sideways && (d == ui::Dir::Left || d == ui::Dir::Right)) continue;
                toolkit->SetFocus(from);
                toolkit->Navigate(d);
                ui::Widget* to = toolkit->focus();
                if (to && reached.insert(to).second) queue.push_back(to);
            }
        }
        for (ui::Widget* c : controls) {
            EXPECT_TRUE(reached.count(c)) << Kind(*c) << " \"" << c->name << "\" cannot be reached by moves";
            auto* button = dynamic_cast<ui::Button*>(c);
            if (!button || !reached.count(c)) continue;
            // The button's own action is swapped for a counter while it is activated.
            int runs = 0;
            std::function<void()> action = std::exchange(button->onClick, [&] { ++runs; });
            toolkit->SetFocus(button);
            toolkit->Activate();
            button->onClick = std::move(action);
            EXPECT_EQ(runs, 1) << "\"" << button->name << "\" does nothing on Use";
        }
        toolkit->SetFocus(nullptr);
    }
};

TEST_F(FocusReach, EveryStatusScreenAndMenuPage) {
    hud->ShowInventory();
    for (int page = 0; page < 6; ++page) {
        hud->view()->ShowMenuPage(page);
        engine.Frame();
        ExpectEveryControlReachedAndActivated("menu page " + std::to_string(page));
    }
    hud->Controls({.cancel = true});
    EXPECT_EQ(GameUI::statusHUD, S::hud) << "Cancel leaves the menu";
    for (S status : {S::setting, S::map}) {
        GameUI::statusHUD = status;
        hud->SetStatusHUD();
        if (status == S::setting) hud->ShowSetting();
        engine.Frame();
        ExpectEveryControlReachedAndActivated("status " + std::to_string(int(status)));
        hud->Controls({.cancel = true});
        EXPECT_EQ(GameUI::statusHUD, S::hud) << "Cancel leaves status " << int(status);
    }
}

TEST_F(FocusReach, TheKeysPageAndThePanelsOverTheHud) {
    ui::Widget& root = toolkit->root();
    hud->ShowSetting();
    engine.Frame();
    static_cast<ui::Button*>(root.Find("GameUI/setting/pages/main/keys"))->onClick();
    engine.Frame();
    ExpectEveryControlReachedAndActivated("keys page");
    EXPECT_TRUE(toolkit->Cancel()) << "Cancel goes back to the settings";
    static_cast<ui::Button*>(root.Find("GameUI/setting/pages/main/tutorial"))->onClick();
    engine.Frame();
    ExpectEveryControlReachedAndActivated("tutorial prompt");
    EXPECT_TRUE(toolkit->Cancel()) << "Cancel answers the prompt";
    hud->CloseSetting();

    hud->ShowDead();
    engine.Frame();
    ExpectEveryControlReachedAndActivated("revival panel");
    hud->revival.Die(*hud);
    engine.Frame();
    ExpectEveryControlReachedAndActivated("death menu");
}

TEST_F(FocusReach, TheServicesScreens) {
    BrimSocialPlatforms::openAchievements(nlohmann::json{{"list", {{{"id", "boss"}, {"unlocked", true}}}}});
    engine.Frame();
    ExpectEveryControlReachedAndActivated("achievements");
    EXPECT_TRUE(toolkit->Cancel());
    BrimSocialPlatforms::openLeaderboard(nlohmann::json::object());
    engine.Frame();
    ExpectEveryControlReachedAndActivated("leaderboard");
    EXPECT_TRUE(toolkit->Cancel());
}

}  // namespace
}  // namespace hd
