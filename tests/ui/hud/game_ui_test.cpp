/*
 * Drives the in-game HUD on a headless engine: the tests change its state by control presses,
 * direct calls or button actions, then look widgets up by name or path to see what is shown. The
 * current screen and the pause are statics of GameUI, and the record, online service, player and
 * game manager are reached through Core's pointers, so a test sets those it needs and the fixture
 * clears Core afterwards. Small fakes answer for the game services, the room and the character,
 * which lets sign-in and leaving a room run without a network. Where a result depends on layout or
 * on the toolkit's update, engine.Frame() has to run before the widgets are read.
 */
#include "core/core.h"
#include "items/player_record_access.h"
#include "items/inventory.h"
#include "items/catalogue.h"
#include "items/container.h"
#include "core/game_manager.h"
#include "core/game_services.h"
#include "core/player_information_static.h"
#include "platform/ui/widgets.h"
#include "core/time_manager.h"
#include "persistence/date_text.h"
#include "platform/prefs/prefs.h"
#include "tutorial/tutorial_controller.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/lists.h"
#include "platform/ui/ui_system.h"
#include "ui/hud/game_ui.h"
#include "ui/hud/hud_view.h"
#include "ui/online/lobby_screens.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

using S = GameUI::StatusHUD;

// The engine owns the GameUI component; hud only points at it and is valid as long as its object
// lives, which a level change can end.
struct Hud : ::testing::Test {
    Engine engine;
    GameUI* hud = nullptr;
    void SetUp() override {
        engine.AddSystem<Input>();
        ASSERT_TRUE(Renderer::Create(engine, {.width = 1280, .height = 720, .headless = true}));
        hud = &engine.CreateObject("GameUI").AddComponent<GameUI>();
    }
    // Runs before the engine member is destroyed, so Core's pointers are dropped while their
    // targets still exist.
    void TearDown() override { Core::Clear(); }
    // Looks only in the HUD's own layer and reads the widget's own flag, not its parents'. A name
    // that is not found counts as hidden.
    bool Shown(const char* name) {
        ui::Widget* w = hud->view()->layer().Find(name);
        return w && w->visible;
    }
};

TEST_F(Hud, StatusTableMovesBetweenScreens) {
    // One row is a starting screen, one press and the expected result. A null shown means that no
    // screen may be visible, not even the HUD.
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
    // The statics carry over from row to row, so each row first sets the status and clears dead,
    // then applies both with SetStatusHUD. ShowDead comes after that because it has to hide the
    // HUD which the status has just shown.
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
            // For the dead rows the status stays at hud, yet the HUD itself has to be hidden as
            // well.
            EXPECT_FALSE(Shown("HUD")) << c.name;
            EXPECT_FALSE(Shown("setting")) << c.name;
            EXPECT_FALSE(Shown("map")) << c.name;
        }
        // The HUD is not in this list, so the table says nothing about whether it stays visible
        // under an open screen.
        for (const char* screen : {"inventory", "setting", "map", "Oops"}) {
            if (!c.shown || std::string(screen) != c.shown) {
                EXPECT_FALSE(Shown(screen)) << c.name << " " << screen;
            }
        }
    }
}

// Three presses of Cancel do three things in turn: open the settings, answer the prompt, close the
// settings.
TEST_F(Hud, CancelAnswersAModalPromptBeforeClosingTheScreen) {
    hud->Controls({.cancel = true});
    ASSERT_EQ(GameUI::statusHUD, S::setting);
    ui::ModalPrompt& prompt = hud->view()->layer().Add<ui::ModalPrompt>();
    // yes starts as true, so finding it false proves that the callback ran with a refusal.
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

TEST_F(Hud, InTheTutorialDeathShowsItsOwnPanelWhichHoldsTheControls) {
    GameObject& idle = engine.CreateObject("GameManager");
    idle.SetActive(false);  // there, but doing nothing
    Core::gameManager = &idle.AddComponent<GameManager>(GameOptions{});
    // Adding this component is all that tells the HUD a tutorial is running; the test sets no
    // other flag.
    auto& tutorial = engine.CreateObject("Tutorial").AddComponent<TutorialController>();
    hud->ShowDead();
    EXPECT_TRUE(Shown("TutorialDead"));
    EXPECT_FALSE(hud->revival.shown) << "no revival panel in the tutorial";
    EXPECT_FALSE(Shown("HUD"));
    // The status has to stay at hud after each press, so neither the menu, the settings nor the
    // map can open over the tutorial's death panel.
    for (const GameUI::Presses& press : {GameUI::Presses{.inventory = true}, GameUI::Presses{.cancel = true},
                                         GameUI::Presses{.map = true}}) {
        hud->Controls(press);
        EXPECT_EQ(GameUI::statusHUD, S::hud);
        EXPECT_FALSE(Shown("setting"));
    }
    // Levelling up in the tutorial is its step, not the banner.
    hud->ShowLevelUp(2);
    // The step and the stopped clock are checked straight after the call. The widget follows the
    // step only in the next frame, so a frame runs before Shown is asked, both here and after
    // LevelUpOk.
    EXPECT_TRUE(tutorial.hud.shown(TutorialHUD::LevelUp));
    EXPECT_EQ(engine.time().timeScale, 0);
    engine.Frame();
    EXPECT_TRUE(Shown("LevelUp"));
    tutorial.hud.LevelUpOk();
    engine.Frame();
    EXPECT_FALSE(Shown("LevelUp"));
    EXPECT_EQ(engine.time().timeScale, 1);
}

TEST_F(Hud, AnAdvertRevivalKeepsTheNetworkTimeTwoHoursOnAndIsOfferedOncePerLife) {
    PrefStore store(::testing::TempDir() + "hud-advert-prefs.json");
    SetPrefs(&store);
    // Two hours after 22:30 is 00:30 on the next day, so the saved text has to carry over midnight
    // and change the date too.
    TimeManager::DataNet = *ParseDateTime("12/24/2026 22:30:00");
    // This is a static, so it is set here and does not depend on what an earlier test left behind.
    DefibrillatorMenu::showAds = true;
    hud->ShowDead();
    // Reviving this way ends the death at once and uses up the advert for this life. The saved
    // time is counted from the network time set above.
    hud->revival.UseADS(*hud);
    EXPECT_EQ(Prefs().GetString("TimeADS"), "12/25/2026 00:30:00");
    EXPECT_FALSE(hud->dead);
    EXPECT_FALSE(DefibrillatorMenu::showAds);
    hud->ShowDead();
    hud->revival.Die(*hud);  // giving up starts a new life, which may use an advert again
    EXPECT_TRUE(DefibrillatorMenu::showAds);
    // The store is a local object, so the global pointer to it has to be removed before the test
    // returns.
    SetPrefs(nullptr);
    TimeManager::Reset();
}

TEST_F(Hud, TheNameInTheMenuHeaderIsEditedInPlaceAndCleaned) {
    PlayerInformationStatic& record = PlayerInformationStatic::Create(engine);
    Core::pis = &record;
    record.nickName = "Old";
    hud->ShowInventory();
    auto* input = static_cast<ui::TextInput*>(hud->view()->layer().Find("inventory/nickName"));
    ASSERT_NE(input, nullptr);
    // Opens the field with the current name already in it, so the player edits the name and does
    // not retype it.
    hud->view()->ChangeNickName();
    EXPECT_TRUE(input->visible);
    EXPECT_EQ(input->text, "Old");
    // Blanks alone trim to nothing. The save is refused, the old name stays, and the field remains
    // open for another try.
    input->text = "   ";
    EXPECT_FALSE(hud->view()->SaveNickName()) << "a blank name is not taken";
    EXPECT_TRUE(input->visible);
    EXPECT_EQ(record.nickName, "Old");
    // Trimming happens both before and after the cut. Without the leading blanks the first 16
    // characters are "Survivor of the " with a blank at the end, which then goes and leaves 15.
    // Cutting first would have left "Survivor of th".
    input->text = "  Survivor of the Long Night  ";
    EXPECT_TRUE(hud->view()->SaveNickName());
    EXPECT_FALSE(input->visible);
    EXPECT_EQ(record.nickName, "Survivor of the") << "16 characters at most, trimmed";
}

// Each point of damage adds 2 to the flash, so two hits of 50 make 200. No frame runs between
// them, so nothing fades before the sum is checked.
TEST_F(Hud, HurtFlashAddsUpAndFades) {
    hud->DamagePlayer(50);
    hud->DamagePlayer(50);
    EXPECT_FLOAT_EQ(hud->damage, 200);
    hud->damage = 0;
    hud->DamagePlayer(30);  // 60/255, gone after 2.4 s at 25 a second
    // 120 frames are 2 s and take 50 of the 60 away, leaving about 10. The 30 frames after that
    // would take 12.5, so the value has to stop at 0 and not go negative.
    for (int i = 0; i < 60 * 2; ++i) engine.Frame();
    EXPECT_GT(hud->damage, 0);
    for (int i = 0; i < 60 / 2; ++i) engine.Frame();
    EXPECT_FLOAT_EQ(hud->damage, 0);
}

/// Signed in or not; the lists come back at once.
class ServicesStub final : public GameServicesProvider {
public:
    explicit ServicesStub(bool signedIn) : signedIn_(signedIn) {}
    // Calls back before returning, so the caller knows the outcome without a frame in between.
    void Authenticate(std::function<void(bool)> done) override { done(signedIn_); }
    bool IsAuthenticated() const override { return signedIn_; }
    void ReportAchievement(const std::string&, double) override {}
    void IncrementAchievement(const std::string&, int) override {}
    void ReportScore(int64_t, const std::string&) override {}
    void ShowAchievementsUI() override {}
    void ShowLeaderboardUI() override {}
    // Hands over one unlocked achievement within the call, which lets the test look for the screen
    // right after the press.
    void FetchAchievements(std::function<void(Result<nlohmann::json>)> done) override {
        done(nlohmann::json{{"list", {{{"id", "boss"}, {"unlocked", true}}}}});
    }
    // The empty list shows that the leaderboard opens even when it has no rows.
    void FetchLeaderboard(const std::string&, std::function<void(Result<nlohmann::json>)> done) override {
        done(nlohmann::json{{"top", nlohmann::json::array()}});
    }

private:
    bool signedIn_;
};

TEST_F(Hud, TheDeathMenuAndTheSettingsOpenTheServicesScreensOnlyWhileSignedIn) {
    // Searched from the toolkit's root because the paths start at two different panels, Combat and
    // GameUI.
    ui::Widget& root = ui::UiSystem::Of(engine).ui().root();
    // Runs the button's action directly, so it checks that the button is shown but not that a
    // click would hit it. A failed ASSERT leaves only this lambda, not the test.
    const auto press = [&](const char* path) {
        auto* button = dynamic_cast<ui::Button*>(root.Find(path));
        ASSERT_NE(button, nullptr) << path;
        ASSERT_TRUE(button->Shown()) << path;
        button->onClick();
    };
    for (bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn);
        auto& social = engine.CreateObject("Social").AddComponent<BrimSocialPlatforms>();
        social.SetProvider(std::make_unique<ServicesStub>(signedIn));
        Core::social = &social;
        // The death menu comes after the revival panel, so the test has to die and then give up.
        // The frame after that brings the buttons in line with the sign-in.
        hud->ShowDead();
        hud->revival.Die(*hud);
        engine.Frame();
        ASSERT_TRUE(root.Find("Combat/DeadMenu")->Shown());
        EXPECT_EQ(root.Find("Combat/DeadMenu/AchivmentsGO")->Shown(), signedIn);
        EXPECT_EQ(root.Find("Combat/DeadMenu/LeaderboardsGO")->Shown(), signedIn);
        // The death menu is put away first, so that the settings open from a living HUD.
        hud->deadMenu.shown = false;
        hud->CloseDead();
        hud->ShowSetting();
        engine.Frame();
        EXPECT_EQ(root.Find("GameUI/setting/pages/main/achievements")->Shown(), signedIn);
        EXPECT_EQ(root.Find("GameUI/setting/pages/main/leaderboard")->Shown(), signedIn);
        if (signedIn) {
            press("GameUI/setting/pages/main/achievements");
            EXPECT_TRUE(Shown("Achievements"));
            press("GameUI/setting/pages/main/leaderboard");
            EXPECT_TRUE(Shown("Leaderboard"));
        }
        hud->CloseSetting();
        // Core lets go of the component before its object is destroyed, and each round then starts
        // with its own provider.
        Core::social = nullptr;
        engine.Destroy(social.gameObject());
        engine.Frame();
    }
}

/// In a room until it goes offline.
class RoomService final : public OnlineService {
public:
    // The single state behind both queries: inRoom and offlineMode are opposites, and GoOffline is
    // the only method that changes it.
    bool room = true;
    bool offlineMode() const override { return !room; }
    bool inRoom() const override { return room; }
    // This peer is a guest in the room, never its master.
    bool isMasterClient() const override { return false; }
    void LoadLevelForRoom(const std::string&) override {}
    void SetRoomVisible(bool) override {}
    void InstantiateRoomObject(const std::string&, Vec3, Quat) override {}
    void GoOffline() override { room = false; }
};
// The calls do nothing; what counts is whether this object still exists after the room is left.
class RoomController final : public OnlineGame {
public:
    void WaitOtherPlayer(const std::string&) override {}
    void RemoveWaitingPlayer(const std::string&) override {}
};
class Character final : public LocalPlayer {
public:
    // Set by the test alone. The health calls below are ignored, so nothing in the HUD can bring
    // the character to life or kill it.
    bool dead = false;
    bool IsDead() const override { return dead; }
    void MinusHealth(float) override {}
    void SetHealth(float) override {}
};

/// A room with this peer's controller and character, and a level to start again.
struct RoomHud : Hud {
    // The engine owns both components; these pointers let a test read the room's state and choose
    // whether the character is dead.
    RoomService* online = nullptr;
    Character* character = nullptr;
    bool restarted = false;
    // Has to run before the settings are opened, since which of their buttons are shown depends on
    // being in a room.
    void EnterRoom(bool dead) {
        GameObject& idle = engine.CreateObject("GameManager");
        idle.SetActive(false);
        Core::gameManager = &idle.AddComponent<GameManager>(GameOptions{});
        Core::gameManager->Scenes = {"OpenWorld"};
        Core::gameManager->Scene = "Shelter2";
        // The loading scene is reduced to a flag. A level change passes through it, so the flag
        // shows that the level was started again.
        engine.scenes().Register("LoadingScene", [this](Engine&) { restarted = true; });
        online = &engine.CreateObject("Online").AddComponent<RoomService>();
        Core::online = online;
        // Core::onlineGame is expected to read null once this component is gone, which is how the
        // tests see that the controller was dropped.
        Core::onlineGame = &engine.CreateObject("OnlineGameController").AddComponent<RoomController>();
        character = &engine.CreateObject("Player").AddComponent<Character>();
        character->dead = dead;
        Core::player = character;
    }
    ui::Widget& root() { return ui::UiSystem::Of(engine).ui().root(); }
    // Gives null when the widget is missing or of another type. A prompt that is closed is still
    // found, so callers check isOpen as well.
    ui::ModalPrompt* Question() { return dynamic_cast<ui::ModalPrompt*>(root().Find("GameUI/ExitOnlineMenu")); }
    /// The level starts again offline once the question is answered yes.
    void ExpectLeftAlive() {
        EXPECT_FALSE(online->inRoom());
        EXPECT_EQ(Core::onlineGame.get(), nullptr) << "this peer's copy of the room's controller is gone";
        EXPECT_EQ(GameUI::statusHUD, S::hud);
        EXPECT_FALSE(GameUI::pause);
        // The level change may take a few frames, so up to three are allowed. The loop ends as
        // soon as it happens, and hud must not be used after this because the change removes it.
        for (int frame = 0; frame < 3 && !restarted; ++frame) engine.Frame();
        EXPECT_TRUE(restarted);
    }
};

TEST_F(RoomHud, LeavingARoomGoesOfflineDropsTheControllerAndStartsTheLevelAgainAlone) {
    // Dead comes first: leaving alive changes the level and removes the HUD, so that round has to
    // be the last.
    for (bool dead : {true, false}) {
        SCOPED_TRACE(dead ? "dead" : "alive");
        EnterRoom(dead);
        hud->ShowSetting();
        engine.Frame();
        EXPECT_FALSE(root().Find("GameUI/setting/pages/main/tutorial")->Shown()) << "the tutorial is single-player";
        auto* leave = dynamic_cast<ui::Button*>(root().Find("GameUI/setting/pages/main/leaveRoom"));
        ASSERT_TRUE(leave && leave->Shown());
        leave->onClick();
        ui::ModalPrompt* prompt = Question();
        ASSERT_TRUE(prompt && prompt->isOpen());
        // Refusing must leave the room untouched. The same prompt is then opened again by the
        // button, so the pointer found once serves for both answers.
        prompt->Answer(false);
        EXPECT_TRUE(online->inRoom()) << "answering no stays in the room";
        leave->onClick();
        prompt->Answer(true);
        if (!dead) {
            ExpectLeftAlive();
            return;  // the level change takes the HUD with it
        }
        EXPECT_FALSE(online->inRoom());
        EXPECT_EQ(Core::onlineGame.get(), nullptr);
        EXPECT_EQ(GameUI::statusHUD, S::hud);
        EXPECT_TRUE(hud->deadMenu.shown) << "dead, the death menu decides";
        // These are as many frames as a living player's restart is given, so a restart that is
        // merely late would be caught too.
        for (int frame = 0; frame < 3; ++frame) engine.Frame();
        EXPECT_FALSE(restarted);

        // Offline the button is gone and the tutorial is back.
        hud->deadMenu.shown = false;
        hud->CloseDead();
        hud->ShowSetting();
        engine.Frame();
        EXPECT_FALSE(root().Find("GameUI/setting/pages/main/leaveRoom")->Shown());
        EXPECT_TRUE(root().Find("GameUI/setting/pages/main/tutorial")->Shown());
        hud->CloseSetting();
        // The next round's EnterRoom builds new objects, so Core must not keep pointing at this
        // round's.
        Core::online = nullptr;
        Core::player = nullptr;
        Core::gameManager = nullptr;
    }
}

// The lobby does not leave the room itself: it closes, opens the settings and puts their question
// on top, so both ways out share one answer.
TEST_F(RoomHud, TheLobbysPlayerListLeavesThroughTheSettingsQuestion) {
    EnterRoom(false);
    OnlineLobby::Open(engine);
    engine.Frame();
    auto* leave = dynamic_cast<ui::Button*>(root().Find("OnlineLobby/OnlineSettingMenu/leave"));
    ASSERT_NE(leave, nullptr);
    leave->onClick();
    engine.Frame();
    EXPECT_EQ(OnlineLobby::Find(engine), nullptr) << "the lobby closes under the question";
    ui::ModalPrompt* prompt = Question();
    ASSERT_TRUE(prompt && prompt->isOpen());
    EXPECT_EQ(GameUI::statusHUD, S::setting) << "the settings open under the question";
    EXPECT_TRUE(GameUI::pause) << "closing the lobby does not resume play under the settings";
    prompt->Answer(false);
    EXPECT_TRUE(online->inRoom());
    EXPECT_TRUE(Shown("setting"));
    // Asks the same question again, this time without the lobby. The prompt found earlier is the
    // same widget, so its pointer can take the second answer.
    hud->ShowExitOnline();
    prompt->Answer(true);
    ExpectLeftAlive();
}

TEST_F(RoomHud, AnOrderToLeaveTakesTheSameWayWithoutAsking) {
    EnterRoom(false);
    // Called through the GameHud interface, so it is the contract that is tested and not a method
    // of GameUI alone.
    GameHud& contract = *hud;
    contract.LeaveRoom();
    // The question widget exists although it was never opened, and the error panel must not appear
    // either.
    EXPECT_FALSE(Question()->isOpen());
    EXPECT_FALSE(Shown("Oops"));
    ExpectLeftAlive();
}

TEST_F(Hud, ADoubleTapTakesAContainerEntryOnRealTimeEvenWhileTimeStands) {
    // The catalogue has to be loaded before the bandage can be looked up and made into an entry.
    auto& catalogue = engine.CreateObject("InventoryScript").AddComponent<InventoryScript>();
    ASSERT_TRUE(catalogue.Load());
    PlayerInformationStatic& record = PlayerInformationStatic::Create(engine);
    CompletePlayerRecord(record);
    Core::pis = &record;
    auto& bag = *record.gameObject().GetComponent<PlayerInventory>();
    auto& crate = engine.CreateObject("Crate").AddComponent<ObjectInventory>();
    const Item& bandage = *catalogue.FindByName("Item.Bandage");
    struct Case {
        int frames;  // 60 a second
        float timeScale;
        bool taken;
    };
    // 24 frames are 0.4 s and count as a double tap; 36 frames are 0.6 s and do not. The same
    // pairs repeat with the time scale at 0, where a limit measured in game time would see no time
    // pass and take the entry after 36 frames too.
    for (const Case& c : {Case{24, 1, true}, Case{36, 1, false}, Case{24, 0, true}, Case{36, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames at time scale " << c.timeScale);
        // The bag is emptied and the crate refilled, so each row starts with exactly one bandage
        // in the crate.
        bag.items.clear();
        crate.items = {bandage.GetFastItem(engine.random())};
        engine.time().timeScale = c.timeScale;
        crate.ShowObjectInventory();
        engine.Frame();
        auto* side = dynamic_cast<ui::ScrollList*>(
            ui::UiSystem::Of(engine).ui().root().Find("GameUI/inventory/pages/inventory/right/otherInventory/otherSlots"));
        ASSERT_TRUE(side && side->Shown());
        // Taps the first row through the list's handler, so no pointer position is involved. The
        // first tap alone must not move the entry.
        side->onClick(0);
        for (int frame = 0; frame < c.frames; ++frame) engine.Frame();
        side->onClick(0);
        EXPECT_EQ(bag.GetCountItem(bandage), c.taken ? 1 : 0);
        EXPECT_EQ(crate.items.empty(), c.taken);
        hud->CloseInventory();
        // A full second, longer than the 0.6 s that already fails to pair.
        for (int frame = 0; frame < 60; ++frame) engine.Frame();  // no tap pairs with the next case's
    }
    // The record's state is static and would otherwise reach the next test.
    engine.time().timeScale = 1;
    PlayerInformationStatic::gameState.reset();
}

TEST_F(Hud, TheLobbySaysWhyTheConnectionEnded) {
    struct Case {
        net::DisconnectCause cause;
        const char* key;
    };
    // A version mismatch has its own text, while a failed connection and a lost one share the same
    // text.
    for (const Case& c : {Case{net::DisconnectCause::VersionMismatch, "Online.VersionMismatch"},
                          Case{net::DisconnectCause::ConnectFailed, "Online.NoConnection"},
                          Case{net::DisconnectCause::ConnectionLost, "Online.NoConnection"}}) {
        OnlineLobby* lobby = OnlineLobby::Open(engine);
        engine.Frame();
        lobby->OnDisconnected(c.cause);
        engine.Frame();
        auto* notice = dynamic_cast<ui::Label*>(ui::UiSystem::Of(engine).ui().root().Find("OnlineLobby/OnlineMenu/notice"));
        ASSERT_TRUE(notice && notice->Shown());
        // The text's key is compared and not the words shown, so the check does not depend on the
        // language.
        EXPECT_EQ(notice->key, c.key) << net::DisconnectCauseName(c.cause);
        // Closed and given a frame, so the next cause opens a lobby without this notice.
        lobby->Close();
        engine.Frame();
    }
}

// Five screens at two scales make ten layouts, and each gets its own frame after the scale
// changes, because the rects are only right once the layout has run.
TEST_F(Hud, EveryScreenTextFitsItsPanel) {
    for (S status : {S::hud, S::inventoru, S::setting, S::map, S::oops}) {
        GameUI::statusHUD = status;
        hud->SetStatusHUD();
        for (float scale : {1.0f, 2.0f}) {
            ui::UiSystem::Of(engine).SetUiScale(scale);
            engine.Frame();
            ui::UiSystem::Of(engine).ui().ForEachShown([&](const ui::Widget& w) {
                const auto* label = dynamic_cast<const ui::Label*>(&w);
                // Only labels inside a parent can be judged, since the parent's rect is the panel
                // the text has to fit.
                if (!label || !label->parent()) return;
                // Compares the rect of the text itself and not that of the label, since text can
                // run past its label's own edges.
                EXPECT_TRUE(label->parent()->rect().Holds(label->textRect()))
                    << int(status) << " x" << scale << " " << label->name << " \"" << label->shown() << "\"";
            });
        }
    }
}

}  // namespace
}  // namespace hd
