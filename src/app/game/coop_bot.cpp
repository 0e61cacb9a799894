#include "app/game/coop_bot.h"

#include "app/game/bot_paths.h"
#include "app/game/bot_steering.h"
#include "app/game/shelter_levels.h"
#include "core/core.h"
#include "core/game_manager.h"
#include "enemies/enemy.h"
#include "items/container.h"
#include "online/online_game_controller.h"
#include "online/shared_loot.h"
#include "platform/core/log.h"
#include "platform/net/net.h"
#include "player/level_exits.h"
#include "player/player.h"
#include "player/revival_point.h"
#include "shelter/procedural_door.h"
#include "shelter/shelter.h"
#include "shelter/shelter_objects.h"
#include "platform/ui/ui_system.h"
#include "ui/controls/controls.h"
#include "ui/hud/game_ui.h"
#include "ui/hud/shelter_panels.h"
#include "ui/hud/waiting_panel.h"
#include "platform/render/renderer.h"

#include <fmt/ranges.h>

#include <algorithm>
#include <utility>

namespace hd::app {
namespace {

using shelter::ProceduralGenerate;

bool FloorReady(const ProceduralGenerate* floor) { return floor && floor->ready() && LocalCharacter(); }

const shelter::ProceduralRoom* ExitRoom(const ProceduralGenerate& floor) {
    for (const shelter::ProceduralRoom* room : floor.rooms)
        if (room && room->leaf && room->leaf->roomContainer.indexConfig == shelter::kExitConfig) return room;
    return nullptr;
}

/// The copy of a team-mate that is down and carries a revival point. The call that downs it can
/// arrive before the copy's first state, while it is still held out of the way.
Player* DownedTeamMate(Engine& engine) {
    for (Player* p : Player::Characters())
        if (&p->engine() == &engine && p->remoteCopy && p->wait && p->StateReceived() &&
            p->gameObject().GetComponent<WaitOtherPlayer>())
            return p;
    return nullptr;
}

float Now(const Engine& engine) { return float(engine.time().time); }

/// What every peer of a room must agree on once its floor is up, as one line: the published
/// layout (its size and a digest of its bytes), where the doors are and the room's enemies.
std::string FloorDump(const Engine& engine, const ProceduralGenerate& floor) {
    const std::vector<uint8_t> layout = shelter::ToByteArray(floor.PublishedList());
    uint64_t digest = 14695981039346656037ull;  // FNV-1a
    for (uint8_t b : layout) digest = (digest ^ b) * 1099511628211ull;
    std::vector<std::string> doors, enemies;
    // Sleeping rooms count too: which rooms sleep differs from peer to peer.
    for (GameObject* object : engine.objects()) {
        if (const auto* door = object->GetComponent<shelter::ProceduralDoor>()) {
            const Vec3 p = door->transform().position();
            doors.push_back(fmt::format("({:.1f},{:.1f})", p.x, p.z));
        }
        if (const auto* view = object->GetComponent<net::NetworkView>(); view && view->resourceName().starts_with("Enemy/"))
            enemies.push_back(fmt::format("{}#{}", view->resourceName().substr(6), view->viewId()));
    }
    std::sort(doors.begin(), doors.end());
    std::sort(enemies.begin(), enemies.end());
    return fmt::format("layout {} bytes {:016x}; {} doors {}; {} enemies {}", layout.size(), digest, doors.size(),
                       fmt::join(doors, " "), enemies.size(), fmt::join(enemies, " "));
}

}  // namespace

void CoopBot::Fail(const std::string& message) {
    // Out of the room, the character went with it: what the room's play runs into then is not
    // a failure, and the bot goes on from there (alone, or ends on the network-error panel).
    const net::NetworkService* network = engine().FindSystem<net::NetworkService>();
    if (withRoom_ && network && network->offlineMode()) return;
    log::Error("Bot: {}", message);
    JoystickManager::SetAxis("Move", Vec2(0), false);
    exitCode = 1;
    failed_ = true;
    engine().RequestQuit();
}

bool CoopBot::Fight() {
    Player* player = LocalCharacter();
    if (!player || player->IsDead()) return false;
    const float now = Now(engine());
    std::vector<Enemy*> living;
    for (Enemy* e : engine().FindComponents<Enemy>()) {
        auto [it, fresh] = lastHealth_.try_emplace(e, e->health);
        if (!fresh && e->health < it->second) fighter_.lastHit = now;
        it->second = e->health;
        if (!e->die) living.push_back(e);
    }
    fighter_.Rearm();
    float distance = 0;
    // The enemies of the room the player stands in (it locks them in together) and roomless
    // ones (reinforcements); another room's are behind its doors and not on the way.
    const auto* room = player->curentRoom;
    Enemy* enemy = BotFighter::Choose(
        *player, living, [room](const Enemy& e) { return !e.curentRoom || (room && e.curentRoom == room); }, distance);
    if (!enemy) {
        BotFighter::Release();
        return false;
    }
    fighter_.Fight(*player, *enemy, distance, living, fightSteering_, now);
    return true;
}

Routine CoopBot::WalkTo(Vec3 goal, float reach, bool& arrived) {
    arrived = false;
    PathSteering steering;
    Vec3 anchor = LocalCharacter() ? LocalCharacter()->transform().position() : goal;
    // Around the room's furniture along the navigation mesh. A partial path ends as near as the
    // mesh allows: only within reach of the goal counts as there.
    const auto plan = [&](Vec3 from) {
        NavPath path = NavigationSystem::Of(engine()).CalculatePath(from, goal);
        if (path.status == NavPathStatus::Invalid || path.corners.empty()) path.corners = {goal};
        steering.Follow(std::move(path));
    };
    plan(anchor);
    float lastProgress = Now(engine());
    bool fought = false;
    while (Player* player = LocalCharacter()) {
        // Enemies in the way first; then on from wherever the fight left the player.
        if (Fight()) {
            fought = true;
            lastProgress = std::max(lastProgress, fighter_.lastHit);
            if (glm::distance(player->transform().position(), anchor) > 0.5f)
                anchor = player->transform().position(), lastProgress = Now(engine());
            if (Now(engine()) - lastProgress > kStuckSeconds) break;
            co_await Wait::FixedStep();
            continue;
        }
        if (std::exchange(fought, false)) plan(player->transform().position());
        const float left = Flat(player->transform().position(), goal);
        if (left <= reach || !steering.Step(*player)) {
            arrived = left <= std::max(reach, PathSteering::kCornerReached);
            break;
        }
        const Vec3 p = player->transform().position();
        if (glm::distance(p, anchor) > 0.5f) anchor = p, lastProgress = Now(engine());
        if (Now(engine()) - lastProgress > kStuckSeconds) break;
        co_await Wait::FixedStep();
    }
    PathSteering::Release();
}

Routine CoopBot::GoDown() {
    Player* player = LocalCharacter();
    log::Info("Bot: going down, waiting for a team-mate");
    player->MinusHealth(player->health + 1);
    const float since = Now(engine());
    co_await Wait::Until([&] {
        Player* p = LocalCharacter();
        return (p && !p->IsDead()) || Now(engine()) - since > kReviveWait;
    });
    if (!LocalCharacter() || LocalCharacter()->IsDead()) co_return Fail("nobody revived this player");
    log::Info("Bot: revived by a team-mate");
}

Routine CoopBot::Revive() {
    const float since = Now(engine());
    const auto late = [&] { return Now(engine()) - since > kReviveWait; };
    co_await Wait::Until([&] { return DownedTeamMate(engine()) || late(); });
    Ref<Player> mate(DownedTeamMate(engine()));
    if (!mate) co_return Fail("no team-mate went down");
    log::Info("Bot: a team-mate is down, going to help");
    // The copy follows its owner's stream, so the walk starts again from where it is now until
    // the revival point is in reach.
    constexpr float kReach = WaitOtherPlayer::kReach - 1;
    bool arrived = false;
    while (mate && LocalCharacter() && !late()) {
        co_await WalkTo(mate->transform().position(), kReach, arrived);
        if (arrived || !mate) break;
        co_await Wait::Seconds(0.5f);
    }
    if (!arrived || !mate) {
        const Player* self = LocalCharacter();
        co_return Fail(fmt::format("cannot reach the downed team-mate{}",
                                   self && mate ? fmt::format(" ({:.1f} units away)", glm::distance(self->transform().position(),
                                                                                                  mate->transform().position()))
                                                : std::string(self ? " (it is gone)" : " (no local player)")));
    }
    Ref<WaitOtherPlayer> point(mate->gameObject().GetComponent<WaitOtherPlayer>());
    if (!LocalCharacter() || !point) co_return Fail("the team-mate got up before help came");
    const auto near = [&] {
        const Player* self = LocalCharacter();
        return self && point && std::count(self->nearObjects.begin(), self->nearObjects.end(), point.get()) > 0;
    };
    co_await Wait::Until([&] { return near() || !point || late(); });
    if (!near()) co_return Fail("the revival point never came within reach");
    point->Use();
    co_await Wait::Until([&] { return !mate || !mate->wait || late(); });
    if (!mate || mate->wait) co_return Fail("the revival did not complete");
    log::Info("Bot: revived a team-mate");
}

Routine CoopBot::Play() {
    net::NetworkService* network = engine().FindSystem<net::NetworkService>();
    const auto players = [network] { return network ? int(network->players().size()) : 0; };
    co_await Wait::Until([&] { return network && network->inRoom() && FloorReady(CurrentShelterFloor()); });
    withRoom_ = true;
    ProceduralGenerate* floor = CurrentShelterFloor();
    Ref<ProceduralGenerate> first(floor);  // empty once the room has left this floor
    const std::string floorName = floor->settings->name;
    log::Info("Bot: on floor {} in a room of {}", floorName, players());
    if (Player* self = LocalCharacter()) fighter_.Arm(*self);
    // Before anyone else is in: whoever joins finds it lying there.
    if (role == "dropper") Drop();
    const float since = Now(engine());
    co_await Wait::Until([&] {
        return !network->inRoom() || players() >= network->room()->maxPlayers || Now(engine()) - since > kFullRoomWait;
    });
    log::Info("Bot: {} players in the room", players());
    // The last one in has had the master's objects by now.
    co_await Wait::Seconds(3);
    if (!first.get()) co_return Fail("the floor went away before the room was full");
    log::Info("Bot: floor {}", FloorDump(engine(), *floor));
    if (role == "down") co_await GoDown();
    if (role == "medic") co_await Revive();
    if (role == "looter") co_await Loot();
    if (role == "racer") co_await Race(*floor);
    if (role == "picker") co_await PickUp();
    if (role == "dropper") co_await DroppedItemTaken();
    if (role == "leaver") co_await Leave();
    if (role == "kicker") Kick();
    if (failed_) co_return;
    co_await TakeTheWayDown(*floor);
}

Routine CoopBot::FollowTheRoom() {
    net::NetworkService* network = engine().FindSystem<net::NetworkService>();
    if (!network) co_return;
    co_await Wait::Until([&] { return network->inRoom() || failed_; });
    Ref<ProceduralGenerate> roomFloor;
    // The floor played with the room, to tell the offline start of the level from it.
    co_await Wait::Until([&] {
        if (ProceduralGenerate* floor = CurrentShelterFloor(); floor && network->inRoom()) roomFloor = floor;
        return network->offlineMode() || failed_;
    });
    if (failed_) co_return;
    StopRoutine(play_);
    withRoom_ = false;
    BotFighter::Release();
    PathSteering::Release();
    const auto* hud = dynamic_cast<GameUI*>(Core::hud.get());
    if (hud && GameUI::statusHUD == GameUI::StatusHUD::oops) co_return Fail("the connection to the room was lost");
    log::Info("Bot: out of the room, playing on alone");
    play_ = StartRoutine(PlayAlone(roomFloor));
}

Routine CoopBot::PlayAlone(Ref<ProceduralGenerate> roomFloor) {
    const float since = Now(engine());
    // The level starts again offline with a floor of this peer's own.
    co_await Wait::Until([&] {
        return (!roomFloor.get() && FloorReady(CurrentShelterFloor())) || Now(engine()) - since > kMoveWait;
    });
    ProceduralGenerate* floor = CurrentShelterFloor();
    if (roomFloor.get() || !FloorReady(floor)) co_return Fail("the level did not start again alone");
    log::Info("Bot: on floor {} alone", floor->settings->name);
    if (Player* self = LocalCharacter()) fighter_.Arm(*self);
    co_await TakeTheWayDown(*floor);
}

void CoopBot::Kick() {
    auto* controller = dynamic_cast<OnlineGameController*>(Core::onlineGame.get());
    if (!controller) return Fail("no room controller to remove players with");
    controller->RefreshPlayersTable();
    for (const PlayerInfo& info : std::vector<PlayerInfo>(controller->playersInfo)) {
        if (info.pp.isLocal) continue;
        log::Info("Bot: removing {} from the room", info.pp.nickname);
        controller->DisconnectPlayer(info);
    }
}

Routine CoopBot::Leave() {
    auto* hud = dynamic_cast<GameUI*>(Core::hud.get());
    if (!hud) co_return Fail("no HUD to leave the room from");
    log::Info("Bot: leaving the room through the game menu");
    ui::Ui& ui = ui::UiSystem::Of(engine()).ui();
    hud->ShowSetting();
    co_await Wait::Frame();
    // The game menu's leave button asks first; the bot says yes.
    for (const char* path : {"GameUI/setting/pages/main/leaveRoom", "GameUI/ExitOnlineMenu/box/yes"}) {
        ui::Widget* button = ui.root().Find(path);
        if (!button || !button->Shown()) co_return Fail(fmt::format("no {} to press", path));
        button->Activate(ui);
        co_await Wait::Frame();
    }
    // Out of the room now: the bot goes on alone from the start of the level.
    co_await Wait::Seconds(30);
    Fail("the leave button did not leave the room");
}

Routine CoopBot::TakeTheWayDown(ProceduralGenerate& floor) {
    net::NetworkService* network = engine().FindSystem<net::NetworkService>();
    const bool inRoom = network && network->inRoom();
    Ref<ProceduralGenerate> first(&floor);  // empty once this peer has left the floor
    const std::string floorName = floor.settings->name;
    log::Info("Bot: walking to the exit");
    const shelter::ProceduralRoom* exit = ExitRoom(floor);
    if (!exit) co_return Fail("the floor has no exit room");
    const float tile = floor.settings->offsetTile;
    Player* player = LocalCharacter();
    PathSteering steering;
    bool planned = false;
    Vec3 anchor = player->transform().position();
    float lastProgress = Now(engine());
    while (true) {
        player = LocalCharacter();
        if (!player || !first.get()) co_return Fail("the floor went away on the way to its exit");
        const Vec3 p = player->transform().position();
        // Inside the exit room is there: the others may already stand where the path ends.
        if (InsideRoom(*exit, tile, p)) break;
        const float now = Now(engine());
        if (glm::distance(p, anchor) > 1.0f) anchor = p, lastProgress = now;
        lastProgress = std::max(lastProgress, fighter_.lastHit);
        if (now - lastProgress > kStuckSeconds) co_return Fail("stuck on the way to the exit");
        // A room entered locks its doors until its enemies are dead: fight them, then go on
        // from wherever the fight left the player.
        if (Fight()) {
            planned = false;
            co_await Wait::FixedStep();
            continue;
        }
        if (!planned) {
            auto path = PathIntoRoom(NavigationSystem::Of(engine()), *exit, tile, p);
            if (!path) co_return Fail("no path to the exit room");
            steering.Follow(std::move(*path));
            planned = true;
        }
        if (!steering.Step(*player)) break;
        co_await Wait::FixedStep();
    }
    PathSteering::Release();

    Teleport* way = engine().FindComponent<Teleport>();
    if (!way) co_return Fail("the exit room has no way down");
    Ref<Teleport> wayDown(way);
    bool arrived = false;
    co_await WalkTo(way->transform().position(), 0.5f, arrived);
    if (!wayDown || !first.get()) co_return Fail("the floor went away at its way down");
    player = LocalCharacter();
    if (!player || std::count(player->nearObjects.begin(), player->nearObjects.end(), wayDown.get()) == 0)
        co_return Fail(player ? fmt::format("the way down did not take this player ({:.1f} units from it)",
                                            Flat(player->transform().position(), wayDown->transform().position()))
                              : std::string("the way down did not take this player (no local player)"));
    log::Info("Bot: at the way down of {}, taking it to {}", floorName, wayDown->nameLevel);
    const std::string nextFloor = wayDown->nameLevel;
    wayDown->Use();
    // The way down asks first; the bot goes.
    if (auto* hud = dynamic_cast<GameUI*>(Core::hud.get()); hud && hud->shelter() && hud->shelter()->nextFloorMenu.shown) {
        log::Info("Bot: going down to {}", hud->shelter()->nextFloorMenu.level);
        hud->shelter()->nextFloorMenu.Move();
    }

    const float asked = Now(engine());
    // The waiting panel counts this peer once the master has; the room may move before that.
    const auto counted = [] {
        const auto* hud = dynamic_cast<GameUI*>(Core::hud.get());
        const WaitingPanel* panel = hud ? hud->waitingPanel() : nullptr;
        return panel && panel->shown() && panel->selfReady() ? panel : nullptr;
    };
    co_await Wait::Until([&] { return !first.get() || counted() || Now(engine()) - asked > kMoveWait; });
    if (const WaitingPanel* panel = counted()) {
        log::Info("Bot: the waiting panel shows {} of the room ready", panel->countText());
        if (!screenshot.empty() && renderer && !screenshotTaken) {
            co_await Wait::Frame();  // drawn once
            if (auto saved = renderer->SaveScreenshot(screenshot); saved) {
                screenshotTaken = true;
                log::Info("Bot: screenshot of the waiting panel written to {}", screenshot.string());
            } else {
                log::Error("{}", saved.error());
            }
        }
    }
    co_await Wait::Until([&] {
        return (!first.get() && FloorReady(CurrentShelterFloor())) || Now(engine()) - asked > kMoveWait;
    });
    ProceduralGenerate* next = CurrentShelterFloor();
    if (first.get() || !FloorReady(next))
        co_return Fail((inRoom ? "the room did not move on to " : "did not move on to ") + nextFloor);
    if (inRoom)
        log::Info("Bot: reached {} in a room of {}", next->settings->name, network->players().size());
    else
        log::Info("Bot: reached {} alone", next->settings->name);
    co_await Wait::Seconds(2);  // what this peer sent last reaches the others before it leaves
    engine().RequestQuit();
}

}  // namespace hd::app
