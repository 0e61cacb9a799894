#pragma once
// `--bot coop`: plays a shelter floor in a room. It waits until the room is full (at most
// 60 s) and logs what every peer must agree on (layout digest, doors, enemies); a "down" bot
// then falls and waits for a team-mate, a "medic" bot walks to the first team-mate that is
// down and revives it, a "looter" bot opens the start room's nearest crate. Everyone then
// walks to the floor's way down, fighting the enemies met on the way, takes it, and the run
// ends (exit 0) once the bot stands on the next floor; exit 1 when stuck, when nobody revives
// or needs reviving, or when the room never moves on.
#include "app/game/bot_fight.h"
#include "app/game/bot_paths.h"
#include "platform/core/engine.h"

#include <filesystem>
#include <map>

#include <string>

namespace hd {
class Enemy;
class Player;
class Renderer;
}

namespace hd::app {

class CoopBot : public Component {
public:
    static inline int exitCode = 0;
    /// Set once the bot has written its picture (the run's last frame is not written then).
    static inline bool screenshotTaken = false;
    /// "down", "medic", "looter" or empty.
    std::string role;
    /// Where to write a picture of the waiting panel once this peer waits for the room (empty:
    /// none).
    std::filesystem::path screenshot;
    Renderer* renderer = nullptr;
    void Start() override { StartRoutine(Play()); }

private:
    Routine Play();
    Routine GoDown();
    Routine Revive();
    /// Steers the local player along the navigation mesh towards `goal`; `arrived` once within
    /// `reach`, false when stuck or the mesh ends short of it.
    Routine WalkTo(Vec3 goal, float reach, bool& arrived);
    Routine Loot();
    /// Sets the controls for one step of fighting the nearest enemy that can be fought; false
    /// (controls let go) when none is near.
    bool Fight();
    void Fail(const std::string& message);
    bool failed_ = false;
    BotFighter fighter_;
    PathSteering fightSteering_;
    /// Health of each enemy met, to see hits land.
    std::map<Enemy*, float> lastHealth_;
};

}  // namespace hd::app
