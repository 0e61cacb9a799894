#include "app/game/roam_bot.h"

#include "app/game/bot_steering.h"
#include "app/game/world_building.h"
#include "building/building_system.h"
#include "core/event_manager.h"
#include "core/player_information_static.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "items/item.h"
#include "app/game/world_level.h"
#include "core/core.h"
#include "core/level_contracts.h"
#include "player/car_controller.h"
#include "openworld/procedural_open_world.h"
#include "platform/core/log.h"
#include "platform/navigation/navigation.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"
#include "player/player.h"
#include "ui/controls/controls.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <string>

namespace hd::app {
namespace {

constexpr float kStuckSeconds = 20;
constexpr float kCornerReached = 0.8f;
constexpr float kLeg = 90;  // length of one leg of the route
constexpr int kSettlingFrames = 10;

/// The process's peak resident memory in megabytes (0 where it cannot be read).
long PeakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    return 0;
}

}  // namespace

Routine RoamBot::Roam() {
    co_await Wait::Until([] {
        ProceduralOpenWorld* world = CurrentWorld();
        return world && (world->ready() || !world->failure().empty()) && dynamic_cast<Player*>(Core::player.get()) != nullptr;
    });
    ProceduralOpenWorld* world = CurrentWorld();
    NavigationSystem& navigation = NavigationSystem::Of(engine());
    co_await Drive();
    std::set<const Chunk*> crossed;
    // A square spiral out from the spawn: every leg reaches new chunks.
    const Vec3 directions[] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    float lastProgress = float(engine().time().time);
    auto lastFrame = std::chrono::steady_clock::now();
    double longest = 0, firstFrames = 0;
    int frames = 0, mostItems = 0, mostDraws = 0;
    size_t chunksAtMost = 0;
    const Renderer* renderer = engine().FindSystem<Renderer>();
    for (int leg = 0; int(crossed.size()) < kChunksToCross && leg < 16; ++leg) {
        auto* player = dynamic_cast<Player*>(Core::player.get());
        if (!player || !world) break;
        const Vec3 from = player->transform().position();
        const float size = float(world->mapGrid.size);
        Vec3 goal = from + directions[leg % 4] * (kLeg * float(1 + leg / 2));
        goal = glm::clamp(goal, Vec3(24, 0, 24), Vec3(size - 24, 0, size - 24));
        NavPath path = navigation.CalculatePath(from, goal);
        if (path.corners.empty()) {
            log::Error("Bot: no path from ({:.0f}, {:.0f}) towards ({:.0f}, {:.0f})", from.x, from.z, goal.x, goal.z);
            continue;
        }
        size_t corner = 0;
        Vec3 anchor = from;
        for (;;) {
            player = dynamic_cast<Player*>(Core::player.get());
            if (!player) break;
            const Vec3 p = player->transform().position();
            if (const MapCell* cell = world->mapGrid.Find(p); cell && crossed.insert(cell->chunk).second)
                log::Info("Bot: crossed {} ({} so far)", cell->chunk->go->name(), crossed.size());
            if (int(crossed.size()) >= kChunksToCross) break;
            while (corner < path.corners.size() && Flat(p, path.corners[corner]) < kCornerReached) ++corner;
            if (corner >= path.corners.size()) break;  // this leg is done
            JoystickManager::SetAxis("Move", StickFor(*player, path.corners[corner] - p), true);
            const float now = float(engine().time().time);
            if (glm::distance(p, anchor) > 1.0f) {
                anchor = p;
                lastProgress = now;
            }
            if (now - lastProgress > kStuckSeconds) {
                log::Error("Bot: stuck for {} s at ({:.1f}, {:.1f}, {:.1f})", kStuckSeconds, p.x, p.y, p.z);
                JoystickManager::SetAxis("Move", Vec2(0), false);
                exitCode = 1;
                engine().RequestQuit();
                co_return;
            }
            co_await Wait::FixedStep();
            const auto frameEnd = std::chrono::steady_clock::now();
            const double ms = std::chrono::duration<double, std::milli>(frameEnd - lastFrame).count();
            lastFrame = frameEnd;
            // The first frames after the spawn deactivate most chunks at once; they are reported apart.
            if (++frames <= kSettlingFrames) firstFrames = std::max(firstFrames, ms);
            else longest = std::max(longest, ms);
            if (renderer && renderer->stats().visibleItems > mostItems) {
                mostItems = renderer->stats().visibleItems;
                mostDraws = renderer->stats().drawCalls;
                chunksAtMost = world->currentChunks.size();
            }
        }
    }
    JoystickManager::SetAxis("Move", Vec2(0), false);
    log::Info("Bot: crossed {} chunks", crossed.size());
    log::Info("Bot: longest step {:.1f} ms over {} steps (first {} steps: {:.1f} ms); peak memory {} MB", longest, frames,
              kSettlingFrames, firstFrames, PeakResidentMegabytes());
    // Main-pass items (sub-meshes in the camera's view) at their most, with the active chunks
    // then; the backend's calls include the shadow and overlay passes.
    log::Info("Bot: at most {} main-pass items with {} chunks active ({} backend draw calls)", mostItems, chunksAtMost,
              mostDraws);
    if (int(crossed.size()) < kChunksToCross) exitCode = 1;
    co_await BuildWall();
    co_await OpenMap();
    engine().RequestQuit();
}

Routine RoamBot::Drive() {
    // To the car, in, full throttle for a while, and out again.
    CarController* car = nullptr;
    for (CarController* c : engine().FindComponents<CarController>()) car = c;
    auto* player = dynamic_cast<Player*>(Core::player.get());
    if (!car || !player) {
        log::Error("Bot: there is no car");
        exitCode = 1;
        co_return;
    }
    for (int step = 0; step < 60 * 10 && Flat(player->transform().position(), car->transform().position()) > 2.5f; ++step) {
        JoystickManager::SetAxis("Move", StickFor(*player, car->transform().position() - player->transform().position()), true);
        co_await Wait::FixedStep();
    }
    JoystickManager::SetAxis("Move", Vec2(0), false);
    car->Use();
    if (!car->seated()) {
        log::Error("Bot: could not get into the car");
        exitCode = 1;
        co_return;
    }
    const Vec3 start = car->transform().position();
    for (int step = 0; step < 60 * 6; ++step) {
        JoystickManager::SetAxis("Move", Vec2(0, 1), true);
        co_await Wait::FixedStep();
    }
    JoystickManager::SetAxis("Move", Vec2(0), false);
    const float driven = Flat(car->transform().position(), start);
    car->Use();
    log::Info("Bot: drove {:.0f} units (speed {:.1f})", driven, car->Speed());
}

Routine RoamBot::BuildWall() {
    // The bot is given two walls and places one beside the player, then closes the panel.
    ProceduralOpenWorld* world = CurrentWorld();
    auto* controls = world ? world->gameObject().GetComponent<BuildingControls>() : nullptr;
    PlayerInformationStatic* pis = Core::pis.get();
    auto* inventory = pis ? dynamic_cast<PlayerInventory*>(pis->inventory) : nullptr;
    const InventoryScript* catalogue = &Catalogue();
    const Item* wall = catalogue->FindByName("Item.WoodenWall");
    if (!controls || !inventory || !wall || !Core::player) {
        log::Error("Bot: building is not available");
        exitCode = 1;
        co_return;
    }
    inventory->AddItem(FastItem(wall->ID, int(TypeItem::build), 2, 100), true);
    const int before = inventory->GetCountItem(*wall);
    controls->Toggle();
    GameHud* hud = Core::hud.get();
    const auto hudShown = [this] {
        ui::UiSystem* ui = ui::UiSystem::Find(engine());
        const ui::Widget* panel = ui ? ui->ui().root().Find("GameUI/HUD") : nullptr;
        return panel && panel->visible;
    };
    if (hud && hud->IsScreenOpen() && !hudShown()) {
        log::Info("Bot: building hides the HUD and pauses the player's controls");
    } else {
        log::Error("Bot: the building screen did not hide the HUD and pause the player's controls");
        exitCode = 1;
    }
    const Vec3 at = Core::player->transform().position() + Vec3(3, 0, 3);
    EventManager::OnPositionBuild(Vec3(std::floor(at.x), 0, std::floor(at.z)));
    Ref<GameObject> structure = controls->system->currentObject;
    controls->system->OnCompleteBuild();
    controls->Toggle();
    if (!hud || hud->IsScreenOpen() || !hudShown()) {
        log::Error("Bot: the HUD stays hidden or the controls paused after building");
        exitCode = 1;
    }
    for (int i = 0; i < 5; ++i) co_await Wait::Frame();
    const int after = inventory->GetCountItem(*wall);
    if (structure && after == before - 1) {
        log::Info("Bot: built {} at ({:.0f}, {:.0f})", wall->name, at.x, at.z);
    } else {
        log::Error("Bot: the wall was not built (structure {}, {} walls before, {} after)", structure ? "kept" : "gone", before, after);
        exitCode = 1;
    }
}

Routine RoamBot::OpenMap() {
    JoystickManager::SetAxis("Map", true);
    for (int i = 0; i < 5; ++i) co_await Wait::Frame();
    JoystickManager::SetAxis("Map", false);
    GameHud* hud = Core::hud.get();
    if (hud && hud->IsScreenOpen()) {
        log::Info("Bot: opened the map");
    } else {
        log::Error("Bot: the map did not open");
        exitCode = 1;
    }
    for (int i = 0; i < 10; ++i) co_await Wait::Frame();
}

Routine MapBot::Show() {
    co_await Wait::Until([] {
        ProceduralOpenWorld* world = CurrentWorld();
        return world && world->ready() && dynamic_cast<Player*>(Core::player.get()) != nullptr;
    });
    // A short walk clears a strip of fog, then the map stays open.
    auto* player = dynamic_cast<Player*>(Core::player.get());
    for (int step = 0; player && step < 60 * kWalkSeconds; ++step) {
        JoystickManager::SetAxis("Move", StickFor(*player, Vec3(1, 0, 0.4f)), true);
        co_await Wait::FixedStep();
        player = dynamic_cast<Player*>(Core::player.get());
    }
    JoystickManager::SetAxis("Move", Vec2(0), false);
    if (openMap) co_await OpenMap();
    engine().RequestQuit();
}

}  // namespace hd::app
