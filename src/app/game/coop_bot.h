#pragma once
// `--bot coop`: plays a shelter floor in a room. It waits until the room is full (at most
// 60 s) and logs what every peer must agree on (layout digest, doors, enemies); a "down" bot
// then falls and waits for a team-mate, a "medic" bot walks to the first team-mate that is
// down and revives it, a "looter" bot opens the start room's nearest crate, "racer" bots open
// the crate nearest to the start room at one moment, a "dropper" drops an item before anyone joins
// and a "picker" finds it and picks it up. Everyone then
// walks to the floor's way down, fighting the enemies met on the way, takes it, and the run
// ends (exit 0) once the bot stands on the next floor; exit 1 when stuck, when nobody revives
// or needs reviving, or when the room never moves on. A "leaver" bot leaves the room through
// the game menu once the floor is logged, a "kicker" (the master) removes the other players;
// a bot that is out of the room (it left, or was removed) plays the level again alone to its
// way down. Losing the connection to the room ends the run (exit 1).
#include "app/game/bot_fight.h"
#include "app/game/bot_paths.h"
#include "platform/core/engine.h"

#include <filesystem>
#include <map>

#include <string>

namespace hd {
class Enemy;
class ObjectInventory;
class Player;
class Renderer;
}
namespace hd::shelter {
class ProceduralGenerate;
}

namespace hd::app {

class CoopBot : public Component {
public:
    static inline int exitCode = 0;
    /// Set once the bot has written its picture (the run's last frame is not written then).
    static inline bool screenshotTaken = false;
    /// "down", "medic", "looter", "racer", "dropper", "picker", "leaver", "kicker" or empty.
    std::string role;
    /// Where to write a picture of the waiting panel once this peer waits for the room (empty:
    /// none).
    std::filesystem::path screenshot;
    Renderer* renderer = nullptr;
    void Start() override {
        play_ = StartRoutine(Play());
        StartRoutine(FollowTheRoom());
    }

private:
    Routine Play();
    /// Once out of the room it played in, the bot stops playing with the room and plays alone.
    Routine FollowTheRoom();
    /// The level as it starts again offline, from its start to the next floor's.
    Routine PlayAlone(Ref<shelter::ProceduralGenerate> roomFloor);
    /// Walks from wherever the player is to the floor's way down, takes it and waits for the
    /// next floor (with the room's waiting panel when in a room).
    Routine TakeTheWayDown(shelter::ProceduralGenerate& floor);
    /// Leaves the room through the game menu's leave button and its question.
    Routine Leave();
    /// The master removes every other player from the room.
    void Kick();
    Routine GoDown();
    Routine Revive();
    /// Steers the local player along the navigation mesh towards `goal`; `arrived` once within
    /// `reach`, false when stuck or the mesh ends short of it.
    Routine WalkTo(Vec3 goal, float reach, bool& arrived);
    /// Opens the crate nearest to the player.
    Routine Loot();
    /// Opens the crate nearest to the start room at the same moment as a team-mate at it.
    Routine Race(shelter::ProceduralGenerate& floor);
    /// Opens `crate` and logs what it holds once the master has decided who looted it.
    Routine OpenCrate(Ref<ObjectInventory> crate, bool arrived);
    /// Drops a spare item of the inventory.
    void Drop();
    /// Waits for the item this bot dropped to be picked up.
    Routine DroppedItemTaken();
    /// Lists the items on the ground and picks up the nearest.
    Routine PickUp();
    /// The identity of the item this bot dropped (0: none).
    int dropped_ = 0;
    /// Sets the controls for one step of fighting the nearest enemy that can be fought; false
    /// (controls let go) when none is near.
    bool Fight();
    void Fail(const std::string& message);
    // How long the bot waits for each thing, in seconds of game time.
    static constexpr float kFullRoomWait = 60;
    static constexpr float kStuckSeconds = 30;
    static constexpr float kMoveWait = 120;
    // Reviving takes 10 s; the rest is the walk and the wake-up animation.
    static constexpr float kReviveWait = 90;
    // The master's answer to a claim or a pick-up, with room for a loaded machine.
    static constexpr float kClaimWait = 10;
    static constexpr float kMateWait = 60;
    static constexpr float kPickUpWait = 90;
    bool failed_ = false;
    /// Playing with the room it joined (not yet out of it).
    bool withRoom_ = false;
    RoutineHandle play_;
    BotFighter fighter_;
    PathSteering fightSteering_;
    /// Health of each enemy met, to see hits land.
    std::map<Enemy*, float> lastHealth_;
};

}  // namespace hd::app
