#include "core/core.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/lists.h"
#include "platform/ui/ui_system.h"
#include "ui/hud/game_ui.h"
#include "ui/hud/hud_view.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

using S = GameUI::StatusHUD;

struct Hud : ::testing::Test {
    Engine engine;
    GameUI* hud = nullptr;
    void SetUp() override {
        engine.AddSystem<Input>();
        ASSERT_TRUE(Renderer::Create(engine, {.width = 1280, .height = 720, .headless = true}));
        hud = &engine.CreateObject("GameUI").AddComponent<GameUI>();
    }
    void TearDown() override { Core::Clear(); }
    bool Shown(const char* name) {
        ui::Widget* w = hud->view()->layer().Find(name);
        return w && w->visible;
    }
};

TEST_F(Hud, StatusTableMovesBetweenScreens) {
    struct Case {
        const char* name;
        S from;
        bool dead;
        GameUI::Presses press;
        S to;
        bool pause;
        const char* shown;
    };
    const GameUI::Presses inventory{.inventory = true}, cancel{.cancel = true}, map{.map = true};
    const Case cases[] = {
        {"Inventory opens the menu", S::hud, false, inventory, S::inventoru, true, "inventory"},
        {"Inventory again closes it", S::inventoru, false, inventory, S::hud, false, "HUD"},
        {"Cancel closes the menu", S::inventoru, false, cancel, S::hud, false, "HUD"},
        {"Cancel opens the settings", S::hud, false, cancel, S::setting, true, "setting"},
        {"Cancel closes the settings", S::setting, false, cancel, S::hud, false, "HUD"},
        {"Map opens the map", S::hud, false, map, S::map, true, "map"},
        {"Map closes the map", S::map, false, map, S::hud, false, "HUD"},
        {"Cancel closes the map", S::map, false, cancel, S::hud, false, "HUD"},
        {"Map does nothing in the settings", S::setting, false, map, S::setting, true, "setting"},
        // While the death screens are up, these controls do nothing.
        {"Cancel while dead", S::hud, true, cancel, S::hud, false, nullptr},
        {"Map while dead", S::hud, true, map, S::hud, false, nullptr},
        {"Inventory while dead", S::hud, true, inventory, S::hud, false, nullptr},
        {"the error panel keeps its own controls", S::oops, false, cancel, S::oops, true, "Oops"},
    };
    for (const Case& c : cases) {
        GameUI::statusHUD = c.from;
        hud->dead = false;
        hud->SetStatusHUD();
        if (c.dead) hud->ShowDead();
        hud->Controls(c.press);
        EXPECT_EQ(GameUI::statusHUD, c.to) << c.name;
        EXPECT_EQ(GameUI::pause, c.pause) << c.name;
        if (c.shown) {
            EXPECT_TRUE(Shown(c.shown)) << c.name;
        } else {
            EXPECT_FALSE(Shown("HUD")) << c.name;
            EXPECT_FALSE(Shown("setting")) << c.name;
            EXPECT_FALSE(Shown("map")) << c.name;
        }
        for (const char* screen : {"inventory", "setting", "map", "Oops"}) {
            if (!c.shown || std::string(screen) != c.shown) {
                EXPECT_FALSE(Shown(screen)) << c.name << " " << screen;
            }
        }
    }
}

TEST_F(Hud, CancelAnswersAModalPromptBeforeClosingTheScreen) {
    hud->Controls({.cancel = true});
    ASSERT_EQ(GameUI::statusHUD, S::setting);
    ui::ModalPrompt& prompt = hud->view()->layer().Add<ui::ModalPrompt>();
    bool answered = false, yes = true;
    prompt.Open("Sure?", {}, [&](bool y) {
        answered = true;
        yes = y;
    });
    hud->Controls({.cancel = true});
    EXPECT_TRUE(answered);
    EXPECT_FALSE(yes);
    EXPECT_EQ(GameUI::statusHUD, S::setting);
    hud->Controls({.cancel = true});
    EXPECT_EQ(GameUI::statusHUD, S::hud);
}

TEST_F(Hud, HurtFlashAddsUpAndFades) {
    hud->DamagePlayer(50);
    hud->DamagePlayer(50);
    EXPECT_FLOAT_EQ(hud->damage, 200);
    hud->damage = 0;
    hud->DamagePlayer(30);  // 60/255, gone after 2.4 s at 25 a second
    for (int i = 0; i < 60 * 2; ++i) engine.Frame();
    EXPECT_GT(hud->damage, 0);
    for (int i = 0; i < 60 / 2; ++i) engine.Frame();
    EXPECT_FLOAT_EQ(hud->damage, 0);
}

TEST_F(Hud, EveryScreenTextFitsItsPanel) {
    for (S status : {S::hud, S::inventoru, S::setting, S::map, S::oops}) {
        GameUI::statusHUD = status;
        hud->SetStatusHUD();
        for (float scale : {1.0f, 2.0f}) {
            ui::UiSystem::Of(engine).SetUiScale(scale);
            engine.Frame();
            ui::UiSystem::Of(engine).ui().ForEachShown([&](const ui::Widget& w) {
                const auto* label = dynamic_cast<const ui::Label*>(&w);
                if (!label || !label->parent()) return;
                EXPECT_TRUE(label->parent()->rect().Holds(label->textRect()))
                    << int(status) << " x" << scale << " " << label->name << " \"" << label->shown() << "\"";
            });
        }
    }
}

}  // namespace
}  // namespace hd
