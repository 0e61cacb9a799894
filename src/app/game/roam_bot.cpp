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
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace hd::app {
namespace {

constexpr float kStuckSeconds = 20;
constexpr float kCornerReached = 0.8f;
constexpr int kMostLegs = 40;
constexpr float kEntranceClearance = 5;
constexpr int kSettlingFrames = 10;

/// The process's peak resident memory in megabytes (0 where it cannot be read).
long PeakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    return 0;
}

/// True when the path comes within `radius` of `point` (on the ground plane).
bool PassesNear(const NavPath& path, Vec3 from, Vec3 point, float radius) {
    const Vec2 c(point.x, point.z);
    Vec2 a(from.x, from.z);
    for (const Vec3& corner : path.corners) {
        const Vec2 b(corner.x, corner.z), ab = b - a;
        const float t = glm::dot(ab, ab) > 0 ? glm::clamp(glm::dot(c - a, ab) / glm::dot(ab, ab), 0.f, 1.f) : 0.f;
        if (glm::distance(a + t * ab, c) < radius) return true;
        a = b;
    }
    return false;
}

/// Main-pass draw items of the ground and the merged groups of the active chunks: the most that
/// any one chunk has of one material (goal 1), and how many chunks have any.
std::pair<int, int> ChunkDrawItems(const ProceduralOpenWorld& world) {
    int most = 0, chunks = 0;
    for (const Chunk* chunk : world.currentChunks) {
        std::map<const Material*, int> perMaterial;
        for (GameObject* group : {chunk->go, chunk->colliderGO, chunk->nonColliderGO}) {
            const MeshRenderer* renderer = group ? group->GetComponent<MeshRenderer>() : nullptr;
            if (!renderer || !renderer->enabled() || !group->activeInHierarchy()) continue;
            for (const auto& material : renderer->materials) ++perMaterial[material.get()];
        }
        if (!perMaterial.empty()) ++chunks;
        for (const auto& [material, count] : perMaterial) most = std::max(most, count);
    }
    return {most, chunks};
}

/// CPU time this thread has used, in milliseconds: a step's own work, without the time the
/// thread waited for a core on a busy machine.
double ThreadCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

}  // namespace

Routine RoamBot::Roam() {
    // A world that cannot be built spawns no player: the run ends there with the error.
    co_await Wait::Until([] {
        ProceduralOpenWorld* world = CurrentWorld();
        return world && (!world->failure().empty() || (world->ready() && dynamic_cast<Player*>(Core::player.get()) != nullptr));
    });
    ProceduralOpenWorld* world = CurrentWorld();
    if (!world->failure().empty()) {
        log::Error("Bot: no world to roam");
        exitCode = 1;
        engine().RequestQuit();
        co_return;
    }
    NavigationSystem& navigation = NavigationSystem::Of(engine());
    co_await Drive();
    std::set<const Chunk*> crossed, tried;
    float lastProgress = float(engine().time().time);
    auto lastFrame = std::chrono::steady_clock::now();
    double lastCpu = ThreadCpuMilliseconds();
    double longest = 0, firstFrames = 0, longestCpu = 0;
    int frames = 0, mostItems = 0, mostDraws = 0;
    size_t chunksAtMost = 0;
    const Renderer* renderer = engine().FindSystem<Renderer>();
    const auto noteChunk = [&](Vec3 p) {
        const MapCell* cell = world ? world->mapGrid.Find(p) : nullptr;
        if (!cell || !crossed.insert(cell->chunk).second) return false;
        log::Info("Bot: crossed {} ({} so far)", cell->chunk->go->name(), crossed.size());
        return true;
    };
    if (Core::player) noteChunk(Core::player->transform().position());
    const Vec3 entrance = world && world->content
                              ? world->content->spawnCenter + world->content->shelterEntranceOffset
                              : Vec3(-1e6f);
    // Each leg heads for the middle of the nearest chunk not yet crossed and ends as soon as the
    // player stands in a new chunk, so the route stays short.
    for (int leg = 0; int(crossed.size()) < kChunksToCross && leg < kMostLegs; ++leg) {
        auto* player = dynamic_cast<Player*>(Core::player.get());
        if (!player || !world) break;
        const Vec3 from = player->transform().position();
        const Chunk* target = nullptr;
        for (const auto& chunk : world->chunks)
            if (!crossed.count(chunk.get()) && !tried.count(chunk.get()) &&
                (!target || Flat(chunk->position, from) < Flat(target->position, from)))
                target = chunk.get();
        if (!target) break;
        NavPath path = navigation.CalculatePath(from, target->position);
        // The shelter's entrance would take the player down into the shelter: legs keep clear.
        if (PassesNear(path, from, entrance, kEntranceClearance)) {
            tried.insert(target);
            continue;
        }
        if (path.corners.empty()) {
            tried.insert(target);
            log::Error("Bot: no path from ({:.0f}, {:.0f}) towards {}", from.x, from.z, target->go->name());
            continue;
        }
        size_t corner = 0;
        Vec3 anchor = from;
        for (;;) {
            player = dynamic_cast<Player*>(Core::player.get());
            if (!player) break;
            const Vec3 p = player->transform().position();
            if (noteChunk(p)) break;  // a new chunk: the next leg
            while (corner < path.corners.size() && Flat(p, path.corners[corner]) < kCornerReached) ++corner;
            if (corner >= path.corners.size()) {  // the path ended before a new chunk
                tried.insert(target);
                break;
            }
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
            const double cpu = ThreadCpuMilliseconds();
            const double cpuMs = cpu - lastCpu;
            lastCpu = cpu;
            // The first frames after the spawn deactivate most chunks at once; they are reported apart.
            if (++frames <= kSettlingFrames) {
                firstFrames = std::max(firstFrames, ms);
            } else {
                longest = std::max(longest, ms);
                longestCpu = std::max(longestCpu, cpuMs);
            }
            if (renderer && renderer->stats().visibleItems > mostItems) {
                mostItems = renderer->stats().visibleItems;
                mostDraws = renderer->stats().drawCalls;
                chunksAtMost = world->currentChunks.size();
            }
        }
    }
    JoystickManager::SetAxis("Move", Vec2(0), false);
    log::Info("Bot: crossed {} chunks", crossed.size());
    log::Info("Bot: longest step {:.1f} ms ({:.1f} ms of the main thread's own work) over {} steps (first {} steps: "
              "{:.1f} ms); peak memory {} MB",
              longest, longestCpu, frames, kSettlingFrames, firstFrames, PeakResidentMegabytes());
    // Main-pass items (sub-meshes in the camera's view) at their most, with the active chunks
    // then; the backend's calls include the shadow and overlay passes.
    log::Info("Bot: at most {} main-pass items with {} chunks active ({} backend draw calls)", mostItems, chunksAtMost,
              mostDraws);
    if (world) {
        const auto [perMaterial, drawnChunks] = ChunkDrawItems(*world);
        log::Info("Bot: ground and merged groups draw at most {} per material in a chunk ({} chunks drawn)",
                  perMaterial, drawnChunks);
    }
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
