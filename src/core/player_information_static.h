#pragma once
// The live player record (`Core::pis`): health, hunger and thirst, money, experience and
// levels, the saved world position, and the loading and saving of the game. Money,
// food, water, maximum health and experience are protected numbers (masked in memory).
#include "core/fast_item.h"
#include "core/saved_game.h"
#include "persistence/json_controller.h"
#include "persistence/safe_number.h"
#include "platform/core/engine.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace hd {

class SevedObjectInventory;

/// The player's item lists until the inventory component takes them over.
struct PlayerItems {
    static constexpr int equipmentLength = 8;  ///< two weapons, five clothes, one quick slot
    std::vector<FastItem> items;
    std::vector<FastItem> blueprints;
    std::vector<FastItem> equipment = std::vector<FastItem>(equipmentLength, FastItem::none);

    /// Empties the lists and the equipment.
    void Reset();
};

class PlayerInformationStatic : public Component {
public:
    static constexpr const char* key = "GameState";
    static constexpr int abilityCount = 12;
    /// The state loaded at start-up and updated on every save; null until the first load.
    static inline std::unique_ptr<GameState> gameState;

    bool isGod = false;
    std::string nickName;
    float health = 100;
    SafeFloat maxHealth = 100.f;
    SafeFloat food = 100.f;
    SafeFloat water = 100.f;
    SafeInt coins = 0;
    int defibrillator = 0;
    float food_factor = 0.1f;
    float water_factor = 0.1f;
    int countKills = 0;
    float timeAlive = 0;
    int countItems = 0;
    int countScore = 0;
    bool tutorialCompleted = false;
    SafeInt level = 1;
    SafeInt score = 0;
    SafeInt ability = 0;
    std::string boostTime;
    int s1 = 200;
    float d = 10;
    int scoreNextLevel = 200;
    std::string currentScene = "OpenWorld";
    float energy = 100;
    BrimVector playerPositionOnWorld;
    std::vector<int> MapFog;
    int indexMap = -1;
    /// Levels of the twelve abilities, in their fixed order.
    std::array<int, abilityCount> abilityLevels{};

    PlayerItems inventory;
    /// The mail box: a saved container on the same object, restored after each load.
    SevedObjectInventory* mail = nullptr;

    /// Creates the record's object (kept across levels) with its mail box.
    static PlayerInformationStatic& Create(Engine& engine);

    void NewGame();
    /// A fresh life: full health, food and water, counters cleared, inventory emptied; saves.
    void Reset();
    void PlusScore(int amount);
    void LevelUp();
    int GetScoreNextLevel() const;
    /// 1 while the double-experience period runs (boostTime later than the network time).
    int GetBoost() const;
    DateTime GetBoostTime() const;
    void SetBoostTime(DateTime date);
    /// Eating or healing: adds and clamps, then the character shows the new health.
    void AddReading(float addHealth, float addFood, float addWater);
    void SetHealth(int delta);
    void SetFood(float delta);
    void SetWater(float delta);
    void SetAbilities(const std::vector<int>& levels);
    /// The local player cannot be hurt for `seconds`.
    void Unbreakable(float seconds);

    /// The saved game's front end: preference `key`, the configured save password.
    static JsonCore::JsonController GetJsonController();
    static void LoadLocal() { LoadFile(); }
    /// Reads the device copy (a new game when nothing readable is stored) and restores it.
    static void LoadFile();
    /// Snapshots containers, monuments and the record, and stores the device copy.
    static void SaveLocal();

    void Start() override;
    void Update() override;

private:
    void Clamp();
};

}  // namespace hd
