#pragma once
// The live player record (`Core::pis`): health, hunger and thirst, money, experience and
// levels, the saved world position, and the loading and saving of the game. Money,
// food, water, maximum health and experience are protected numbers (masked in memory).
#include "core/fast_item.h"
#include "core/saved_game.h"
#include "persistence/json_controller.h"
#include "persistence/safe_number.h"
#include "platform/core/engine.h"
#include "progression/abilities.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hd {

class SevedObjectInventory;

/// The player's item lists as the record saves, restores and resets them. The inventory
/// component takes this role once it exists; until then the record keeps plain lists.
class PlayerItems {
public:
    static constexpr int equipmentLength = 8;  ///< two weapons, five clothes, one quick slot
    virtual ~PlayerItems() = default;
    virtual std::vector<FastItem>& Items() = 0;
    virtual std::vector<FastItem>& Blueprints() = 0;
    virtual std::vector<FastItem>& Equipment() = 0;
    /// A new life: the lists are emptied and every equipment position cleared.
    virtual void ResetItems() = 0;
    /// The lists were just read from a saved game.
    virtual void Restored() {}
};

/// Plain lists, used while no inventory component has taken over.
class StoredPlayerItems final : public PlayerItems {
public:
    std::vector<FastItem>& Items() override { return items_; }
    std::vector<FastItem>& Blueprints() override { return blueprints_; }
    std::vector<FastItem>& Equipment() override { return equipment_; }
    void ResetItems() override;

private:
    std::vector<FastItem> items_;
    std::vector<FastItem> blueprints_;
    std::vector<FastItem> equipment_ = std::vector<FastItem>(equipmentLength, FastItem::none);
};

class PlayerInformationStatic : public Component, public HealthTarget {
public:
    static constexpr const char* key = "GameState";
    static constexpr int abilityCount = 12;
    /// The state loaded at start-up and updated on every save; null until the first load.
    static inline std::unique_ptr<GameState> gameState;
    /// Why the last save failed; empty once a save succeeds again.
    static inline std::optional<std::string> lastSaveError;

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
    /// The twelve ability objects, in their fixed order.
    Abilities abilities;

    /// The player's items: the inventory component once it is attached, else plain lists.
    PlayerItems* inventory = &storedItems_;
    /// Hands the lists to `items` (the inventory component) from now on; null returns to plain lists.
    void SetInventory(PlayerItems* items);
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
    /// Run by SaveLocal before the state is written: the open world stores its monuments here.
    static inline std::function<void()> saveHooks;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void ApplyMaxHealth(float value, bool healFully) override;

private:
    void Clamp();
    StoredPlayerItems storedItems_;
};

}  // namespace hd
