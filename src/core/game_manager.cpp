/*
 * Creates the long-lived services and drives level changes. Awake publishes the services through
 * Core, where the other methods look them up. A change takes two loads: MoveToScene stores the
 * target in Scene, saves and loads "LoadingScene"; the Loading component there waits for the room
 * and for a load under way, then has LoadCurrentScene load Scene. In a room the master does the
 * loading for the room. Saves take two paths: SaveOnLeaving for pause and quit, SaveProgress for
 * focus loss and the autosave.
 */
#include "core/game_manager.h"

#include "core/core.h"
#include "core/game_services.h"
#include "core/localization.h"
#include "core/object_names.h"
#include "core/player_information_static.h"
#include "core/setting.h"
#include "core/sound_manager.h"

#include <cstdlib>

namespace hd {

namespace {

// "ru_RU.UTF-8" and the like mean Russian; anything else English.
std::string DeviceLanguage(const std::string& configured) {
    if (!configured.empty()) return configured;
    // The first variable that is set and not empty decides alone: LC_ALL=C with LANG=ru_RU.UTF-8
    // gives English.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return std::string(value).rfind("ru", 0) == 0 ? "Russian" : "English";
    }
    return "English";
}

GameObject& CreateService(Engine& engine, const char* name) {
    GameObject& object = engine.CreateObject(name);
    engine.DontDestroyOnLoad(object);
    return object;
}

}  // namespace

void GameManager::Awake() {
    Engine& engine = this->engine();
    gameSetting = options_.gameSetting;
    Scenes = options_.Scenes;

    auto& social = gameObject().AddComponent<BrimSocialPlatforms>();
    // Must come before the component's Start, which signs in with the provider it finds; without a
    // factory the device-only one stays.
    if (options_.makeServices) social.SetProvider(options_.makeServices());
    Core::social = &social;
    if (options_.createCatalogues) options_.createCatalogues(engine);
    Core::gameManager = this;
    Core::pis = &PlayerInformationStatic::Create(engine);
    if (options_.completePlayerRecord) options_.completePlayerRecord(*Core::pis);
    RemoveCloneSuffix(gameObject());
    InstallAudio(engine);
    Core::sound = &SoundManager::Create(engine);
    GameObject& online = CreateService(engine, "OnlineManager");
    Core::online = options_.makeOnline ? &options_.makeOnline(online) : &online.AddComponent<OfflineOnlineManager>();

    LocalizationManager::Read("Localization");
    // A configured language passes through DeviceLanguage unchanged, so this second test turns
    // anything but "Russian", such as "German", into "English".
    SetLocalization(DeviceLanguage(options_.systemLanguage) == "Russian" ? "Russian" : "English");
    Setting::LoadAndApply();
    engine.time().targetFrameRate = 30;
    // Start-up waits for the clock, but never longer than its timeout.
    TimeManager::GetDateTime(options_.clock);
}

void GameManager::SetLocalization(const std::string& name) { LocalizationManager::SetLanguage(name); }

void GameManager::SpawnOnlineGameConntroller() {
    OnlineManager* online = Core::online.get();
    if (online && online->inRoom() && online->isMasterClient())
        online->InstantiateRoomObject("OnlineGameController", Vec3(0), Quat(1, 0, 0, 0));
}

// Outside a room the move happens at once. In a room the wish is only recorded and announced, and
// further requests are dropped while the waiting display is up.
void GameManager::LoadScene(const std::string& name) {
    OnlineManager* online = Core::online.get();
    if (!online || !online->inRoom()) {
        MoveToScene(name);
        return;
    }
    GameHud* hud = Core::hud.get();
    if (hud && hud->WaitingPlayerShown()) return;
    WaitScene = name;
    online->AddDictionaryWaitScene(name);
    if (hud) hud->StartWaiting();
}

void GameManager::MoveToScene(const std::string& name) {
    // Reloading the current level keeps LastScene: with Scene "A" and LastScene "B", moving to "A"
    // leaves "B" in place.
    if (name != Scene) {
        LastScene = Scene;
        Scene = name;
    }
    log::Info("Move to scene {}", name);
    if (BrimSocialPlatforms* social = Core::social.get()) social->SaveData();
    // Update counts no play time without a player, so the autosave rests until the next one is
    // spawned.
    Core::player = nullptr;
    OnlineManager* online = Core::online.get();
    if (online && online->inRoom() && online->isMasterClient()) {
        online->SetRoomVisible(false);
        online->LoadLevelForRoom("LoadingScene");
    } else {
        LoadLevel("LoadingScene");
    }
}

void GameManager::LoadCurrentScene() {
    OnlineManager* online = Core::online.get();
    if (online && online->inRoom() && online->isMasterClient())
        online->LoadLevelForRoom(Scene);
    else
        LoadLevel(Scene);
}

// Asynchronous, so the caller (often an object of the level being left) finishes its frame.
void GameManager::LoadLevel(const std::string& name) { pendingLoad_ = engine().scenes().LoadSceneAsync(name); }

void GameManager::BeginNewGame() {
    if (PlayerInformationStatic* pis = Core::pis.get()) {
        pis->tutorialCompleted = true;
        pis->Reset();
        pis->NewGame();
    }
}

void GameManager::MoveToTutorial() {
    // The record is renewed before the move because MoveToScene saves on its way.
    BeginNewGame();
    GameHud::endTutorial = true;
    MoveToStart();
}

LocalPlayer* GameManager::SpawnPlayer(Vec3 position, Quat rotation) {
    Engine& engine = this->engine();
    if (!Core::hud) {
        const char* hudScene = gameSetting.plarform == Plarform::PC ? "UIGamePC" : "UIGameMobile";
        // Additive, so the HUD joins the level already loaded instead of replacing it.
        engine.scenes().LoadScene(hudScene, LoadSceneMode::Additive);
    }
    OnlineManager* online = Core::online.get();
    const bool inRoom = online && online->inRoom();
    log::Info(inRoom ? "Spawn player online" : "Spawn player offline");
    LocalPlayer* player = playerFactory ? playerFactory(engine, position, inRoom) : nullptr;
    // The factory takes no rotation, so code running inside it does not see this value yet.
    // Without a factory the result is null.
    if (player) player->startRotation = rotation;
    return player;
}

void GameManager::SaveOnLeaving() {
    GameHud* hud = Core::hud.get();
    if (hud && hud->RevivalShown()) {
        // Dead and waiting for revival: the next start begins again in the start scene.
        Scene = Scenes.at(0);
        LastScene = "";
        if (PlayerInformationStatic* pis = Core::pis.get()) pis->Reset();
    }
    // The flag blocks only the save; the reset for a dead player above happens regardless.
    if (!sceneObject)
        if (BrimSocialPlatforms* social = Core::social.get()) social->SaveData();
}

void GameManager::OnApplicationPause(bool paused) {
    if (paused) SaveOnLeaving();
}

bool GameManager::MaySaveProgress() const {
    return !sceneObject && !Core::loading && PlayerInformationStatic::gameState && Core::social;
}

bool GameManager::SaveProgress() {
    if (!MaySaveProgress()) return false;
    // No null check is needed here: MaySaveProgress has just tested Core::social.
    Core::social->SaveData();
    // A focus-loss save also restarts the interval: with 120 s set and a save at 100 s, the
    // autosave comes after 120 further seconds of play. Saves by MoveToScene and SaveOnLeaving
    // leave the count alone.
    playedSinceSave_ = 0;
    return true;
}

void GameManager::Update() {
    // Only time spent playing a level counts towards the autosave.
    if (options_.autosaveSeconds <= 0 || !Core::player || !MaySaveProgress()) return;
    playedSinceSave_ += engine().time().deltaTime;
    if (playedSinceSave_ < options_.autosaveSeconds) return;
    log::Info("Autosave after {:.0f} s of play", playedSinceSave_);
    SaveProgress();
}

void GameManager::OnApplicationFocus(bool focused) {
    // Unlike a pause, losing focus does not reset the record of a player waiting for revival.
    if (!focused) SaveProgress();
}

void GameManager::OnApplicationQuit() { SaveOnLeaving(); }

// --- Loading ---------------------------------------------------------------------------

void Loading::Awake() {
    // "LoadingScene" is entered on each level change, but the manager outlives level loads, so
    // just the first entry creates it.
    if (Core::gameManager) return;
    GameObject& object = engine().CreateObject("GameManager(Clone)");
    engine().DontDestroyOnLoad(object);
    object.AddComponent<GameManager>(options_);
}

void Loading::Start() {
    OnlineManager* online = Core::online.get();
    // Other peers in a room start nothing here; the master's LoadLevelForRoom covers them.
    if (!online || !online->inRoom() || online->isMasterClient()) StartRoutine(LoadLevel());
}

Routine Loading::LoadLevel() {
    // With a real online service the level waits, checking once a second, until the room is
    // joined, offline mode is on or the service is gone.
    if (OnlineManager* online = Core::online.get(); online && !online->offlineMode()) {
        while (Core::online && !Core::online->inRoom() && !Core::online->offlineMode()) co_await Wait::Seconds(1);
    }
    // A level change already under way replaces this level; its own loader takes over.
    co_await Wait::Until([] {
        // Looked up again on every check, since the manager may not exist yet. An empty Scene
        // keeps the wait going until a target is set; no pending load counts as finished.
        GameManager* manager = Core::gameManager.get();
        return manager && !manager->Scene.empty() && (!manager->pendingLoad() || manager->pendingLoad()->isDone);
    });
    Core::gameManager->LoadCurrentScene();
}

}  // namespace hd
