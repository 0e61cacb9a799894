// The panel that waits for the other players of a room before a level change.
#include "core/core.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/widgets.h"
#include "ui/hud/game_ui.h"
#include "ui/hud/hud_view.h"
#include "ui/hud/waiting_panel.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

// A joined room in which the local player is not the master, so the panel has to wait for others.
// The calls that would change the room do nothing, and a test leaves the room by clearing joined.
class RoomStub final : public OnlineService {
public:
    bool offlineMode() const override { return false; }
    bool inRoom() const override { return joined; }
    bool isMasterClient() const override { return false; }
    void LoadLevelForRoom(const std::string&) override {}
    void SetRoomVisible(bool) override {}
    void InstantiateRoomObject(const std::string&, Vec3, Quat) override {}
    bool joined = true;
};

/// The room as the master last published it: who waits for which level.
class ControllerStub final : public OnlineGame {
public:
    void WaitOtherPlayer(const std::string& level) override { asked = level; }
    // Forgets the request and also records the level, so a test can tell a withdrawal from a panel
    // that merely closed.
    void RemoveWaitingPlayer(const std::string& level) override {
        asked.clear();
        withdrawn.push_back(level);
    }
    std::string requestedLevel() const override { return asked; }
    std::vector<WaitingPlayer> WaitingFor(const std::string& level) const override {
        std::vector<WaitingPlayer> out = players;
        // The flags count only for Shelter2. A panel that asked about another level would see
        // nobody waiting, which the count would show. Only the copy is changed, so players keeps
        // what the test set.
        for (WaitingPlayer& p : out) p.waiting = p.waiting && level == "Shelter2";
        return out;
    }
    std::vector<WaitingPlayer> players;
    std::string asked;
    std::vector<std::string> withdrawn;
};

// Puts a real GameUI on top of the two stubs. The engine owns every component, and the pointers
// kept here are only for reaching them.
struct WaitingHud : ::testing::Test {
    Engine engine;
    GameUI* hud = nullptr;
    RoomStub* room = nullptr;
    ControllerStub* controller = nullptr;

    void SetUp() override {
        engine.AddSystem<Input>();
        ASSERT_TRUE(Renderer::Create(engine, {.width = 1280, .height = 720, .headless = true}));
        GameObject& services = engine.CreateObject("Services");
        // The services are set before the GameUI is created, so it never runs without them in
        // these tests.
        Core::online = room = &services.AddComponent<RoomStub>();
        Core::onlineGame = controller = &services.AddComponent<ControllerStub>();
        hud = &engine.CreateObject("GameUI").AddComponent<GameUI>();
        // Anna and Clara already wait and Boris, the local player, does not yet, which gives the 2
        // / 3 seen in the first test.
        controller->players = {{"Anna", true, false}, {"Boris", false, true}, {"Clara", true, false}};
    }
    void TearDown() override {
        // Core's pointers and the pause flag are static. They are reset here, while the engine
        // still exists, so that the next test starts with neither.
        Core::Clear();
        GameUI::pause = false;
    }
    /// A level exit in a room, as the game manager takes it.
    void Exit(const std::string& level) {
        // The request comes first: StartWaiting takes no level, so the level must already be known
        // to the controller.
        controller->WaitOtherPlayer(level);
        hud->StartWaiting();
    }
    bool HudShown() { return hud->view()->layer().Find("HUD")->visible; }
    const ui::Label& Text(const std::string& name) {
        // The named row must exist, as the result of Find is dereferenced directly; a widget that
        // is not a label makes the cast throw.
        return dynamic_cast<const ui::Label&>(*hud->view()->layer().Find("WaitingPlayers")->Find(name));
    }
};

TEST_F(WaitingHud, ALevelChangeInARoomShowsWhoTheRoomWaitsForUntilItMoves) {
    Exit("Shelter2");
    ASSERT_TRUE(hud->WaitingPlayerShown());
    EXPECT_TRUE(GameUI::pause);
    EXPECT_FALSE(HudShown()) << "the panel covers the play-time HUD";
    // The own request is not counted until the master publishes it.
    EXPECT_EQ(hud->waitingPanel()->countText(), "2 / 3");
    EXPECT_EQ(Text("player1").literal, "Boris");
    EXPECT_EQ(Text("state0").key, "Hud.Waiting.Ready");
    EXPECT_EQ(Text("state1").key, "Hud.Waiting.NotYet");
    // Rows count from 0, so player3 is the fourth one.
    EXPECT_FALSE(Text("player3").visible) << "a room of three has three rows";

    // Stands for the master publishing the own request. The panel picks it up in the next frame
    // without being opened again.
    controller->players[1].waiting = true;
    engine.Frame();
    EXPECT_EQ(hud->waitingPanel()->countText(), "3 / 3");
    EXPECT_EQ(Text("state1").key, "Hud.Waiting.Ready");
    EXPECT_TRUE(GameUI::pause) << "play stays paused while the room has not moved";
}

TEST_F(WaitingHud, GivingUpWithdrawsTheRequestAndResumesPlay) {
    // Both ways out must end in the same state, so one list of checks serves the button and the
    // control.
    struct Case {
        const char* name;
        std::function<void(WaitingHud&)> giveUp;
    };
    const Case cases[] = {
        {"the cancel button", [](WaitingHud& t) { t.hud->CloseWaitingPlayers(); }},
        {"the Cancel control", [](WaitingHud& t) { t.hud->Controls({.cancel = true}); }},
    };
    for (const Case& c : cases) {
        // The cases share one controller, and the check below expects exactly one withdrawal.
        controller->withdrawn.clear();
        Exit("Shelter2");
        ASSERT_TRUE(hud->WaitingPlayerShown()) << c.name;
        c.giveUp(*this);
        EXPECT_FALSE(hud->WaitingPlayerShown()) << c.name;
        EXPECT_FALSE(GameUI::pause) << c.name;
        EXPECT_TRUE(HudShown()) << c.name;
        EXPECT_EQ(controller->withdrawn, std::vector<std::string>{"Shelter2"}) << c.name;
        EXPECT_EQ(GameUI::statusHUD, GameUI::StatusHUD::hud) << c.name << ": Cancel does not open the settings too";
    }
}

TEST_F(WaitingHud, LeavingTheRoomClosesThePanelWithoutAWithdrawal) {
    Exit("Shelter2");
    // No call tells the panel about this; it has to notice during the frame that the room is gone.
    // With no room left there is nobody to withdraw from, so the list must stay empty.
    room->joined = false;
    engine.Frame();
    EXPECT_FALSE(hud->WaitingPlayerShown());
    EXPECT_FALSE(GameUI::pause);
    EXPECT_TRUE(controller->withdrawn.empty());
}

}  // namespace
}  // namespace hd
