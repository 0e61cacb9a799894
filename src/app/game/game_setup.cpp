/*
 * Assembles a playable game on an engine. SetUpGame adds physics, input, the renderer and the UI,
 * registers the levels, fills an hd::GameOptions with values and callbacks for core::InstallGame,
 * and then adds the helper objects and the bot that the flags ask for. Most failures come back
 * directly as an Error; the catalogue callback returns nothing, so it leaves its messages in
 * catalogueErrors, which SetUpGame reads after the install. The order carries meaning: bindings
 * come before the renderer, levels before the check of the requested one, and the language flag
 * after the stored settings.
 */
#include "app/game/game_setup.h"
#include "app/game/services_setup.h"

#include "app/game/bot_keys.h"
#include "app/game/coop_bot.h"
#include "app/game/gallery.h"
#include "ui/online/lobby_screens.h"
#include "app/game/menus_bot.h"
#include "app/game/online_start.h"
#include "app/game/fight_bot.h"
#include "app/game/roam_bot.h"
#include "app/game/training.h"
#include "app/game/tutorial_level.h"
#include "app/game/screen_opener.h"
#include "app/game/clear_bot.h"
#include "app/game/shelter_levels.h"
#include "app/game/world_level.h"
#include "app/game/walk_bot.h"
#include "combat/combat_types.h"
#include "core/core.h"
#include "core/game_manager.h"
#include "core/install_game.h"
#include "core/localization.h"
#include "core/setting.h"
#include "core/sound_manager.h"
#include "enemies/asset_bundle_enemy.h"
#include "enemies/enemy.h"
#include "items/catalogue.h"
#include "items/actions.h"
#include "items/player_record_access.h"
#include "online/inventory_network.h"
#include "online/network_objects.h"
#include "online/online_manager.h"
#include "online/room_enemy_network.h"
#include "online/shelter_network.h"
#include "online/world_item_network.h"
#include "online/world_network.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/input/bindings.h"
#include "platform/input/input.h"
#include "platform/navigation/collider_source.h"
#include "platform/net/net.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/template/template.h"
#include "platform/ui/ui_system.h"
#include "player/player.h"
#include "combat/find_enemy.h"
#include "player/player_character.h"
#include "shelter/shelter.h"
#include "ui/controls/controls.h"
#include "ui/ads/local_ads.h"
#include "ui/ads/watch_tv.h"
#include "ui/hud/game_ui.h"
#include "ui/hud/key_rebinding.h"
#include "ui/intro/store.h"
#include "ui/hud/loading_view.h"
#include "tutorial/tutorial_types.h"

namespace hd::app {
namespace {

// The first level of a new game.
// The floor the training ground is laid out on unless --level names another.
constexpr const char* kTrainingFloor = "Shelter1";
// This is the only entry of game.Scenes, unless training replaces the list with its own floor.
constexpr const char* kStartScene = "OpenWorld";

// The flag lasts as long as the process, so a second SetUpGame leaves the shared default registry
// and the player's animation events as the first call filled them.
void RegisterTypesOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterPhysicsTypes(Registry::Default());
    RegisterCombatTypes(Registry::Default());
    shelter::RegisterShelterTypes(Registry::Default());
    RegisterEnemyTypes(Registry::Default());
    RegisterTutorialTypes(Registry::Default());
    WatchTV::Register(Registry::Default());
    Player::RegisterAnimationEvents();
}

// What the catalogues could not read at start-up; the game refuses to start on it.
std::string catalogueErrors;

// Handed to the core as game.createCatalogues. Each catalogue is a component on an object kept
// across level loads, so the pointers put in Core do not end with a level. A failed Load still
// sets the pointer and adds to catalogueErrors; SetUpGame turns that text into its Error.
void CreateCatalogues(Engine& engine) {
    GameObject& object = engine.CreateObject("InventoryScript");
    engine.DontDestroyOnLoad(object);
    auto& catalogue = object.AddComponent<InventoryScript>();
    if (auto loaded = catalogue.Load(); !loaded) catalogueErrors += "\nThe item catalogue cannot be read:\n" + loaded.error();
    Core::inventory = &catalogue;
    // The room-object catalogue is part of the shelter content, read once for the whole run.
    if (auto shelterContent = shelter::DefaultShelterContent()) Core::assetObjectsRoom = &(*shelterContent)->catalogue;

    // The enemies are loaded even when the items failed, so one start reports both. Each message
    // is appended with its own leading line break.
    GameObject& enemiesObject = engine.CreateObject("AssetBundleEnemy");
    engine.DontDestroyOnLoad(enemiesObject);
    auto& enemies = enemiesObject.AddComponent<AssetBundleEnemy>();
    if (auto loaded = enemies.Load(); !loaded) catalogueErrors += "\nThe enemy catalogue cannot be read:\n" + loaded.error();
    Core::enemies = &enemies;
}

// Stops at the first of the shelter and world registrations that fails and passes its text up. The
// scene functions given to Register build their objects when the scene is loaded, not here.
Result<void> RegisterLevels(Engine& engine) {
    if (auto shelters = RegisterShelterLevels(engine); !shelters) return Error{shelters.error()};
    if (auto world = RegisterWorldLevel(engine); !world) return Error{world.error()};
    // Both scene names build the same GameUI object, so the HUD's code does not depend on which of
    // the two was loaded.
    for (const char* hud : {"UIGamePC", "UIGameMobile"})
        engine.scenes().Register(hud, [](Engine& e) { e.CreateObject("GameUI").AddComponent<GameUI>(); });
    // The ambience and the render settings live outside the scene, so the Store puts both back to
    // a neutral state instead of keeping what the last level set. Either reset is skipped when its
    // system is absent.
    engine.scenes().Register("Store", [](Engine& e) {
        if (Core::sound) Core::sound->SetAmbient(AmbientKind::none);
        if (Renderer* renderer = e.FindSystem<Renderer>()) renderer->settings = RenderSettings{};
        e.CreateObject("Store").AddComponent<Store>();
    });
    RegisterTutorialLevel(engine);
    RegisterGalleryLevel(engine);
    return Ok();
}

/// The online service, the game's network objects and the room as the shelter floors see it.
void SetUpNetwork(Engine& engine, const GameOptions& options, hd::GameOptions& game) {
    auto& network = engine.AddSystem<net::NetworkService>(engine);
    // The three room networks are function statics because the setters receive bare pointers: the
    // objects have to outlive this call. A later call replaces each object and then sets its
    // pointer again.
    static std::unique_ptr<RoomShelterNetwork> shelterNetwork;
    shelterNetwork = std::make_unique<RoomShelterNetwork>(network);
    SetShelterNetwork(shelterNetwork.get());
    static std::unique_ptr<RoomWorldNetwork> worldNetwork;
    worldNetwork = std::make_unique<RoomWorldNetwork>(network);
    SetWorldNetwork(worldNetwork.get());
    static std::unique_ptr<RoomEnemyNetwork> enemyNetwork;
    enemyNetwork = std::make_unique<RoomEnemyNetwork>(engine, network);
    EnemyNetwork::SetCurrent(enemyNetwork.get());
    NetworkObjectMakers makers;
    makers.enemy = MakeRoomEnemy;
    // A null from MakeShelterPiece is passed on as it is, so the components are added only to a
    // piece that was really made.
    makers.loot = [](Engine& e, std::string_view name, const net::SpawnInfo& spawn) {
        GameObject* piece = MakeShelterPiece(e, name, spawn.position, spawn.rotation);
        if (piece) {
            piece->AddComponent<net::NetworkView>();  // before the receivers, which register on it
            piece->AddComponent<InventoryNetwork>();
        }
        return piece;
    };
    makers.item = MakeNetworkWorldItem;
    InstallNetworkObjects(engine, network, std::move(makers));
    // A level the master loads for the room becomes this peer's current level too.
    network.SetLevelLoader([&engine](const std::string& level) {
        // Going from A to B leaves LastScene as A and Scene as B. A repeated load of B changes
        // neither; without that test LastScene would become B too and the way back would be lost.
        // "LoadingScene" is a passage between levels and is not recorded. The load itself happens
        // in each of these cases.
        GameManager* gm = Core::gameManager.get();
        if (gm && level != "LoadingScene" && level != gm->Scene) {
            gm->LastScene = gm->Scene;
            gm->Scene = level;
        }
        engine.scenes().LoadScene(level);
    });
    // An empty host means that this run has no server.
    const bool goOnline = !options.serverHost.empty();
    GameUI::showOnline = [](Engine& e) { OnlineLobby::Open(e); };
    // The callback holds its own copy of options, so it does not depend on how long the caller's
    // last. The network service is held by reference and must outlive the callback.
    game.makeOnline = [&network, options, goOnline](GameObject& object) -> OnlineService& {
        auto& manager = object.AddComponent<OnlineManager>(network);
        manager.hasServer = goOnline;
        manager.settings.host = options.serverHost;
        manager.settings.port = options.serverPort;
        manager.settings.nickname = options.nickname;
        // A room flag counts only together with a host. A host without a room flag fills the
        // settings but leaves the offline mode untouched and adds no OnlineStart.
        if (goOnline && (!options.createRoom.empty() || !options.joinRoom.empty())) {
            // The first level waits for the room instead of starting alone.
            manager.SetOfflineMode(false);
            object.AddComponent<OnlineStart>(manager, options);
        }
        return manager;
    };
}

/// The local player: through the network in a room, so every peer gets a copy.
LocalPlayer* MakeLocalPlayer(Engine& engine, Vec3 position, bool online) {
    // The online path can fail in three places: no network service, no object from Instantiate, or
    // an object without a Player. All three are logged with the same text and give null, so the
    // caller has to be ready for a missing player.
    if (online) {
        auto* network = engine.FindSystem<net::NetworkService>();
        GameObject* object = network ? network->Instantiate("Player", position, Quat(1, 0, 0, 0)) : nullptr;
        Player* player = object ? object->GetComponent<Player>() : nullptr;
        if (!player) log::Error("The player character cannot be made in the room");
        return player;
    }
    auto player = CreatePlayerCharacter(engine, position);
    if (!player) {
        log::Error("The player character cannot be made: {}", player.error());
        return nullptr;
    }
    return *player;
}

}  // namespace

// A failed step returns at once and leaves on the engine whatever was added before it; nothing is
// rolled back here.
Result<Renderer*> SetUpGame(Engine& engine, const GameOptions& options) {
    RegisterTypesOnce();
    // A headless run has no sound output: its clips keep their lengths but not their samples
    // (about 9 MB of music, effects and ambience).
    if (options.headless) synth::SetSamplesMade(false);
    SetUpCombatLayers(engine.AddSystem<PhysicsWorld>(engine));
    UseCollidersForNavigation(engine);

    // Bindings first: the renderer's window feeds the input system.
    auto defaults = DefaultBindingsFile();
    if (!defaults) return Error{defaults.error()};
    // The path is stored before the load, so that KeyRebinding and LoadBindings name the same user
    // file for this profile.
    KeyRebinding::userFile = UserBindingsFile(options.profile);
    auto bindings = LoadBindings(*defaults, KeyRebinding::userFile);
    if (!bindings) return Error{bindings.error()};
    Input& input = engine.AddSystem<Input>(std::move(*bindings));

    RendererOptions view;
    view.headless = options.headless;
    view.width = options.width;
    view.height = options.height;
    view.fullscreen = options.fullscreen;
    auto renderer = Renderer::Create(engine, view);
    if (!renderer) return Error{renderer.error()};
    JoystickManager::UsePlatformInput(&input);
    ui::UiSystem& ui = ui::UiSystem::Of(engine);
    Ads::SetProvider(std::make_unique<LocalAdsProvider>(engine));
    ui.ui().translate = [](const std::string& key, const std::vector<std::string>& values) {
        return LocalizationManager::Localize(key, values);
    };
    // The settings' quality and UI scale reach the renderer and the toolkit whenever they change.
    SetDisplayListener([renderer = *renderer, &ui, forced = options.uiScale](int quality, float scale) {
        renderer->SetQualityLevel(quality);
        // A positive forced scale wins each time the listener runs, not only at the start: with
        // 1.5 forced, a setting of 1.0 still gives 1.5. Zero or less leaves the choice to the
        // setting.
        ui.SetUiScale(forced > 0 ? forced : scale);
    });
    // The touch controls take the screen size from the renderer, so they cannot be made before it.
    GameObject& controls = options.touch ? CreateTouchControls(engine, (*renderer)->screenSize(), !options.headless)
                                         : CreateDesktopControls(engine);
    engine.DontDestroyOnLoad(controls);
    if (auto* touch = controls.GetComponent<TouchControls>())
        touch->labelText = [](const std::string& key) { return LocalizationManager::Localize(key); };

    // Content the game could not load would fail later, in the middle of play.
    if (auto levels = RegisterLevels(engine); !levels) return Error{"its content cannot be loaded:\n" + levels.error()};
    // This has to follow RegisterLevels, or even a valid name would be unknown. An empty level
    // asks for nothing and passes.
    if (!options.level.empty() && !engine.scenes().IsRegistered(options.level))
        return Error{"there is no level \"" + options.level + "\" (see --help)"};
    hd::GameOptions game;
    // A gallery folder decides the start level even when a level is named too. Training, further
    // down, overrides both.
    game.startLevel = options.gallery.empty() ? options.level : std::string(kGalleryLevel);
    game.autosaveSeconds = options.autosaveSeconds;
    // An empty URL keeps the address that game.clock already holds.
    if (!options.clockUrl.empty()) game.clock.url = options.clockUrl;
    game.makeServices = MakeServices(options);
    game.Scenes = {kStartScene};
    if (options.training) {
        // The training ground is on a shelter floor whatever a new game starts in; a new life
        // after giving up comes back to it.
        const std::string floor = options.level.empty() ? std::string(kTrainingFloor) : options.level;
        game.startLevel = floor;
        game.Scenes = {floor};
    }
    // The fighting bots aim as on a phone: at the nearest target, not at the mouse pointer.
    game.gameSetting.plarform =
        options.touch || options.bot == "clear" || options.bot == "coop" ? Plarform::Mobile : Plarform::PC;
    game.createCatalogues = CreateCatalogues;
    game.completePlayerRecord = CompletePlayerRecord;
    // The string belongs to the whole file, so messages from an earlier SetUpGame would otherwise
    // make this one fail. It must be emptied before InstallGame, because the text is tested right
    // after it.
    catalogueErrors.clear();
    // SetUpNetwork fills game.makeOnline, so it has to run before game is handed to InstallGame.
    SetUpNetwork(engine, options, game);
    core::InstallGame(engine, game);
    // The prefix ends without a line break because each message in catalogueErrors begins with
    // one.
    if (!catalogueErrors.empty()) return Error{"its content cannot be loaded:" + catalogueErrors};
    // The game manager has applied the stored settings by now; flags of this run go over them.
    if (!options.language.empty()) {
        const auto& names = LocalizationManager::Languages();
        // The name has to match an entry exactly, letter case included. A wrong name ends the
        // start with an error instead of a run in some other language.
        if (std::find(names.begin(), names.end(), options.language) == names.end())
            return Error{"there is no language \"" + options.language + "\" in the localisation table"};
        LocalizationManager::SetLanguage(options.language);
    }
    // MakeLocalPlayer serves both kinds of play; its online argument picks between the room's
    // network and a plain local character.
    if (GameManager* gm = Core::gameManager.get()) gm->playerFactory = MakeLocalPlayer;
    GameObject& loadingView = engine.CreateObject("LoadingView");
    engine.DontDestroyOnLoad(loadingView);
    loadingView.AddComponent<LoadingView>();
    // The spawner holds the engine by reference, so it must not be called once that engine is
    // gone.
    SetWorldItemSpawner([&engine](const FastItem& item, Vec3 position, Quat rotation) {
        SpawnWorldItem(engine, item, position, rotation);
    });
    // The walk bot measures reach, not fights.
    SetShelterEnemies(options.bot != "walk");
    if (!options.openScreen.empty()) {
        const auto& names = ScreenNames();
        // "all" is accepted beside the names from ScreenNames. The value "list" is answered in
        // main, which exits before the game is set up.
        if (options.openScreen != "all" && std::find(names.begin(), names.end(), options.openScreen) == names.end())
            return Error{"there is no screen \"" + options.openScreen + "\" (--open-screen list names them)"};
        GameObject& opener = engine.CreateObject("ScreenOpener");
        engine.DontDestroyOnLoad(opener);
        auto& screens = opener.AddComponent<ScreenOpener>();
        screens.screen = options.openScreen;
        screens.screenshot = options.screenshot;
        screens.layout = options.uiDumpLayout;
    }
    if (options.training) AddTrainingGround(engine);
    if (!options.gallery.empty()) {
        std::error_code ec;
        // A folder that already exists is no error, so a second gallery run can use the same one.
        // With the error code passed in, a failure to create the folder comes back as text rather
        // than as an exception.
        std::filesystem::create_directories(options.gallery, ec);
        if (ec) return Error{"cannot create the gallery folder " + options.gallery.string() + ": " + ec.message()};
        GameObject& director = engine.CreateObject("GalleryDirector");
        engine.DontDestroyOnLoad(director);
        auto& gallery = director.AddComponent<GalleryDirector>();
        gallery.renderer = *renderer;
        gallery.folder = options.gallery;
    }
    // Both names run the same bot. The second only switches its key presses to gamepad buttons.
    const bool menusBot = options.bot == "menus" || options.bot == "menus-pad";
    if (!options.bot.empty() && !menusBot) {
        // Bots answer the HUD's start panels as a player would; a panel left up holds the
        // controls. The menus bot answers them itself.
        GameObject& answer = engine.CreateObject("StartPanelAnswer");
        engine.DontDestroyOnLoad(answer);
        answer.AddComponent<StartPanelAnswer>();
    }
    // At most one bot is made in a run. Its object is kept across level loads, since otherwise the
    // first change of level would end the bot's work.
    if (options.bot == "fight") {
        GameObject& bot = engine.CreateObject("FightBot");
        engine.DontDestroyOnLoad(bot);
        bot.AddComponent<FightBot>().stopAtBar = !options.screenshot.empty();
    } else if (options.bot == "walk") {
        GameObject& bot = engine.CreateObject("WalkBot");
        engine.DontDestroyOnLoad(bot);
        bot.AddComponent<WalkBot>();
    } else if (options.bot == "clear") {
        GameObject& bot = engine.CreateObject("ClearBot");
        engine.DontDestroyOnLoad(bot);
        auto& clear = bot.AddComponent<ClearBot>();
        clear.screenshot = options.screenshot;
        clear.renderer = *renderer;
    } else if (options.bot == "coop") {
        GameObject& bot = engine.CreateObject("CoopBot");
        engine.DontDestroyOnLoad(bot);
        auto& coop = bot.AddComponent<CoopBot>();
        coop.role = options.coopRole;
        coop.screenshot = options.screenshot;
        coop.renderer = *renderer;
    } else if (options.bot == "roam") {
        GameObject& bot = engine.CreateObject("RoamBot");
        engine.DontDestroyOnLoad(bot);
        bot.AddComponent<RoamBot>();
    } else if (menusBot) {
        GameObject& bot = engine.CreateObject("MenusBot");
        engine.DontDestroyOnLoad(bot);
        bot.AddComponent<MenusBot>().pad = options.bot == "menus-pad";
    } else if (options.bot == "map" || options.bot == "view") {
        GameObject& bot = engine.CreateObject("MapBot");
        engine.DontDestroyOnLoad(bot);
        // "map" and "view" share this bot, and openMap is the one difference set here.
        bot.AddComponent<MapBot>().openMap = options.bot == "map";
    }
    return *renderer;
}

}  // namespace hd::app
