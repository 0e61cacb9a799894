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
constexpr float kCarCornerReached = 3;
constexpr float kLookAhead = 5;
constexpr float kCruiseSpeed = 20;
constexpr float kCarHeldSeconds = 8;  // no new chunk by car for this long: on foot  // the car's own speed read-out; about 11 units a second
constexpr float kHeldSeconds = 3;     // a car that moved less than a unit in this time is held up
constexpr float kBackOffSeconds = 1.5f;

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

/// The route of a path from `from`: its start, then its corners.
std::vector<Vec3> PathFrom(Vec3 from, const NavPath& path) {
    std::vector<Vec3> route{from};
    route.insert(route.end(), path.corners.begin(), path.corners.end());
    return route;
}

/// The point `ahead` units along `route` beyond where `p` falls on it (on the ground plane), so
/// a car keeps to the route's line instead of cutting its corners. `segment` is the piece of
/// the route `p` falls on; it moves on as `p` passes a piece's end.
Vec3 AimAlong(const std::vector<Vec3>& route, size_t& segment, Vec3 p, float ahead) {
    const auto flat = [](Vec3 v) { return Vec2(v.x, v.z); };
    for (; segment + 1 < route.size(); ++segment) {
        const Vec2 a = flat(route[segment]), ab = flat(route[segment + 1]) - a;
        const float length2 = glm::dot(ab, ab);
        const float t = length2 > 0 ? glm::dot(flat(p) - a, ab) / length2 : 1;
        if (t >= 1) continue;
        Vec2 from = a + std::max(t, 0.f) * ab;
        for (size_t i = segment + 1; i < route.size(); ++i) {
            const Vec2 to = flat(route[i]);
            const float d = glm::distance(from, to);
            if (d >= ahead) {
                const Vec2 at = from + (to - from) * (ahead / d);
                return {at.x, p.y, at.y};
            }
            ahead -= d;
            from = to;
        }
        break;
    }
    return route.back();
}

/// The stick that drives `car` towards `point` at full throttle: it steers to the side the point
/// lies on, in proportion to the turn still to make.
Vec2 DriveStick(const CarController& car, Vec3 point) {
    const Transform& t = car.transform();
    Vec3 to = point - t.position(), forward = t.forward();
    to.y = forward.y = 0;
    if (glm::length(to) < 1e-3f || glm::length(forward) < 1e-3f) return Vec2(0);
    to = glm::normalize(to);
    const float turn = glm::degrees(std::acos(glm::clamp(glm::dot(glm::normalize(forward), to), -1.f, 1.f)));
    const float side = glm::dot(to, t.right()) >= 0 ? 1.f : -1.f;
    return {side * glm::clamp(turn / std::max(car.maxSteeringAngle, 1.f), 0.f, 1.f), 1.f};
}

}  // namespace

void RoamBot::StepClock::Tick(const Renderer* renderer, const ProceduralOpenWorld& world) {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last).count();
    last = now;
    const double cpu = ThreadCpuMilliseconds();
    const double cpuMs = cpu - lastCpu;
    lastCpu = cpu;
    // The first steps after the spawn deactivate most chunks at once; they are reported apart.
    if (++steps <= kSettlingFrames) {
        firstSteps = std::max(firstSteps, ms);
    } else {
        longest = std::max(longest, ms);
        longestCpu = std::max(longestCpu, cpuMs);
    }
    if (renderer && renderer->stats().visibleItems > mostItems) {
        mostItems = renderer->stats().visibleItems;
        mostDraws = renderer->stats().drawCalls;
        chunksAtMost = world.currentChunks.size();
    }
}

void RoamBot::StepClock::Start() {
    last = std::chrono::steady_clock::now();
    lastCpu = ThreadCpuMilliseconds();
}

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
    clock_.Start();
    co_await EnterCar();
    if (car_ && car_->seated()) co_await Legs(*world, true);
    const size_t drivenChunks = crossed_.size();
    if (CarController* car = car_.get(); car && car->seated()) {
        JoystickManager::SetAxis("Move", Vec2(0), false);
        log::Info("Bot: drove {:.0f} units across {} chunks (speed {:.1f})", driven_, drivenChunks, car->Speed());
        car->Use();
    }
    if (exitCode == 0 && int(crossed_.size()) < kChunksToCross) co_await Legs(*world, false);
    log::Info("Bot: crossed {} chunks", crossed_.size());
    log::Info("Bot: longest step {:.1f} ms ({:.1f} ms of the main thread's own work) over {} steps (first {} steps: "
              "{:.1f} ms); peak memory {} MB",
              clock_.longest, clock_.longestCpu, clock_.steps, kSettlingFrames, clock_.firstSteps, PeakResidentMegabytes());
    // Main-pass items (sub-meshes in the camera's view) at their most, with the active chunks
    // then; the backend's calls include the shadow and overlay passes.
    log::Info("Bot: at most {} main-pass items with {} chunks active ({} backend draw calls)", clock_.mostItems,
              clock_.chunksAtMost, clock_.mostDraws);
    const auto [perMaterial, drawnChunks] = ChunkDrawItems(*world);
    log::Info("Bot: ground and merged groups draw at most {} per material in a chunk ({} chunks drawn)", perMaterial,
              drawnChunks);
    if (int(crossed_.size()) < kChunksToCross) exitCode = 1;
    if (exitCode == 0) {
        co_await BuildWall();
        co_await OpenMap();
    }
    engine().RequestQuit();
}

Routine RoamBot::EnterCar() {
    CarController* car = nullptr;
    for (CarController* c : engine().FindComponents<CarController>()) car = c;
    auto* player = dynamic_cast<Player*>(Core::player.get());
    if (!car || !player) {
        log::Error("Bot: there is no car");
        exitCode = 1;
        co_return;
    }
    const Renderer* renderer = engine().FindSystem<Renderer>();
    for (int step = 0; step < 60 * 10 && Flat(player->transform().position(), car->transform().position()) > 2.5f; ++step) {
        JoystickManager::SetAxis("Move", StickFor(*player, car->transform().position() - player->transform().position()), true);
        co_await Wait::FixedStep();
        clock_.Tick(renderer, *CurrentWorld());
    }
    JoystickManager::SetAxis("Move", Vec2(0), false);
    car->Use();
    if (!car->seated()) {
        log::Error("Bot: could not get into the car");
        exitCode = 1;
        co_return;
    }
    car_ = car;
}

bool RoamBot::NoteChunk(const ProceduralOpenWorld& world, Vec3 p) {
    const MapCell* cell = world.mapGrid.Find(p);
    if (!cell || !crossed_.insert(cell->chunk).second) return false;
    lastChunkAt_ = float(engine().time().time);
    log::Info("Bot: crossed {} ({} so far{})", cell->chunk->go->name(), crossed_.size(), car_ && car_->seated() ? ", driving" : "");
    return true;
}

Routine RoamBot::Legs(ProceduralOpenWorld& world, bool driving) {
    NavigationSystem& navigation = NavigationSystem::Of(engine());
    const Renderer* renderer = engine().FindSystem<Renderer>();
    const Vec3 entrance = world.content ? world.content->spawnCenter + world.content->shelterEntranceOffset : Vec3(-1e6f);
    if (Core::player) NoteChunk(world, Core::player->transform().position());
    lastChunkAt_ = float(engine().time().time);
    std::set<const Chunk*> tried;
    // Each leg follows the navigation path to the middle of the nearest chunk not yet crossed
    // and ends as soon as the player stands in a new chunk, so the route stays short. A car held
    // up by something backs off for a moment, steering the other way; one that reaches no new
    // chunk for a while is left behind and the legs go on on foot.
    for (int leg = 0; int(crossed_.size()) < kChunksToCross && leg < kMostLegs; ++leg) {
        auto* player = dynamic_cast<Player*>(Core::player.get());
        CarController* car = car_.get();
        if (!player || (driving && (!car || !car->seated()))) break;
        const Vec3 from = driving ? car->transform().position() : player->transform().position();
        const Chunk* target = nullptr;
        for (const auto& chunk : world.chunks)
            if (!crossed_.count(chunk.get()) && !tried.count(chunk.get()) &&
                (!target || Flat(chunk->position, from) < Flat(target->position, from)))
                target = chunk.get();
        if (!target) break;
        NavPath path = navigation.CalculatePath(from, target->position);
        // The shelter's entrance would take the player down into the shelter: legs keep clear.
        if (path.corners.empty() || PassesNear(path, from, entrance, kEntranceClearance)) {
            if (path.corners.empty()) log::Error("Bot: no path from ({:.0f}, {:.0f}) towards {}", from.x, from.z, target->go->name());
            tried.insert(target);
            continue;
        }
        std::vector<Vec3> route = PathFrom(from, path);
        size_t segment = 0;
        float movedAt = float(engine().time().time), backUntil = -1;
        bool backing = false;
        Vec3 anchor = from;
        for (;;) {
            player = dynamic_cast<Player*>(Core::player.get());
            car = car_.get();
            if (!player || (driving && (!car || !car->seated()))) break;
            const Vec3 p = driving ? car->transform().position() : player->transform().position();
            const float now = float(engine().time().time);
            if (NoteChunk(world, player->transform().position())) break;  // a new chunk: the next leg
            if (glm::distance(p, anchor) > 1.0f) {
                anchor = p;
                movedAt = now;
            }
            if (driving && now - lastChunkAt_ > kCarHeldSeconds) {
                log::Info("Bot: the car reached no new chunk for {} s at ({:.0f}, {:.0f}); on foot from here",
                          kCarHeldSeconds, p.x, p.z);
                JoystickManager::SetAxis("Move", Vec2(0), false);
                co_return;
            }
            if (!driving && now - movedAt > kStuckSeconds) {
                log::Error("Bot: stuck for {} s at ({:.1f}, {:.1f}, {:.1f})", kStuckSeconds, p.x, p.y, p.z);
                JoystickManager::SetAxis("Move", Vec2(0), false);
                exitCode = 1;
                co_return;
            }
            if (driving && now - movedAt > kHeldSeconds && now > backUntil) {
                backUntil = now + kBackOffSeconds;
                movedAt = backUntil;
                backing = true;
            }
            if (backing && now >= backUntil) {  // backed off: a new path from here
                backing = false;
                const NavPath again = navigation.CalculatePath(p, target->position);
                if (again.corners.empty()) {
                    tried.insert(target);
                    break;
                }
                route = PathFrom(p, again);
                segment = 0;
            }
            const Vec3 aim = AimAlong(route, segment, p, driving ? kLookAhead : kCornerReached);
            if (segment + 1 >= route.size() || Flat(p, route.back()) < (driving ? kCarCornerReached : kCornerReached)) {
                tried.insert(target);  // the path ended before a new chunk
                break;
            }
            Vec2 stick = StickFor(*player, aim - p);
            if (driving) {
                stick = DriveStick(*car, aim);
                if (car->Speed() > kCruiseSpeed) stick.y = 0;
                if (backing) stick = {-stick.x, -1};
            }
            JoystickManager::SetAxis("Move", stick, true);
            const Vec3 before = p;
            co_await Wait::FixedStep();
            if (CarController* moved = car_.get(); moved && driving) driven_ += Flat(moved->transform().position(), before);
            clock_.Tick(renderer, world);
        }
    }
    JoystickManager::SetAxis("Move", Vec2(0), false);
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
