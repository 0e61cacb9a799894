/*
 * Gives a level started on its own a game manager in Awake, then lets Start write the level's god
 * mode into the player record.
 */
#include "core/test_room.h"

#include "core/core.h"
#include "core/game_manager.h"
#include "core/player_information_static.h"

namespace hd {

GameManager& EnsureLevelGameManager(Engine& engine, const GameOptions& options) {
    if (GameManager* existing = Core::gameManager.get()) return *existing;
    GameObject& object = engine.CreateObject("GameManager");
    engine.DontDestroyOnLoad(object);
    GameManager& manager = object.AddComponent<GameManager>(options);
    GameManager::sceneObject = true;
    return manager;
}

void TestRoom::Awake() { EnsureLevelGameManager(engine(), gameManager); }

void TestRoom::Start() {
    // Written even when godMode is false, which clears a flag set earlier.
    if (PlayerInformationStatic* pis = Core::pis.get()) pis->isGod = godMode;
}

}  // namespace hd
