#include "app/game/coop_bot.h"

#include "app/game/bot_paths.h"
#include "app/game/shelter_levels.h"
#include "core/core.h"
#include "core/game_manager.h"
#include "platform/core/log.h"
#include "platform/net/net.h"
#include "player/player.h"
#include "shelter/shelter.h"
#include "ui/controls/controls.h"

namespace hd::app {
namespace {

using shelter::ProceduralGenerate;

constexpr float kFullRoomWait = 60;
constexpr float kStuckSeconds = 30;
constexpr float kMoveWait = 120;

Player* LocalCharacter() { return dynamic_cast<Player*>(Core::player.get()); }

bool FloorReady(const ProceduralGenerate* floor) { return floor && floor->ready() && LocalCharacter(); }

const shelter::ProceduralRoom* ExitRoom(const ProceduralGenerate& floor) {
    for (const shelter::ProceduralRoom* room : floor.rooms)
        if (room && room->leaf && room->leaf->roomContainer.indexConfig == shelter::kExitConfig) return room;
    return nullptr;
}

}  // namespace

void CoopBot::Fail(const std::string& message) {
    log::Error("Bot: {}", message);
    JoystickManager::SetAxis("Move", Vec2(0), false);
    exitCode = 1;
    engine().RequestQuit();
}

Routine CoopBot::Play() {
    net::NetworkService* network = engine().FindSystem<net::NetworkService>();
    const auto players = [network] { return network ? int(network->players().size()) : 0; };
    co_await Wait::Until([&] { return network && network->inRoom() && FloorReady(CurrentShelterFloor()); });
    ProceduralGenerate* floor = CurrentShelterFloor();
    Ref<ProceduralGenerate> first(floor);  // empty once the room has left this floor
    const std::string floorName = floor->settings->name;
    log::Info("Bot: on floor {} in a room of {}", floorName, players());
    const float since = float(engine().time().time);
    co_await Wait::Until([&] {
        return !network->inRoom() || players() >= network->room()->maxPlayers ||
               float(engine().time().time) - since > kFullRoomWait;
    });
    log::Info("Bot: {} players in the room, walking to the exit", players());

    const shelter::ProceduralRoom* exit = ExitRoom(*floor);
    if (!exit) co_return Fail("the floor has no exit room");
    const float tile = floor->settings->offsetTile;
    Player* player = LocalCharacter();
    auto path = PathIntoRoom(NavigationSystem::Of(engine()), *exit, tile, player->transform().position());
    if (!path) co_return Fail("no path to the exit room");
    PathSteering steering;
    steering.Follow(std::move(*path));
    Vec3 anchor = player->transform().position();
    float lastProgress = float(engine().time().time);
    while (true) {
        player = LocalCharacter();
        if (!player || !first.get()) co_return Fail("the floor went away on the way to its exit");
        const Vec3 p = player->transform().position();
        // Inside the exit room is there: the others may already stand where the path ends.
        if (InsideRoom(*exit, tile, p) || !steering.Step(*player)) break;
        const float now = float(engine().time().time);
        if (glm::distance(p, anchor) > 1.0f) anchor = p, lastProgress = now;
        if (now - lastProgress > kStuckSeconds) co_return Fail("stuck on the way to the exit");
        co_await Wait::FixedStep();
    }
    PathSteering::Release();
    const std::string nextFloor = floor->settings->nextFloor;
    log::Info("Bot: at the exit of {}, asking to move to {}", floorName, nextFloor);
    if (GameManager* gm = Core::gameManager.get()) gm->LoadScene(nextFloor);

    const float asked = float(engine().time().time);
    co_await Wait::Until([&] {
        return (!first.get() && FloorReady(CurrentShelterFloor())) || float(engine().time().time) - asked > kMoveWait;
    });
    ProceduralGenerate* next = CurrentShelterFloor();
    if (first.get() || !FloorReady(next)) co_return Fail("the room did not move on to " + nextFloor);
    log::Info("Bot: reached {} in a room of {}", next->settings->name, players());
    co_await Wait::Seconds(2);  // what this peer sent last reaches the others before it leaves
    engine().RequestQuit();
}

}  // namespace hd::app
