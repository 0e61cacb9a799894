/*
 * Runs the UI inside a real engine with input and a headless renderer, to check what passes
 * between them. Tests inject mouse and key events and run a frame so that the systems see them,
 * then look at game buttons, focus, callbacks or the recorded draw commands. A frame also runs
 * before the first input, so that the new widgets have been laid out when it arrives.
 */
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

namespace hd::ui {
namespace {

struct Running : ::testing::Test {
    // Owns the systems; the two pointers below only refer to them and are valid while it lives.
    Engine engine;
    Input* input = nullptr;
    UiSystem* system = nullptr;
    void SetUp() override {
        auto bindings = InputBindings::FromJson(
            nlohmann::ordered_json::parse(R"({"buttons": {"Attack": ["mouse 0"], "Use": ["e"], "Cancel": ["escape"]}})"),
            "test");
        // A fatal failure in SetUp keeps the test body from running, so tests can use the pointers
        // without checking them.
        ASSERT_TRUE(bindings) << bindings.error();
        input = &engine.AddSystem<Input>(std::move(*bindings));
        auto renderer = Renderer::Create(engine, {.width = 400, .height = 300, .headless = true});
        ASSERT_TRUE(renderer) << renderer.error();
        system = &UiSystem::Of(engine);
    }
};

TEST_F(Running, PressesOnThePanelNeverReachTheGame) {
    Panel& panel = system->ui().root().Add<Panel>("panel");
    panel.Place(Vec2(0), Vec2(200, 100), Vec2(0));  // top-left corner
    bool attacked = false;
    // Takes positions measured from the bottom left, while Place measures from the top. The button
    // is read after the frame that sees the press, and the release gets a frame of its own so that
    // the next press counts as new.
    const auto press = [&](Vec2 bottomLeft) {
        input->InjectMouseMove(bottomLeft);
        input->InjectKey(Key::Mouse0, true);
        engine.Frame();
        attacked = input->GetButtonDown("Attack");
        input->InjectKey(Key::Mouse0, false);
        engine.Frame();
    };
    engine.Frame();
    // 50 pixels below the top edge, which is inside the 100-pixel-high panel.
    press({50, 300 - 50});
    EXPECT_FALSE(attacked);
    EXPECT_TRUE(system->Covers({50, 250}));
    // Outside the panel both ways, so this press reaches the game.
    press({350, 50});
    EXPECT_TRUE(attacked);
}

TEST_F(Running, KeyboardReachesActivatesAndLeavesWidgets) {
    Widget& screen = system->ui().root().Add<Widget>("screen");
    screen.focusScope = true;
    int clicks = 0;
    Button& b = screen.Add<Button>("b", "Go");
    b.Place(Vec2(0.5f), Vec2(100, 40), Vec2(0.5f));
    b.onClick = [&] { ++clicks; };
    const auto tap = [&](Key k) {
        input->InjectKey(k, true);
        engine.Frame();
        input->InjectKey(k, false);
        engine.Frame();
    };
    engine.Frame();
    // The first move only puts the focus on the button; it does not click it.
    tap(Key::DownArrow);
    EXPECT_EQ(system->ui().focus(), &b);
    tap(Key::Return);
    tap(Key::PadA);
    tap(Key::E);
    // Return, the pad button and E, which is bound to "Use", each activate the focused button
    // once.
    EXPECT_EQ(clicks, 3);
    screen.visible = false;
    tap(Key::Return);
    EXPECT_EQ(clicks, 3);
}

TEST_F(Running, TheUiFontHasLatinCyrillicAndInfinity) {
    engine.Frame();
    ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    // Besides A these are the Cyrillic Zhe, the infinity sign and the ellipsis. The lookup without
    // fallback returns null for a missing glyph instead of a substitute.
    for (ImWchar c : {ImWchar('A'), ImWchar(0x416), ImWchar(0x221E), ImWchar(0x2026)})
        EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << int(c);
    // Text is measured with that font, not the approximation.
    EXPECT_NE(FontAdvance()('i'), FontAdvance()('W'));
}

TEST_F(Running, DrawsTheTreeHeadless) {
    Label& l = system->ui().root().Add<Label>("t");
    l.Literal("Привет ∞");
    l.Place(Vec2(0), Vec2(200, 40), Vec2(0));
    engine.Frame();
    bool found = false;
    // The |= keeps an earlier match when later commands do not match.
    for (const DrawCmd& c : system->lastFrame().cmds()) found |= c.type == DrawCmd::Type::Text && c.text == "Привет ∞";
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace hd::ui
