/*
 * Prepares an engine for a run. Statics survive from one run to the next in the same process, so
 * they are wiped before anything is registered, and the loading scene is requested last because
 * its name must be known by then.
 */
#include "core/install_game.h"

#include "core/core.h"
#include "core/core_templates.h"
#include "core/event_manager.h"
#include "core/game_manager.h"
#include "core/level_contracts.h"
#include "core/localization.h"
#include "core/player_information_static.h"
#include "core/seved_object_inventory.h"
#include "platform/template/template.h"

namespace hd::core {

namespace {

// Levels whose subsystems are not built yet: each only says it was entered.
void RegisterPlaceholderLevels(SceneManager& scenes) {
    for (const char* name : {"Store", "OpenWorld", "UIGamePC", "UIGameMobile"}) {
        // A level registered before this call keeps its own builder; the placeholder only fills a
        // gap.
        if (scenes.IsRegistered(name)) continue;
        scenes.Register(name, [level = std::string(name)](Engine&) { log::Info("Level {}", level); });
    }
}

void ClearRunState() {
    Core::Clear();
    EventManager::Clear();
    LocalizationManager::Clear();
    TimeManager::Reset();
    PlayerInformationStatic::gameState.reset();
    PlayerInformationStatic::lastSaveError.reset();
    SevedObjectInventory::sevedObjects.clear();
    GameManager::sceneObject = false;
    GameHud::endTutorial = false;
}

}  // namespace

void InstallGame(Engine& engine, const GameOptions& options) {
    ClearRunState();
    RegisterCoreTemplates(Registry::Default());
    RegisterPlaceholderLevels(engine.scenes());
    // The options are captured by copy, as the stored callback may run after the caller's
    // reference has ended.
    engine.scenes().Register("LoadingScene", [options](Engine& e) {
        e.CreateObject("Loading").AddComponent<Loading>(options);
    });
    engine.scenes().LoadScene("LoadingScene");
}

}  // namespace hd::core
