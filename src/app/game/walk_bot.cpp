#include "app/game/walk_bot.h"

#include "app/game/bot_steering.h"
#include "app/game/shelter_levels.h"

#include "core/core.h"
#include "platform/core/log.h"
#include "platform/navigation/navigation.h"
#include "player/camera_controll.h"
#include "player/player.h"
#include "shelter/shelter.h"
#include "ui/controls/controls.h"

#include <algorithm>

namespace hd::app {
namespace {

using shelter::ProceduralGenerate;
using shelter::ProceduralRoom;

constexpr float kStuckSeconds = 20;
constexpr float kCornerReached = 0.6f;

bool Inside(const ProceduralRoom& room, float tile, Vec3 p) {
    const shelter::Point at = room.leaf->position();
    const float half = tile / 2;
    return p.x >= at.x * tile - half && p.x <= (at.x + room.leaf->width() - 1) * tile + half &&
           p.z >= at.y * tile - half && p.z <= (at.y + room.leaf->height() - 1) * tile + half;
}

}  // namespace

Routine WalkBot::Walk() {
    auto generator = [] { return CurrentShelterFloor(); };
    co_await Wait::Until([&] {
        auto* g = generator();
        return g && g->ready() && dynamic_cast<Player*>(Core::player.get()) != nullptr;
    });
    ProceduralGenerate* floor = generator();
    const float tile = floor->settings->offsetTile;
    NavigationSystem& navigation = NavigationSystem::Of(engine());
    std::vector<ProceduralRoom*> left = floor->rooms;
    int entered = 0;
    auto enterRooms = [&](Vec3 p) {
        std::erase_if(left, [&](ProceduralRoom* room) {
            if (!room || !Inside(*room, tile, p)) return false;
            log::Info("Bot: entered {}", room->gameObject().name());
            ++entered;
            return true;
        });
    };
    float lastProgress = float(engine().time().time);
    while (!left.empty()) {
        auto* player = dynamic_cast<Player*>(Core::player.get());
        if (!player) break;
        const Vec3 from = player->transform().position();
        enterRooms(from);
        // The nearest room left that a path reaches.
        ProceduralRoom* target = nullptr;
        NavPath path;
        std::sort(left.begin(), left.end(), [&](ProceduralRoom* a, ProceduralRoom* b) {
            return glm::distance(a->center * tile, from) < glm::distance(b->center * tile, from);
        });
        for (ProceduralRoom* room : left) {
            NavPath candidate = navigation.CalculatePath(from, room->center * tile);
            if (candidate.status == NavPathStatus::Complete) {
                target = room;
                path = std::move(candidate);
                break;
            }
        }
        if (!target) break;  // the rest cannot be reached from here
        size_t corner = 0;
        Vec3 anchor = from;  // where the player last made progress
        while (std::find(left.begin(), left.end(), target) != left.end()) {
            player = dynamic_cast<Player*>(Core::player.get());
            if (!player) break;
            const Vec3 p = player->transform().position();
            while (corner + 1 < path.corners.size() && glm::distance(Vec3(p.x, 0, p.z), Vec3(path.corners[corner].x, 0, path.corners[corner].z)) < kCornerReached)
                ++corner;
            JoystickManager::SetAxis("Move", StickFor(*player, path.corners[corner] - p), true);
            // Progress is movement: a path may lead away from the room before it turns to it.
            const float now = float(engine().time().time);
            if (glm::distance(p, anchor) > 1.0f) {
                anchor = p;
                lastProgress = now;
            }
            if (now - lastProgress > kStuckSeconds) {
                log::Error("Bot: stuck for {} s at ({:.1f}, {:.1f}, {:.1f}) on the way to {}", kStuckSeconds, p.x, p.y, p.z,
                           target->gameObject().name());
                JoystickManager::SetAxis("Move", Vec2(0), false);
                exitCode = 1;
                engine().RequestQuit();
                co_return;
            }
            enterRooms(p);
            co_await Wait::FixedStep();
        }
    }
    JoystickManager::SetAxis("Move", Vec2(0), false);
    log::Info("Bot: entered {} rooms; {} cannot be reached", entered, left.size());
    engine().RequestQuit();
}

}  // namespace hd::app
