/*
 * Keeps the player's record: needs, score, level, items and the saved state. Update drains food
 * and water while a living character is registered in `Core`, and passes hunger and thirst on to
 * it as damage. Score gains go through PlusScore, which may call LevelUp. LoadFile must have
 * filled `gameState` before SaveLocal has anything to write. The character, HUD and social service
 * are looked up in `Core` at each use and may be absent.
 */
#include "core/player_information_static.h"

#include "core/core.h"
#include "core/game_manager.h"
#include "core/game_services.h"
#include "core/seved_object_inventory.h"
#include "platform/core/player_notice.h"

#include <algorithm>
#include <cmath>

namespace hd {

// Equipment keeps a fixed number of slots, filled with `none`, while the other two lists become
// empty.
void StoredPlayerItems::ResetItems() {
    items_.clear();
    blueprints_.clear();
    equipment_.assign(equipmentLength, FastItem::none);
}

// Moves the items to another holder; null means the record's own store. The contents are copied
// out of the current holder before the pointer changes, so that holder must still be alive during
// the call.
void PlayerInformationStatic::SetInventory(PlayerItems* items) {
    PlayerItems* next = items ? items : &storedItems_;
    if (next == inventory) return;
    next->Items() = inventory->Items();
    next->Blueprints() = inventory->Blueprints();
    next->Equipment() = inventory->Equipment();
    inventory = next;
}

void PlayerInformationStatic::Awake() {
    abilities.healthUpAbility.target = this;
    SetPlayerAbilities(&abilities);
}

void PlayerInformationStatic::OnDestroy() {
    // Another record may have installed its abilities since; only our own are withdrawn.
    if (&PlayerAbilities() == &abilities) SetPlayerAbilities(nullptr);
}

// Without `healFully`, raising the maximum from 100 to 120 leaves health at 100, while lowering it
// to 80 makes Clamp cut health to 80.
void PlayerInformationStatic::ApplyMaxHealth(float value, bool healFully) {
    maxHealth = value;
    if (healFully) health = value;
    Clamp();
}

PlayerInformationStatic& PlayerInformationStatic::Create(Engine& engine) {
    GameObject& object = engine.CreateObject("PlayerStatic");
    engine.DontDestroyOnLoad(object);
    auto& record = object.AddComponent<PlayerInformationStatic>();
    auto& mail = object.AddComponent<SevedObjectInventory>();
    mail.idObject = "Mail";
    mail.waitStart = true;
    record.mail = &mail;
    return record;
}

void PlayerInformationStatic::Start() { isGod = false; }

void PlayerInformationStatic::Update() {
    const float dt = engine().time().deltaTime;
    timeAlive += dt;
    if (isGod) {
        food = 100.f;
        water = 100.f;
        health = maxHealth.Value();
    }
    LocalPlayer* player = Core::player.get();
    // Time alive has already been counted above, so it also runs while there is no character or it
    // is dead; the needs below do not.
    if (!player || player->IsDead() || isGod) return;

    food = food - food_factor * dt;
    water = water - water_factor * dt;
    // Thirst and hunger are separate: when both readings are at zero, the character loses health
    // twice in the same frame.
    if (water <= 0.f) player->MinusHealth(water_factor * dt);
    if (food <= 0.f) player->MinusHealth(food_factor * dt);
    Clamp();
    // Written only in the open world, so in other levels the record keeps the last position held
    // there.
    if (Core::openWorldMap) playerPositionOnWorld = BrimVector(player->transform().position());
}

void PlayerInformationStatic::Clamp() {
    food = std::clamp(food.Value(), 0.f, 100.f);
    water = std::clamp(water.Value(), 0.f, 100.f);
    health = std::clamp(health, 0.f, maxHealth.Value());
}

void PlayerInformationStatic::NewGame() {
    health = 100;
    maxHealth = 100.f;
    food = 100.f;
    water = 100.f;
    coins = 0;
    level = 1;
    score = 0;
    ability = 0;
    currentScene = "OpenWorld";
    energy = 100;
    playerPositionOnWorld = BrimVector();
    indexMap = -1;
}

// Unlike NewGame, this leaves level, score, coins and maximum health alone; it refills the needs
// and clears the counters and items.
void PlayerInformationStatic::Reset() {
    health = maxHealth.Value();
    food = 100.f;
    water = 100.f;
    countKills = 0;
    timeAlive = 0;
    countItems = 0;
    countScore = 0;
    // The inventory component also gives the starting outfit (catalogue item 26).
    inventory->ResetItems();
    if (BrimSocialPlatforms* social = Core::social.get()) social->SaveData();
    playerPositionOnWorld = BrimVector();
}

// At level 1 both level terms vanish and the result is s1; level 2 needs d + s1 + 20, and level 3
// needs 2d + s1 + 60, with any fraction cut off.
int PlayerInformationStatic::GetScoreNextLevel() const {
    const double L = level.Value();
    return int(std::trunc(double(d) * (L - 1) + s1 + 10 * L * (L - 1)));
}

int PlayerInformationStatic::GetBoost() const {
    if (boostTime.empty()) return 0;
    return GetBoostTime() > TimeManager::DataNet ? 1 : 0;
}

// A text that is no valid date reads as the minimum date, which GetBoost treats as a boost already
// over.
DateTime PlayerInformationStatic::GetBoostTime() const { return ParseDateTime(boostTime).value_or(MinDateTime()); }

void PlayerInformationStatic::SetBoostTime(DateTime date) { boostTime = FormatDateTime(date); }

// With 90 points, a threshold of 100 and a boost, a gain of 30 counts as 60: the score reaches
// 150, LevelUp takes 100 and 50 remain. `countScore` also grows by the doubled amount.
void PlayerInformationStatic::PlusScore(int amount) {
    if (GetBoost() == 1) amount *= 2;
    score = score + amount;
    countScore += amount;
    if (score >= scoreNextLevel) LevelUp();
}

void PlayerInformationStatic::LevelUp() {
    // The old threshold is paid first, and the level rises before the new one is computed, because
    // GetScoreNextLevel reads `level`.
    score = score - scoreNextLevel;
    level = level + 1;
    ability = ability + 1;
    scoreNextLevel = GetScoreNextLevel();
    if (BrimSocialPlatforms* social = Core::social.get())
        BrimSocialPlatforms::AddScoreToLeaderboard(social->ids.levelLeaderboard, level.Value());
    if (GameHud* hud = Core::hud.get()) hud->ShowLevelUp(level.Value());
}

// Only the upper ends are limited here: food 90 plus 25 gives 100. The character is told the new
// health, which SetHealth below does not do.
void PlayerInformationStatic::AddReading(float addHealth, float addFood, float addWater) {
    health = std::min(maxHealth.Value(), health + addHealth);
    food = std::min(100.f, food.Value() + addFood);
    water = std::min(100.f, water.Value() + addWater);
    if (LocalPlayer* player = Core::player.get()) player->SetHealth(health);
}

// These three add `delta` rather than assign it: SetFood(-30) at food 20 gives 0.
void PlayerInformationStatic::SetHealth(int delta) { health = std::clamp(health + float(delta), 0.f, maxHealth.Value()); }
void PlayerInformationStatic::SetFood(float delta) { food = std::clamp(food.Value() + delta, 0.f, 100.f); }
void PlayerInformationStatic::SetWater(float delta) { water = std::clamp(water.Value() + delta, 0.f, 100.f); }

void PlayerInformationStatic::SetAbilities(const std::vector<int>& levels) {
    // Levels beyond the twelve abilities are ignored; each ability re-applies its effect.
    abilities.SetAbilities(levels);
}

namespace {
Routine ImmuneFor(float seconds) {
    if (LocalPlayer* player = Core::player.get()) player->unbreakable = true;
    co_await Wait::Seconds(seconds);
    // Looked up afresh, since the character may have gone or been replaced during the wait.
    if (LocalPlayer* player = Core::player.get()) player->unbreakable = false;
}
}  // namespace

void PlayerInformationStatic::Unbreakable(float seconds) { StartRoutine(ImmuneFor(seconds)); }

// --- saving and loading ----------------------------------------------------------------

JsonCore::JsonController PlayerInformationStatic::GetJsonController() {
    return JsonCore::JsonController(key, JsonCore::AES::Settings().password);
}

void PlayerInformationStatic::LoadFile() {
    PlayerInformationStatic* record = Core::pis.get();
    // Without a record `gameState` stays as it was; if that is null, SaveLocal returns at once.
    if (!record) return;
    gameState = std::make_unique<GameState>(GetJsonController().Load<GameState>([record] {
        record->NewGame();
        return GameState::Create(false);
    }));
    gameState->Load();
    if (record->mail) record->mail->WaitStart();
}

void PlayerInformationStatic::SaveLocal() {
    if (!gameState) return;
    // The order matters: objects and hooks finish their part before Update, and the write comes
    // last, so the file holds the state as Update left it.
    SevedObjectInventory::SaveObjects();
    if (saveHooks) saveHooks();
    gameState->Update();
    auto saved = GetJsonController().Save(*gameState);
    if (saved) {
        if (lastSaveError) log::Info("Saved again after a failed save");
        lastSaveError.reset();
        return;
    }
    // The old save is still on disk; the next save point tries again.
    log::Error("Save failed: {}", saved.error());
    // `lastSaveError` marks a run of failures. Each failure is logged, but only the first posts a
    // notice, so this test must come before the assignment below; a successful save clears the
    // mark.
    if (!lastSaveError) PlayerNotices::Post("The game could not be saved: " + saved.error() + ". It will try again.");
    lastSaveError = saved.error();
}

}  // namespace hd
