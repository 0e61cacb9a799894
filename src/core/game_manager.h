#pragma once
// The game manager: created once in "LoadingScene", it creates the long-lived services,
// sets language, settings, frame rate and network time, and runs every level change
// through "LoadingScene", saving the game on the way.
#include "core/game_options.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hd {

class LocalPlayer;

class GameManager : public Component {
public:
    explicit GameManager(GameOptions options) : options_(std::move(options)) {}

    VellGameSetting gameSetting;
    /// Outline of the aimed enemy and of a searchable body.
    Color red{0.9f, 0.15f, 0.1f, 1};
    Color blue{0.2f, 0.5f, 1, 1};
    std::string Scene;
    std::string LastScene;
    /// Element 0 is the start scene.
    std::vector<std::string> Scenes;
    std::string WaitScene;
    /// Set by the tutorial and the developer test room: quitting no longer saves, and
    /// loading a saved game does not jump to its scene. Stays set for the run.
    static inline bool sceneObject = false;

    /// Creates the local player (the player subsystem provides the factory).
    std::function<LocalPlayer*(Engine&, Vec3 position, bool online)> playerFactory;

    /// Asks for a level change; in a room the master moves everyone once all have asked.
    void LoadScene(const std::string& name);
    void LoadStartScene() { LoadScene(Scenes.at(0)); }
    /// Saves and moves to `name` through "LoadingScene" now.
    void MoveToScene(const std::string& name);
    void MoveToStart() { MoveToScene(Scenes.at(0)); }
    /// The intro is over: marks the tutorial done and starts a fresh game in the start scene.
    void MoveToTutorial();
    /// The record steps of a new game past the intro: the intro marked done, a fresh life
    /// (with the starting outfit) and fresh game values. Saves.
    void BeginNewGame();
    /// Loads the HUD level if absent, then creates the local player at `position`.
    LocalPlayer* SpawnPlayer(Vec3 position, Quat rotation);
    void SetLocalization(const std::string& name);
    /// On the master peer of a room: creates the room's "OnlineGameController" at the origin.
    void SpawnOnlineGameConntroller();

    /// The level load asked by the flow, while it is running (null when none).
    const std::shared_ptr<AsyncOperation>& pendingLoad() const { return pendingLoad_; }
    /// Called by "LoadingScene" to load `Scene`.
    void LoadCurrentScene();
    const GameOptions& options() const { return options_; }

    /// The template of `name`; a missing name logs "ERROR! Item with name {0} no found".
    template <typename T>
    static const T* GetTemplate(const std::map<std::string, T>& table, const std::string& name) {
        auto it = table.find(name);
        if (it != table.end()) return &it->second;
        log::Error("ERROR! Item with name {} no found", name);
        return nullptr;
    }

    /// A save and nothing else (focus loss, a terminal's suspend key, the autosave): skipped
    /// while a level is being generated (its monuments and containers are not all set up)
    /// and where `sceneObject` says the level is not saved. Returns true when it saved.
    bool SaveProgress();

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

private:
    void SaveOnLeaving();
    bool MaySaveProgress() const;
    void LoadLevel(const std::string& name);

    GameOptions options_;
    std::shared_ptr<AsyncOperation> pendingLoad_;
    double playedSinceSave_ = 0;  ///< seconds of play since the last autosave
};

/// The component of "LoadingScene": creates the game manager once, then loads the level
/// the flow asks for.
class Loading : public Component {
public:
    explicit Loading(GameOptions options) : options_(std::move(options)) {}
    void Awake() override;
    void Start() override;

private:
    Routine LoadLevel();
    GameOptions options_;
};

}  // namespace hd
