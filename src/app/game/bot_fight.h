#pragma once
// How the bots fight on a shelter floor: the loadout they carry (a firearm with spares, armour,
// bandages, a grenade launcher), and one fixed step of a fight with the nearest enemy: shoot
// when the line of fire is clear, close in, back off, roll out of a boss's attack, bandage when
// hurt, and where grenades are allowed fire one at a boss or a group now and then.
#include "core/fast_item.h"
#include "platform/core/math.h"

#include <functional>
#include <string>
#include <vector>

namespace hd {
class Enemy;
class GameObject;
class Player;
class PlayerInventory;
}  // namespace hd

namespace hd::app {

class PathSteering;

/// An object's template name: its name without the "(Clone)" of an instance.
std::string TemplateName(const GameObject& o);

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
    /// A grenade goes at the boss, or at this many enemies standing this close together, from
    /// no nearer than kGrenadeFrom (outside the blast), once every kGrenadeEvery.
    static constexpr int kGrenadeGroup = 3;
    static constexpr float kGrenadeGroupRadius = 3;
    static constexpr float kGrenadeFrom = 4;
    static constexpr float kGrenadeEvery = 6;
    static constexpr float kGrenadeGiveUp = 3;

    /// Game time (seconds) an enemy last lost health; the caller keeps it current.
    float lastHit = 0;
    /// Fires the launcher carried in the second hand (see kGrenadeGroup); off by default.
    bool grenades = false;
    int grenadesFired = 0;

    /// Puts the loadout into the player's inventory and equipment, the launcher too when
    /// `withLauncher`; false (logged) when it cannot.
    bool Arm(Player& player, bool withLauncher = false);
    /// Takes a spare firearm in hand once the held one has broken.
    void Rearm();
    /// The enemy to fight: the nearest of `living` that `fightable` allows, in the player's room
    /// or within kFightRange; null when none. `distance` is its distance on the ground.
    static Enemy* Choose(const Player& player, const std::vector<Enemy*>& living,
                         const std::function<bool(const Enemy&)>& fightable, float& distance);
    /// Sets the controls for one fixed step of fighting `enemy`, `distance` away on the ground,
    /// among the `living` enemies (a grenade's group).
    void Fight(Player& player, Enemy& enemy, float distance, const std::vector<Enemy*>& living, PathSteering& steering,
               float now);
    /// Lets go of the fighting controls.
    static void Release();

private:
    /// Takes the launcher in hand when a grenade is due, and the firearm back once it is out.
    void Launch(Enemy& enemy, float distance, bool boss, bool inSight, const std::vector<Enemy*>& living, float now);

    PlayerInventory* inventory_ = nullptr;
    FastItem held_;
    bool dodgeLeft_ = true;
    bool launching_ = false;
    float nextGrenade_ = 0, grenadeSince_ = 0, launcherStatus_ = 0;
};

}  // namespace hd::app
