#pragma once
// `--bot clear`: equips the local player with a firearm, armour and bandages, walks into every
// room of the shelter floor that the layout joins to the start, fights every enemy it meets
// there (a boss from further off, rolling out of its attacks) and logs each kill. Exit 0 when the floor is clear, 1 when the player
// dies or makes no progress (movement or a hit dealt) for 20 s of game time.
#include "platform/core/engine.h"

#include <filesystem>

namespace hd {
class Renderer;
}

namespace hd::app {

class ClearBot : public Component {
public:
    static inline int exitCode = 0;
    /// Set once the bot has written its picture (the run's last frame is not written then).
    static inline bool screenshotTaken = false;
    static constexpr float kStuckSeconds = 20;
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
    /// On a boss floor a grenade goes at the boss, or at this many enemies standing this close
    /// together, from no nearer than kGrenadeFrom (outside the blast), once every kGrenadeEvery.
    static constexpr int kGrenadeGroup = 3;
    static constexpr float kGrenadeGroupRadius = 3;
    static constexpr float kGrenadeFrom = 4;
    static constexpr float kGrenadeEvery = 6;
    static constexpr float kGrenadeGiveUp = 3;

    /// Where to write a picture when a room first locks (empty: none).
    std::filesystem::path screenshot;
    Renderer* renderer = nullptr;

    void Start() override { StartRoutine(Clear()); }

private:
    Routine Clear();
};

}  // namespace hd::app
