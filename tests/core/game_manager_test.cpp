/*
 * Exercises level moves, saving, spawning, rooms, settings and service reports in a running game,
 * and the template lookup and event hub without one. Fakes enter through the hooks in GameOptions
 * or are assigned to Core; they give fixed answers and record what the game asks of them. Many
 * tests step frames after a request, because a level change takes some frames to finish, while
 * effects checked without a frame between must happen inside the call. Much of the state is
 * static, so several tests reset a value first to prove where the next one comes from.
 */
#include "game_flow_fixture.h"

#include "core/core.h"
#include "core/event_manager.h"
#include "core/game_manager.h"
#include "core/game_services.h"
#include "core/localization.h"
#include "core/player_information_static.h"
#include "core/setting.h"
#include "core/sound_manager.h"
#include "core/test_room.h"
#include "fake_level_objects.h"

namespace hd::test {
namespace {

// Claims to be a joined online room and starts as a client until a test sets master. Requests are
// only recorded, so a level asked for through the room is not loaded in the engine.
class FakeRoom final : public OnlineService {
public:
    bool offlineMode() const override { return false; }
    bool inRoom() const override { return true; }
    bool isMasterClient() const override { return master; }
    void LoadLevelForRoom(const std::string& level) override { roomLoads.push_back(level); }
    // The parameter hides the member of the same name, hence the explicit this.
    void SetRoomVisible(bool visible) override { this->visible = visible; }
    void InstantiateRoomObject(const std::string& name, Vec3, Quat) override { created.push_back(name); }

    bool master = false;
    bool visible = true;
    std::vector<std::string> roomLoads, created;
};

// Keeps each level the game asked to wait for. Removal is ignored, so waits only grows and its
// size counts the requests.
class FakeController final : public OnlineGame {
public:
    void WaitOtherPlayer(const std::string& level) override { waits.push_back(level); }
    void RemoveWaitingPlayer(const std::string&) override {}
    std::vector<std::string> waits;
};

// Signs in (or not) and records every report.
class RecordingServices final : public GameServicesProvider {
public:
    explicit RecordingServices(bool signIn) : signIn_(signIn) {}
    // Answers before returning, so a run has its sign-in result without waiting. The flag is set
    // ahead of the callback, so a callback that asks IsAuthenticated already gets the new answer.
    void Authenticate(std::function<void(bool)> done) override {
        signedIn_ = signIn_;
        done(signIn_);
    }
    bool IsAuthenticated() const override { return signedIn_; }
    void ReportAchievement(const std::string& id, double percent) override {
        // Each kind of report has its own separator, so a single list shows both kind and order: =
        // for a percentage, + for steps, : for a score. The cast drops the fraction, turning 100.0
        // into 100.
        reports.push_back(id + "=" + std::to_string(int(percent)));
    }
    void IncrementAchievement(const std::string& id, int steps) override {
        reports.push_back(id + "+" + std::to_string(steps));
    }
    void ReportScore(int64_t score, const std::string& board) override {
        reports.push_back(board + ":" + std::to_string(score));
    }
    void ShowAchievementsUI() override { reports.push_back("achievements screen"); }
    void ShowLeaderboardUI() override { reports.push_back("leaderboard screen"); }

    // Static because the provider is made by a factory and handed to the game, leaving the test no
    // pointer to it. The list therefore outlives a run and has to be cleared before the next one.
    static inline std::vector<std::string> reports;

private:
    bool signIn_;
    bool signedIn_ = false;
};

// The engine owns the component, so the returned reference is good only while that object lives.
// Setting Core::hud is what makes the game see a HUD.
FakeHud& AddHud(Engine& engine) {
    auto& hud = engine.CreateObject("HUD").AddComponent<FakeHud>();
    Core::hud = &hud;
    return hud;
}

TEST_F(GameFlowTest, MovingToTheSameLevelKeepsLastSceneButStillSavesAndReloads) {
    StartRun();
    RunFrames(10);
    ASSERT_EQ(Core::gameManager->Scene, "Store");
    const std::string last = Core::gameManager->LastScene;
    log::Capture capture;
    Core::gameManager->MoveToScene("Store");
    RunFrames(3);
    // Moving to the level already shown must not record that level as its own predecessor. The
    // real move further down does update the value: going from Store to OpenWorld leaves LastScene
    // at Store.
    EXPECT_EQ(Core::gameManager->LastScene, last);
    EXPECT_TRUE(capture.Contains("Save local file. Without social"));
    RunFrames(10);
    EXPECT_TRUE(capture.Contains("Level Store"));

    Core::gameManager->MoveToScene("OpenWorld");
    RunFrames(10);
    EXPECT_EQ(Core::gameManager->LastScene, "Store");
    EXPECT_EQ(Core::gameManager->Scene, "OpenWorld");
    EXPECT_TRUE(engine->scenes().IsLoaded("OpenWorld"));
    // The loading level is only a stop on the way and must be gone once the target is up.
    EXPECT_FALSE(engine->scenes().IsLoaded("LoadingScene"));
}

TEST_F(GameFlowTest, AfterTheTestRoomOrTutorialPauseAndQuitStopSavingButLevelChangesStillSave) {
    StartRun();
    RunFrames(10);
    // Set by hand in place of visiting the test room or tutorial. Pause and quit look at this
    // flag, whereas MoveToScene saves regardless.
    GameManager::sceneObject = true;
    log::Capture capture;
    engine->Pause(true);
    EXPECT_FALSE(capture.Contains("Save local file"));
    Core::gameManager->MoveToScene("OpenWorld");
    EXPECT_TRUE(capture.Contains("Save local file"));
    // Without this the line logged by the level change would still be in the capture and fail the
    // check after quitting.
    capture.Clear();
    engine->Quit();
    EXPECT_FALSE(capture.Contains("Save local file"));
}

TEST_F(GameFlowTest, ALevelStartedForTestingBringsItsOwnGameManagerOnceAndItsGodMode) {
    StartRun();  // clears what an earlier run left, then the test level replaces the loading level
    // Dropping the first engine without Quit skips its save on quit. The replacement gets no
    // InstallGame call, so a manager can only come from the TestRoom.
    engine = std::make_unique<Engine>();
    engine->AddSystem<PrefsFlushSystem>();
    Core::gameManager = nullptr;
    // Starts from false so that finding it true later proves the room's own start set it.
    GameManager::sceneObject = false;
    auto& room = engine->CreateObject("TestLevel").AddComponent<TestRoom>();
    room.godMode = true;
    RunFrames(10);
    ASSERT_NE(Core::gameManager.get(), nullptr);
    EXPECT_TRUE(GameManager::sceneObject) << "the level's own manager: the saved game does not move the player";
    ASSERT_NE(Core::pis.get(), nullptr);
    EXPECT_TRUE(Core::pis->isGod);
    GameManager* first = Core::gameManager.get();
    engine->CreateObject("SecondLevel").AddComponent<TestRoom>();
    RunFrames(2);
    EXPECT_EQ(Core::gameManager.get(), first) << "a registered manager is kept";
    // The second room has the default godMode, and its start overwrites the shared flag even
    // though the manager is kept: the room started last decides.
    EXPECT_FALSE(Core::pis->isGod);
}

TEST_F(GameFlowTest, PausingSaves) {
    StartRun();
    RunFrames(10);
    Core::pis->coins = 12;
    engine->Pause(true);
    engine->Pause(false);
    // With the engine gone, the EndRun inside StartRun returns at once and adds no save of its
    // own.
    engine.reset();  // no quit: only the pause saved

    StartRun();
    RunFrames(10);
    EXPECT_EQ(Core::pis->coins, 12);
}

TEST_F(GameFlowTest, QuittingWhileWaitingForRevivalRestartsInTheStartSceneWithAFreshLife) {
    StartRun();
    RunFrames(10);
    Core::gameManager->MoveToTutorial();  // intro done: saved games now resume their level
    RunFrames(10);
    // A level other than the start scene is needed here. A plain resume would come back to
    // Tutorial, so ending in OpenWorld shows that the revival case was taken.
    Core::gameManager->MoveToScene("Tutorial");
    RunFrames(10);
    Core::pis->health = 0;
    Core::pis->countKills = 4;
    // The quit in EndRun finds this panel up and has to save a restart instead of the dead player;
    // otherwise the next run would load health 0 and 4 kills.
    AddHud(*engine).revival = true;
    EndRun();

    StartRun();
    RunFrames(10);
    EXPECT_EQ(Core::gameManager->Scene, "OpenWorld");
    EXPECT_FLOAT_EQ(Core::pis->health, 100);
    EXPECT_EQ(Core::pis->countKills, 0);
}

TEST_F(GameFlowTest, SpawningLoadsTheHudOfThePlatformFirst) {
    const std::pair<Plarform, const char*> cases[] = {{Plarform::PC, "UIGamePC"}, {Plarform::Mobile, "UIGameMobile"}};
    for (auto [platform, hudLevel] : cases) {
        GameOptions options;
        options.gameSetting.plarform = platform;
        StartRun(options);
        RunFrames(10);
        GameManager& manager = *Core::gameManager;
        // The factory gets the position but no rotation, so the startRotation checked below can
        // only have been set by SpawnPlayer. The player belongs to the engine, and the returned
        // pointer does not own it.
        manager.playerFactory = [](Engine& e, Vec3 position, bool online) -> LocalPlayer* {
            EXPECT_FALSE(online);
            auto& player = e.CreateObject("Player").AddComponent<FakePlayer>();
            player.transform().SetPosition(position);
            return &player;
        };
        log::Capture capture;
        const Quat turn = math::EulerDegrees({0, 90, 0});
        LocalPlayer* player = manager.SpawnPlayer({1, 2, 3}, turn);
        // No frame runs between the spawn and this check, so the HUD level has to be loaded within
        // the call.
        EXPECT_TRUE(engine->scenes().IsLoaded(hudLevel)) << hudLevel;
        EXPECT_TRUE(capture.Contains("Spawn player offline"));
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->transform().position(), Vec3(1, 2, 3));
        EXPECT_EQ(player->startRotation, turn);

        // With a HUD present no HUD level is loaded again.
        engine->scenes().UnloadScene(hudLevel);
        // The level was unloaded first, so finding it loaded after the next spawn would mean that
        // spawn had asked for it.
        AddHud(*engine);
        manager.SpawnPlayer({}, {});
        EXPECT_FALSE(engine->scenes().IsLoaded(hudLevel));
    }
}

TEST_F(GameFlowTest, InARoomALevelRequestWaitsForTheOthers) {
    FakeRoom* room = nullptr;
    FakeController* controller = nullptr;
    GameOptions options;
    // Called while StartRun installs the game, and fills the two locals by reference so the test
    // can inspect the fakes. The service is returned to the game, but the controller reaches it
    // through Core::onlineGame.
    options.makeOnline = [&room, &controller](GameObject& object) -> OnlineService& {
        Core::onlineGame = controller = &object.AddComponent<FakeController>();
        return *(room = &object.AddComponent<FakeRoom>());
    };
    StartRun(options);
    RunFrames(10);
    ASSERT_NE(room, nullptr);
    // A client's loader never loads on its own: the saved game's level became a request.
    EXPECT_EQ(Core::gameManager->WaitScene, "Store");
    EXPECT_EQ(controller->waits, std::vector<std::string>{"Store"});
    EXPECT_FALSE(engine->scenes().IsLoaded("Store"));

    // Added after the first request, so its waiting flag is still false and the next LoadScene has
    // to raise it.
    FakeHud& hud = AddHud(*engine);
    Core::gameManager->LoadScene("OpenWorld");
    EXPECT_TRUE(hud.waiting);
    EXPECT_EQ(Core::gameManager->WaitScene, "OpenWorld");
    Core::gameManager->LoadScene("Tutorial");  // the waiting panel is up: ignored
    EXPECT_EQ(Core::gameManager->WaitScene, "OpenWorld");
    // One request came from start up for Store and one for OpenWorld; the ignored Tutorial call
    // added none.
    EXPECT_EQ(controller->waits.size(), 2u);
    Core::gameManager->SpawnOnlineGameConntroller();  // a client creates no room objects
    EXPECT_TRUE(room->created.empty());

    // The master moves the whole room through the network's level load.
    room->master = true;
    Core::gameManager->MoveToScene("OpenWorld");
    EXPECT_FALSE(room->visible);
    // The room is sent to the loading level, not straight to OpenWorld.
    EXPECT_EQ(room->roomLoads, std::vector<std::string>{"LoadingScene"});
    Core::gameManager->SpawnOnlineGameConntroller();
    EXPECT_EQ(room->created, std::vector<std::string>{"OnlineGameController"});
}

TEST_F(GameFlowTest, LanguageAndStoredSettingsAtStartUp) {
    GameOptions russian;
    russian.systemLanguage = "Russian";
    StartRun(russian);
    EXPECT_EQ(LocalizationManager::Language(), "Russian");
    auto stored = Setting::Stored();
    ASSERT_TRUE(stored);
    // The first start had no record, so it stored one from the system language: Russian has index
    // 1.
    EXPECT_EQ(stored->language, 1);
    // The values are language, quality, music and sound, as the next run reads them back; language
    // 2 is Deutsch.
    Setting(2, 1, 0.3f, 0.6f).ApplySetting();
    EndRun();

    // The system language is Russian again, so getting Deutsch proves that the stored choice wins.
    StartRun(russian);
    EXPECT_EQ(LocalizationManager::Language(), "Deutsch");
    EXPECT_EQ(QualityLevel(), 1);
    EXPECT_FLOAT_EQ(Core::sound->musicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(Core::sound->soundVolume(), 0.6f);
    EXPECT_FLOAT_EQ(Core::sound->audioMusic->volume(), 0.3f);
}

TEST_F(GameFlowTest, UnreadableSettingsFallBackToDefaults) {
    {
        PrefStore seed(prefsFile());
        seed.SetString("Setting", "{ not json");
        ASSERT_TRUE(seed.Flush());
    }
    log::Capture capture;
    StartRun();
    EXPECT_TRUE(capture.Contains("preference \"Setting\""));
    EXPECT_FLOAT_EQ(Core::sound->musicVolume(), 0.5f);
    // Start up has replaced the broken text with a readable record. Exact comparison works because
    // 0.5 has an exact binary form.
    EXPECT_EQ(Setting::Stored()->music, 0.5f);
}

TEST_F(GameFlowTest, UiScaleIsStoredAndReachesTheDisplayListener) {
    {
        // A record from before the UI scale existed.
        PrefStore seed(prefsFile());
        seed.SetString("Setting", R"({"language": 0, "quality": 0, "music": 0.5, "sound": 1.0})");
        ASSERT_TRUE(seed.Flush());
    }
    std::vector<std::pair<int, float>> seen;
    // The lambda refers to the local list, so it must be unregistered before this body ends.
    SetDisplayListener([&](int quality, float scale) { seen.emplace_back(quality, scale); });
    StartRun();
    EXPECT_FLOAT_EQ(Setting::Stored()->uiScale, 1);
    EXPECT_FLOAT_EQ(UiScale(), 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().first, 0);
    SettingMenu menu;
    menu.Show();
    menu.uiScale = 1.5f;
    menu.grafic = 2;
    menu.Ok();
    EXPECT_EQ(seen.back(), (std::pair<int, float>{2, 1.5f}));
    EndRun();
    // Resets the live value, which is static and would otherwise still be 1.5, so the check after
    // the restart can only pass from the stored record.
    SetUiScale(1);
    StartRun();
    EXPECT_FLOAT_EQ(UiScale(), 1.5f);
    // Out-of-range and broken values are kept inside 0.75..2.
    for (auto [in, out] : {std::pair{5.0f, 2.0f}, {0.1f, 0.75f}, {std::nanf(""), 1.0f}}) {
        SetUiScale(in);
        // 5 is cut to 2 and 0.1 raised to 0.75. NaN fails every ordering comparison, so a plain
        // clamp could let it through; it has to come out as 1.
        EXPECT_FLOAT_EQ(UiScale(), out) << in;
    }
    // TearDown quits the engine after the local list is gone, so a listener left in place could
    // write to a dead object.
    SetDisplayListener(nullptr);
}

TEST_F(GameFlowTest, SettingsScreenShowsAndAppliesValues) {
    StartRun();
    SettingMenu menu;
    // Show fills the menu's fields from the current settings, and Ok applies and stores what they
    // then hold. Changing a field alone has no effect on the game.
    menu.Show();
    EXPECT_EQ(menu.language, 0);
    EXPECT_FLOAT_EQ(menu.music, 0.5f);
    menu.language = 6;
    menu.sound = 0.25f;
    menu.Ok();
    EXPECT_EQ(LocalizationManager::Language(), "Portugues");
    EXPECT_FLOAT_EQ(Core::sound->soundVolume(), 0.25f);
    EXPECT_EQ(Setting::Stored()->language, 6);
}

TEST_F(GameFlowTest, SignInResultDecidesTheCloudAndReportsReachTheServices) {
    for (bool signIn : {false, true}) {
        SCOPED_TRACE(signIn);
        RecordingServices::reports.clear();
        GameOptions options;
        options.makeServices = [signIn] { return std::make_unique<RecordingServices>(signIn); };
        log::Capture capture;
        StartRun(options);
        RunFrames(5);
        EXPECT_TRUE(capture.Contains(signIn ? "onProcessAuthentication: True" : "onProcessAuthentication: False"));
        EXPECT_EQ(Core::social->UseCloudSave, signIn);
        EXPECT_EQ(capture.Contains("Load local file. Without social"), !signIn);
        EXPECT_TRUE(capture.Contains("Load file is empty"));  // the device copy loads either way

        Core::pis->PlusScore(200);
        BrimSocialPlatforms::UnlickAchievments(Core::social->ids.zombieBoss);
        BrimSocialPlatforms::IncrementAchievments("achievement_steps", 3);
        BrimSocialPlatforms::ShowLeaderboardUI();
        // The same list is expected in both passes: a refused sign-in turns off the cloud save but
        // does not keep reports from the provider.
        EXPECT_EQ(RecordingServices::reports,
                  (std::vector<std::string>{"leaderboard_level:2", "achievement_zombie_boss=100", "achievement_steps+3",
                                            "leaderboard screen"}));
        EndRun();
        // Removed after EndRun, since quitting writes the file again. Without this the second pass
        // would load the first pass's game and miss the "Load file is empty" line.
        std::filesystem::remove(prefsFile());
    }
}

TEST(TemplateLookup, MissingNameLogsAndYieldsNothing) {
    const std::map<std::string, int> table{{"Axe", 1}};
    log::Capture capture;
    // An assertion, not an expectation, because the next line dereferences the result.
    ASSERT_NE(GameManager::GetTemplate(table, "Axe"), nullptr);
    EXPECT_EQ(*GameManager::GetTemplate(table, "Axe"), 1);
    EXPECT_EQ(GameManager::GetTemplate(table, "Bow"), nullptr);
    EXPECT_TRUE(capture.Contains("ERROR! Item with name Bow no found"));
}

TEST(EventHub, RaisingWithoutListenersDoesNothingAndListenersMayLeaveWhileCalled) {
    // The hub is static, so listeners left by another test would also be called. The matching call
    // at the end drops the listeners that refer to locals of this test.
    EventManager::Clear();
    EventManager::OnSpawnPlayer();
    EventManager::OnPositionBuild({1, 2, 3});
    int spawned = 0;
    int id = 0;
    // The id exists before the lambda because the lambda captures it by reference; Add fills it in
    // before any event is raised. The listener removes itself during its first call, so two raises
    // count only once.
    id = EventManager::_OnSpawnPlayer.Add([&] {
        ++spawned;
        EventManager::_OnSpawnPlayer.Remove(id);
    });
    FastItem started;
    EventManager::_OnStartBuilding.Add([&](const FastItem& item) { started = item; });
    EventManager::OnSpawnPlayer();
    EventManager::OnSpawnPlayer();
    EventManager::OnStartBuilding(FastItem(80, 9, 1, 100, 5));
    EXPECT_EQ(spawned, 1);
    EXPECT_EQ(started, FastItem(80, 9, 1, 100, 5));
    EventManager::Clear();
}

}  // namespace
}  // namespace hd::test
