/*
 * Walks the player through a shelter floor and turns the outcome into the run's exit code. The
 * outer loop picks a target room and plans a path; the inner loop steers along it one fixed step
 * at a time. Both work on `left`, the rooms still to enter, which shrinks whenever the player
 * stands inside one of them, target or not. The run succeeds only if that list ends up empty.
 */
#include "app/game/walk_bot.h"

#include "app/game/bot_paths.h"
#include "app/game/shelter_levels.h"

#include "core/core.h"
#include "platform/core/log.h"
#include "player/player.h"
#include "shelter/shelter.h"

#include <algorithm>

namespace hd::app {
namespace {

using shelter::ProceduralGenerate;
using shelter::ProceduralRoom;

constexpr float kStuckSeconds = 20;

std::string Names(const std::vector<ProceduralRoom*>& rooms) {
    std::string out;
    for (const ProceduralRoom* room : rooms) out += (out.empty() ? "" : ", ") + room->gameObject().name();
    return out;
}

}  // namespace

Routine WalkBot::Walk() {
    co_await Wait::Until(ShelterFloorWithPlayer);
    ProceduralGenerate* floor = CurrentShelterFloor();
    const float tile = floor->settings->offsetTile;
    NavigationSystem& navigation = NavigationSystem::Of(engine());
    std::vector<ProceduralRoom*> left = JoinedRooms(*floor);
    log::Info("Bot: {} of the floor's {} rooms are joined to the start", left.size(), floor->rooms.size());
    int entered = 0;
    auto enterRooms = [&](Vec3 p) {
        std::erase_if(left, [&](ProceduralRoom* room) {
            if (!InsideRoom(*room, tile, p)) return false;
            log::Info("Bot: entered {}", room->gameObject().name());
            ++entered;
            return true;
        });
    };
    // This clock lives outside the planning loop, so a new plan does not reset it. A bot that
    // replans over and over without moving still counts as stuck.
    float lastProgress = float(engine().time().time);
    PathSteering steering;
    while (!left.empty()) {
        auto* player = dynamic_cast<Player*>(Core::player.get());
        if (!player) break;
        const Vec3 from = player->transform().position();
        enterRooms(from);
        // The nearest room left that a path reaches.
        ProceduralRoom* target = nullptr;
        // Room centres are in tiles, so `tile` scales them to world units. The order is by
        // straight line, not by path length, and the first room in it with a path wins.
        std::sort(left.begin(), left.end(), [&](ProceduralRoom* a, ProceduralRoom* b) {
            return glm::distance(a->center * tile, from) < glm::distance(b->center * tile, from);
        });
        for (ProceduralRoom* room : left)
            if (auto path = PathIntoRoom(navigation, *room, tile, from)) {
                target = room;
                steering.Follow(std::move(*path));
                break;
            }
        // The target is also null when `enterRooms` has just removed the last room; `left` is then
        // empty and the run ends as a success.
        if (!target) break;  // the rest cannot be reached from here
        Vec3 anchor = from;  // where the player last made progress
        while (std::find(left.begin(), left.end(), target) != left.end()) {
            player = dynamic_cast<Player*>(Core::player.get());
            // This leaves only the inner loop; the check at the top of the outer one then ends the
            // walk, and rooms still left make it a failure.
            if (!player) break;
            const Vec3 p = player->transform().position();
            // Progress is movement: a path may lead away from the room before it turns to it.
            const float now = float(engine().time().time);
            if (glm::distance(p, anchor) > 1.0f) {
                anchor = p;
                lastProgress = now;
            }
            if (now - lastProgress > kStuckSeconds) {
                log::Error("Bot: stuck for {} s at ({:.1f}, {:.1f}, {:.1f}) on the way to {}", kStuckSeconds, p.x, p.y,
                           p.z, target->gameObject().name());
                PathSteering::Release();
                exitCode = 1;
                engine().RequestQuit();
                co_return;
            }
            if (!steering.Step(*player)) {
                enterRooms(p);
                break;  // at the path's end: plan again from here
            }
            enterRooms(p);
            co_await Wait::FixedStep();
        }
        // Without this wait, a path that ends at once would be planned again within the same step,
        // and the loop might never give control back to the engine.
        co_await Wait::FixedStep();
    }
    // Injected controls must not stay pressed after the walk.
    PathSteering::Release();
    if (!left.empty()) {
        log::Error("Bot: entered {} rooms; did not enter {}", entered, Names(left));
        exitCode = 1;
    } else {
        log::Info("Bot: entered {} rooms, every room joined to the start", entered);
    }
    engine().RequestQuit();
}

}  // namespace hd::app
