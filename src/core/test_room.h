#pragma once
// `TestRoom`: on a level started directly for testing. Without the game's loading level no
// game manager exists: the level makes its own (marked as the level's, so the saved game does
// not move the player elsewhere, and kept across level changes) and may make the player
// unhurtable.
#include "core/game_options.h"
#include "platform/core/engine.h"

namespace hd {

class GameManager;

/// The game manager a level started on its own brings, made from `options` when none is
/// registered yet; the registered one otherwise.
GameManager& EnsureLevelGameManager(Engine& engine, const GameOptions& options);

class TestRoom : public Component {
public:
    /// What the level's own game manager is made from.
    GameOptions gameManager;
    /// The player record's `isGod` while this level plays.
    bool godMode = false;

    void Awake() override;
    void Start() override;
};

}  // namespace hd
