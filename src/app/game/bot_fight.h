#pragma once
// How the bots fight on a shelter floor: the loadout they carry (a firearm with spares, armour,
// bandages), and one fixed step of a fight with the nearest enemy: shoot when the line of fire
// is clear, close in, back off, roll out of a boss's attack, bandage when hurt.
#include "core/fast_item.h"
#include "platform/core/math.h"

#include <functional>
#include <vector>

namespace hd {
class Enemy;
class Player;
class PlayerInventory;
}  // namespace hd

namespace hd::app {

class PathSteering;

class BotFighter {
public:
    static constexpr float kFightRange = 14;
    /// Stands and shoots from this distance; backs away inside kBackOffBelow.
    static constexpr float kShootFrom = 7;
    static constexpr float kBackOffBelow = 3;
    static constexpr float kRetreatStep = 4;
    /// Nearer than this the muzzle is past the enemy: the bot gets out rather than closing in.
    static constexpr float kPressedBelow = 1.5f;
    /// Closes in when shooting has hurt nothing for this long.
    static constexpr float kMissingSeconds = 3;
    /// Uses a bandage from the quick slot below this health.
    static constexpr float kBandageBelow = 45;
    /// A boss is kept further off: outside its swipe and leap, shot from afar, and the bot
    /// rolls out of an attack it starts within kDodgeWithin (a roll takes no damage).
    static constexpr float kBossShootFrom = 10;
    static constexpr float kBossBackOffBelow = 7;
    static constexpr float kDodgeWithin = 6.5f;
    static constexpr float kBossBandageBelow = 65;

    /// Game time (seconds) an enemy last lost health; the caller keeps it current.
    float lastHit = 0;

    /// Puts the loadout into the player's inventory and equipment; false (logged) when it cannot.
    bool Arm(Player& player);
    /// Takes a spare firearm in hand once the held one has broken.
    void Rearm();
    /// The enemy to fight: the nearest of `living` that `fightable` allows, in the player's room
    /// or within kFightRange; null when none. `distance` is its distance on the ground.
    static Enemy* Choose(const Player& player, const std::vector<Enemy*>& living,
                         const std::function<bool(const Enemy&)>& fightable, float& distance);
    /// Sets the controls for one fixed step of fighting `enemy`, `distance` away on the ground.
    void Fight(Player& player, Enemy& enemy, float distance, PathSteering& steering, float now);
    /// Lets go of the fighting controls.
    static void Release();

private:
    PlayerInventory* inventory_ = nullptr;
    FastItem held_;
    bool dodgeLeft_ = true;
};

}  // namespace hd::app
