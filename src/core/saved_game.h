#pragma once
// The saved-game records. Every field is stored, in the order declared, as a JSON key of
// the same name; this order is the saved file's format. Date-times are stored as text in
// the one invariant form of persistence/date_text.h, never in the device's culture.
#include "core/fast_item.h"
#include "core/time_manager.h"
#include "persistence/brim_vector.h"
#include "persistence/record.h"

#include <optional>
#include <string>
#include <vector>

namespace hd {

class PlayerInformationStatic;
class SevedObjectInventory;

struct PlayerStatic {
    std::string nickName = DefaultNickName();
    float health = 100;
    float food = 100;
    float water = 100;
    int coins = 0;
    int defibrillator = 0;
    bool tutorialCompleted = false;
    int countKills = 0;
    float timeAlive = 0;
    int countItems = 0;
    int countScore = 0;
    int level = 1;
    int score = 0;
    int ability = 0;
    std::string boostTime = MinDateText();
    std::vector<int> abilities;
    std::vector<FastItem> equipItem;
    std::vector<FastItem> items;
    std::vector<FastItem> blueprints;
    std::string currentScene = "OpenWorld";
    float energy = 100;
    std::string scene = "Store";
    BrimVector playerPositionOnWorld;
    std::vector<int> MapFog;
    int indexMap = 0;

    /// A snapshot of the live record.
    static PlayerStatic From(const PlayerInformationStatic& record);
    /// Restores the live record and moves the game to the saved level (or the intro).
    void Load(PlayerInformationStatic& record) const;

    /// "Player" followed by a random whole number 0..998.
    static std::string DefaultNickName();
    static std::string MinDateText();

    HD_RECORD(PlayerStatic, nickName, health, food, water, coins, defibrillator, tutorialCompleted, countKills,
              timeAlive, countItems, countScore, level, score, ability, boostTime, abilities, equipItem, items,
              blueprints, currentScene, energy, scene, playerPositionOnWorld, MapFog, indexMap)
};


/// Saved contents of a persistent container.
struct ObjectsStatic {
    std::string id;
    std::string timeLast;  ///< refill date, short date text
    std::vector<FastItem> items;

    static ObjectsStatic From(const SevedObjectInventory& container);
    void Load(SevedObjectInventory& container) const;

    HD_RECORD(ObjectsStatic, id, timeLast, items)
};

/// Saved state of an open-world monument.
struct MonumentsStatic {
    std::string id;
    std::string timeLast;  ///< next refill date, short date text
    int countEmeny = 0;    ///< its enemies still alive

    HD_RECORD(MonumentsStatic, id, timeLast, countEmeny)
};

struct GameState {
    std::string date;
    PlayerStatic playerStatic;
    std::vector<ObjectsStatic> objectsStatics;
    std::vector<MonumentsStatic> monumentsStatics;

    /// Dated with the network time; a fresh player (`newgame`) or a snapshot of the live one.
    static GameState Create(bool newgame);

    /// Restores the live record from `playerStatic`.
    void Load() const;
    /// Dates the state with the network time in UTC and snapshots the live record.
    void Update();
    /// Dates the state with the network time.
    void UpdateTime();

    /// Replaces the record with the same id (ordinal comparison), or appends.
    void AddObjectStatic(ObjectsStatic record);
    void AddMonumentStatic(MonumentsStatic record);
    /// The stored contents of this container's id load into it; none stored: unchanged.
    void GetSevedObjectInventory(SevedObjectInventory& container) const;
    /// The stored record of a monument, if any.
    const MonumentsStatic* GetSavedMonumentObjet(const std::string& id) const;
    /// Items stored under `id` and their refill date; a new empty list when none.
    std::vector<FastItem> getItemsObject(const std::string& id, DateTime& date) const;

    /// True when the first date-time text is later than the second. Text that does not
    /// parse counts as the smallest date-time.
    static bool CompareData(const std::string& first, const std::string& second);

    HD_RECORD(GameState, date, playerStatic, objectsStatics, monumentsStatics)
};

}  // namespace hd
