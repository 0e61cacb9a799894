/*
 * Converts between the live player record and the plain structs of a saved game, and keeps the
 * saved containers and monuments by id. On a save, GameState::Update replaces the player part with
 * a fresh PlayerStatic::From snapshot, while AddObjectStatic and AddMonumentStatic merge single
 * records into their lists. On a load, GameState::Load passes to PlayerStatic::Load, which fills
 * the live record and may also switch the level. Containers are not filled by that call: each one
 * fetches its own contents by id through GetSevedObjectInventory. Date text that does not parse
 * reads as the smallest date-time throughout.
 */
#include "core/saved_game.h"

#include "core/core.h"
#include "core/fresh_random.h"
#include "core/game_manager.h"
#include "core/player_information_static.h"
#include "core/seved_object_inventory.h"

#include <algorithm>

namespace hd {

std::string PlayerStatic::DefaultNickName() { return "Player" + std::to_string(FreshRandom(0, 999)); }

std::string PlayerStatic::MinDateText() { return FormatDateTime(MinDateTime()); }

PlayerStatic PlayerStatic::From(const PlayerInformationStatic& r) {
    PlayerStatic s;
    s.nickName = r.nickName;
    s.health = r.health;
    s.food = r.food.Value();
    s.water = r.water.Value();
    s.coins = r.coins.Value();
    s.defibrillator = r.defibrillator;
    s.tutorialCompleted = r.tutorialCompleted;
    s.countKills = r.countKills;
    s.timeAlive = r.timeAlive;
    s.countItems = r.countItems;
    s.countScore = r.countScore;
    s.level = r.level.Value();
    s.score = r.score.Value();
    s.ability = r.ability.Value();
    s.boostTime = r.boostTime;
    s.abilities = r.abilities.Levels();
    s.equipItem = r.inventory->Equipment();
    s.items = r.inventory->Items();
    s.blueprints = r.inventory->Blueprints();
    const GameManager* manager = Core::gameManager.get();
    // Without a manager, or before it has a scene name, the snapshot names "Store", the same value
    // a new PlayerStatic starts with.
    s.scene = manager && !manager->Scene.empty() ? manager->Scene : "Store";
    s.energy = r.energy;
    s.currentScene = r.currentScene;
    s.playerPositionOnWorld = r.playerPositionOnWorld;
    if (!r.MapFog.empty()) s.MapFog = r.MapFog;
    s.indexMap = r.indexMap;
    return s;
}

// The order matters here: the item list goes in before the equipment that is looked up in it, the
// level before the score threshold worked out from it, and Restored() runs once all three lists
// are complete. The level change comes last, when the record is already filled.
void PlayerStatic::Load(PlayerInformationStatic& r) const {
    r.nickName = nickName;
    r.health = health;
    r.food = food;
    r.water = water;
    PlayerItems& inventory = *r.inventory;
    inventory.Items() = items;
    inventory.Blueprints() = blueprints;
    // A slot is equipped only with an entry of the stored list equal to the saved one.
    auto& equipment = inventory.Equipment();
    equipment.assign(PlayerItems::equipmentLength, FastItem::none);
    for (size_t i = 0; i < equipItem.size() && i < equipment.size(); ++i) {
        // An equipped item missing from the item list leaves its slot at FastItem::none, so
        // equipment cannot bring in an item the player does not hold. Saved slots past
        // equipmentLength are ignored, and a shorter saved list leaves the remaining slots empty.
        auto it = std::find(inventory.Items().begin(), inventory.Items().end(), equipItem[i]);
        if (it != inventory.Items().end()) equipment[i] = *it;
    }
    r.coins = coins;
    r.defibrillator = defibrillator;
    r.tutorialCompleted = tutorialCompleted;
    r.countKills = countKills;
    r.timeAlive = timeAlive;
    r.countItems = countItems;
    r.countScore = countScore;
    r.level = level;
    r.score = score;
    r.ability = ability;
    r.boostTime = boostTime;
    r.scoreNextLevel = r.GetScoreNextLevel();
    r.SetAbilities(abilities);
    inventory.Restored();
    if (r.nickName.empty()) r.nickName = DefaultNickName();

    GameManager* manager = Core::gameManager.get();
    const std::string startLevel = manager ? manager->options().startLevel : "";
    // Energy, scene, world position and map state return only for a player who finished the
    // tutorial; otherwise the live record keeps what it had. With a finished tutorial the level is
    // loaded only while GameManager::sceneObject is unset, and a configured startLevel wins over
    // the saved scene.
    if (tutorialCompleted) {
        r.energy = energy;
        r.currentScene = currentScene;
        r.playerPositionOnWorld = playerPositionOnWorld;
        r.MapFog = MapFog;
        r.indexMap = indexMap;
        if (manager && !GameManager::sceneObject) manager->LoadScene(startLevel.empty() ? scene : startLevel);
    } else if (manager && startLevel.empty()) {
        manager->LoadScene("Store");
    } else if (manager) {
        // A new game begun on a chosen level skips the intro, so it takes the intro's steps
        // itself; later runs continue it like any other. (The save below replaces this record:
        // nothing of it is read after this point.)
        manager->BeginNewGame();
        manager->LoadScene(startLevel);
    }
}

ObjectsStatic ObjectsStatic::From(const SevedObjectInventory& container) {
    return {container.idObject, FormatShortDate(container.timeLast), container.Items()};
}

void ObjectsStatic::Load(SevedObjectInventory& container) const {
    container.timeLast = ParseDateTime(timeLast).value_or(MinDateTime());
    container.RestoreItems(items);
}

GameState GameState::Create(bool newgame) {
    GameState state;
    state.date = FormatDateTime(TimeManager::DataNet);
    const PlayerInformationStatic* record = Core::pis.get();
    // With no live record a snapshot is impossible, so the state gets the same default player as a
    // new game.
    state.playerStatic = newgame || !record ? PlayerStatic() : PlayerStatic::From(*record);
    return state;
}

void GameState::Load() const {
    if (PlayerInformationStatic* record = Core::pis.get()) playerStatic.Load(*record);
}

void GameState::Update() {
    // Universal network time: saves made on devices in other time zones, or with their clock
    // set wrong, still compare in the order they were made.
    date = FormatDateTime(TimeManager::NowUtc());
    // Containers and monuments are not touched here; they must already have been merged into their
    // lists by their own calls.
    if (const PlayerInformationStatic* record = Core::pis.get()) playerStatic = PlayerStatic::From(*record);
}

void GameState::UpdateTime() { date = FormatDateTime(TimeManager::DataNet); }

namespace {
// Keeps at most one record per id. The old one is erased and the new one appended, so a replaced
// record moves to the end: replacing A in A, B, C gives B, C, A.
template <typename T>
void ReplaceById(std::vector<T>& records, T record) {
    auto same = std::find_if(records.begin(), records.end(), [&](const T& r) { return r.id == record.id; });
    if (same != records.end()) records.erase(same);
    records.push_back(std::move(record));
}

// The result points into the vector, so it holds only until that list next changes; ReplaceById
// both erases and appends. Callers should read it at once and not keep it.
template <typename T>
const T* FindById(const std::vector<T>& records, const std::string& id) {
    auto it = std::find_if(records.begin(), records.end(), [&](const T& r) { return r.id == id; });
    return it == records.end() ? nullptr : &*it;
}
}  // namespace

void GameState::AddObjectStatic(ObjectsStatic record) { ReplaceById(objectsStatics, std::move(record)); }

void GameState::AddMonumentStatic(MonumentsStatic record) { ReplaceById(monumentsStatics, std::move(record)); }

void GameState::GetSevedObjectInventory(SevedObjectInventory& container) const {
    if (const ObjectsStatic* record = FindById(objectsStatics, container.idObject)) record->Load(container);
}

const MonumentsStatic* GameState::GetSavedMonumentObjet(const std::string& id) const {
    return FindById(monumentsStatics, id);
}

// When nothing is stored under the id, the caller's date is left as it was, so it needs a value
// before the call.
std::vector<FastItem> GameState::getItemsObject(const std::string& id, DateTime& date) const {
    const ObjectsStatic* record = FindById(objectsStatics, id);
    if (!record) return {};
    date = ParseDateTime(record->timeLast).value_or(MinDateTime());
    return record->items;
}

// The comparison is strict: equal dates, or two texts that both fail to parse, give false in
// either order.
bool GameState::CompareData(const std::string& first, const std::string& second) {
    return ParseDateTime(first).value_or(MinDateTime()) > ParseDateTime(second).value_or(MinDateTime());
}

}  // namespace hd
