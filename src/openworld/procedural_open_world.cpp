/*
 * Builds the open world from a decoded map over many frames, then switches its chunks on and off
 * around the players. Awake marks the game as loading, and Start launches LoadScene for single
 * player and the master or LoadSceneClient for the others. Both run LoadMap, size mapGrid, run
 * CreateMap and end in FinishLoading, stopping early once Fail has set failed_. The steps of
 * CreateMap build on each other: chunks, the grid that points to them, objects placed through the
 * grid, navigation, enemies and finally the merged meshes. From then on Update does the streaming.
 */
#include "openworld/procedural_open_world.h"

#include "core/core.h"
#include "core/event_manager.h"
#include "core/game_services.h"
#include "core/player_information_static.h"
#include "openworld/day_manager.h"
#include "openworld/map_file.h"
#include "openworld/monument_object.h"
#include "platform/core/log.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/colliders.h"
#include "platform/render/mesh_merge.h"
#include "platform/resources/resources.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace hd {
namespace {

// The decoded map of this run, kept across world loads.
std::unique_ptr<MapSerializable>& Held() {
    // Empty until LoadMap fills it. Core::mapSerializable points to the same object, so both have
    // to be reset together.
    static std::unique_ptr<MapSerializable> map;
    return map;
}

/// The group's merge, added on first use.
AdvancedMergeMesh& MergeOf(GameObject& group) {
    auto* merge = group.GetComponent<AdvancedMergeMesh>();
    return merge ? *merge : group.AddComponent<AdvancedMergeMesh>();
}

// How much a build loop does before it waits for the next frame. Larger values finish loading in
// fewer frames but make each of them longer.
constexpr int kPlacedPerFrame = 100;
constexpr int kDecorationPerFrame = 100;
constexpr int kEnemiesPerFrame = 50;
constexpr int kOtherPlayerSide = 30;  // chunks kept around each other player on the master

}  // namespace

// Returns the coordinates of one axis; CreateEnemy pairs them for x and z. With worldSize 100,
// borderEnviroment 10 and step 20 this gives 10, 30, 50 and 70 (90 fails the strict comparison),
// so 16 squares. Online the step doubles to 40, which leaves 10 and 50 and so 4 squares.
std::vector<int> EnemyLattice(const OpenWorldSetting& setting, bool online) {
    // A step of 0 would never leave the loop, so it is raised to 1.
    const int step = std::max(1, online ? 2 * setting.step : setting.step);
    std::vector<int> points;
    for (int v = setting.borderEnviroment; v < setting.worldSize - setting.borderEnviroment; v += step) points.push_back(v);
    return points;
}

GameObject& InstantiatePiece(Engine& engine, const WorldPiece& piece, Vec3 position, Quat rotation, Transform* parent,
                             bool collider) {
    GameObject& object = engine.CreateObject(piece.name);
    object.transform().SetParent(parent, false);
    object.transform().SetPositionAndRotation(position, rotation);
    object.AddComponent<MeshFilter>().mesh = piece.mesh;
    object.AddComponent<MeshRenderer>().materials = piece.materials;
    if (collider) object.AddComponent<MeshCollider>().SetMesh(piece.mesh);
    return object;
}

void WorldHost::WorldFailed(std::string_view message) { log::Error("The open world cannot be built: {}", message); }

WorldHost& DefaultWorldHost() {
    static WorldHost host;
    return host;
}

const MapSerializable* ProceduralOpenWorld::HeldMap() { return Held().get(); }

// Call this only when no built world still uses the map, since chunks hold pointers to its sites.
void ProceduralOpenWorld::ForgetMap() {
    Held().reset();
    Core::mapSerializable = nullptr;
}

WorldHost& ProceduralOpenWorld::services() const { return host ? *host : DefaultWorldHost(); }

bool ProceduralOpenWorld::online() const {
    WorldNetwork* net = services().network();
    return net && net->inRoom();
}

// Without a room the local game counts as master, which sends single player through LoadScene and
// CreateEnemy.
bool ProceduralOpenWorld::isMaster() const { return !online() || services().network()->isMaster(); }

void ProceduralOpenWorld::Status(const char* key) { services().ShowStatusLoading(key); }

// Records and reports the failure but stops nothing itself, so a routine has to test failed_ after
// each awaited step that may end up here.
void ProceduralOpenWorld::Fail(std::string message) {
    failed_ = true;
    failure_ = message;
    services().WorldFailed(message);
}

int ProceduralOpenWorld::AddInitMonument(std::function<void()> handler) {
    const int id = nextInitHandler_++;
    OnInitMonumentEvent.emplace(id, std::move(handler));
    return id;
}

void ProceduralOpenWorld::Awake() {
    Core::openWorldMap = this;
    Core::loading = true;
    // The lambda holds this, so OnDestroy has to remove it by the stored handle before the world
    // is gone.
    spawnHandler_ = EventManager::_OnSpawnPlayer.Add([this] {
        const Vec3 at = SpawnPosition();
        log::Info("The player appears at ({:.0f}, {:.0f})", at.x, at.z);
        services().SpawnPlayer(at, Quat(1, 0, 0, 0));
    });
}

void ProceduralOpenWorld::OnDestroy() {
    EventManager::_OnSpawnPlayer.Remove(spawnHandler_);
    MonumentObject::ForgetWorld(*this);
}

void ProceduralOpenWorld::Start() {
    random.Seed(seed);
    if (!content) return Fail("the world has no content");
    if (content->setting.maps.empty()) return Fail("the world settings name no map");
    if (isMaster()) StartRoutine(LoadScene());
    else StartRoutine(LoadSceneClient());
}

// With worldSize 200 a saved (3, 50) becomes (3.5, 0.1, 50.5), the middle of its square, while (2,
// 50) is too near the wall and gives way to spawnCenter. Without content the size is 0, so no
// saved place can pass the range test and the result is the origin.
Vec3 ProceduralOpenWorld::SpawnPosition() const {
    const int size = content ? content->setting.worldSize : 0;
    if (PlayerInformationStatic* pis = Core::pis.get()) {
        const BrimVector& saved = pis->playerPositionOnWorld;
        // A saved place inside the world (away from the walls) is kept; anything else starts anew.
        if ((saved.x != 0 || saved.z != 0) && saved.x > 2 && saved.z > 2 && saved.x < size - 2 && saved.z < size - 2)
            return {float(saved.x) + 0.5f, 0.1f, float(saved.z) + 0.5f};
    }
    return content ? content->spawnCenter + Vec3(0, 0.1f, 0) : Vec3(0);
}

// The caller must pass an index that lies within setting.maps. If the wanted map is already held,
// nothing is read and the routine only waits for the end of the frame. After a failed read the
// holder stays empty, so a later world load tries again.
Routine ProceduralOpenWorld::LoadMap(int indexMap) {
    const std::string& name = content->setting.maps[size_t(indexMap)];
    std::unique_ptr<MapSerializable>& held = Held();
    if (!held || held->name != name) {  // a different map than the one held is read anew
        // The old map is released before the new one is read, so the two are not in memory
        // together, and the global pointer is cleared with it so that it does not dangle.
        held.reset();
        Core::mapSerializable = nullptr;
        const std::string path = "Maps/" + name;
        const auto started = std::chrono::steady_clock::now();
        // The build steps use the chunk, kind and piece indices of the records directly, so the
        // loaded map has to fit the size and counts passed here.
        auto loaded = LoadMapFile(name, content->setting.worldSize, content->setting.Counts());
        if (!loaded) {
            Fail(loaded.error());
            co_return;
        }
        held = std::make_unique<MapSerializable>(std::move(*loaded));
        Core::mapSerializable = held.get();
        log::Info("Map {} read in {:.0f} ms", path,
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        log::Info("Load file success: {}", path);
        co_await Wait::EndOfFrame();
    }
    Core::mapSerializable = held.get();
    co_await Wait::EndOfFrame();
}

Routine ProceduralOpenWorld::LoadScene() {
    Status("OpenWorld.DownloadSave");
    // The cloud copy may still replace the saved game (the wait is bounded by the services).
    while (Core::social && !Core::social->StartupSettled()) co_await Wait::Frame();
    const int maps = int(content->setting.maps.size());
    PlayerInformationStatic* pis = Core::pis.get();
    int indexMap = pis ? pis->indexMap : -1;
    if (indexMap < 0 || indexMap >= maps) {
        // No map chosen yet (or one this content no longer has): draw one and keep it.
        if (indexMap >= maps) log::Info("The saved map index {} is not among the {} maps; a new one is drawn", indexMap, maps);
        indexMap = random.Range(0, maps);
        if (pis) pis->indexMap = indexMap;
    }
    co_await LoadMap(indexMap);
    if (failed_) co_return;
    mapGrid = MapGrid(content->setting.worldSize);
    co_await CreateMap();
    if (failed_) co_return;
    FinishLoading();
    if (online()) services().network()->OnCreateOpenWorld(indexMap);
}

Routine ProceduralOpenWorld::LoadSceneClient() {
    Status("OpenWorld.WaitServer");
    WorldNetwork& net = *services().network();
    int indexMap = -1;
    std::optional<int> refused;
    for (;;) {
        if (auto map = net.Map()) {
            if (*map >= 0 && *map < int(content->setting.maps.size())) {
                indexMap = *map;
                break;
            }
            // The last refused value is remembered, so a bad index that stays for 300 frames is
            // logged once, and a different bad one is logged again.
            if (refused != map) log::Error("The room's map index {} names no map; waiting for a valid one", *map);
            refused = map;
        }
        co_await Wait::Frame();
    }
    if (DayManager* day = dayManager.get()) {
        float time = net.TimeOfDay();
        // NaN compares false with both bounds and would slip through them, hence the isfinite
        // test. A refused value becomes 0 and loading goes on.
        if (!std::isfinite(time) || time < 0 || time > 1) {
            log::Error("The room's time of day {} is not within 0..1; refused, the phase starts at 0", time);
            time = 0;
        }
        day->SetDay(time, net.TypeDay());
        log::Info("The day from the room: {} at {:.2f}", day->dayType == DayType::Moon ? "night" : "day", day->TimeOfDay);
    }
    co_await LoadMap(indexMap);
    if (failed_) co_return;
    mapGrid = MapGrid(content->setting.worldSize);
    co_await CreateMap();
    if (failed_) co_return;
    FinishLoading();
}

// The order matters: the monuments' delayed Init calls run while Core::loading is still true,
// after that an enabled monument goes straight to Init, and the player is spawned last, when
// ready_ already lets UpdateChunks and the shelter entrance work.
void ProceduralOpenWorld::FinishLoading() {
    // Running a copy keeps the loop valid if a handler calls AddInitMonument.
    auto handlers = OnInitMonumentEvent;
    OnInitMonumentEvent.clear();
    for (auto& [id, handler] : handlers) handler();
    Core::loading = false;
    if (GameObject* camera = SceneCamera.get()) engine().Destroy(*camera);
    ready_ = true;
    log::Info("The open world is ready (frame {}): {} monuments, {} barrels", engine().time().frameCount,
              monumentsPlaced_, barrels_);
    EventManager::OnSpawnPlayer();
}

Routine ProceduralOpenWorld::CreateMap() {
    // The caller must have run LoadMap and sized mapGrid first: this step relies on a held map,
    // and CreateGrid fills the grid at the size it finds.
    const MapSerializable& map = *Held();
    const OpenWorldSetting& s = content->setting;
    Status("OpenWorld.DiggingGround");
    chunks.clear();
    for (const ChunkSerializable& record : map.chunks)
        chunks.push_back(std::make_unique<Chunk>(Vec3(record.position.x, record.position.y, record.position.z),
                                                 transform(), s.chunkObjects[size_t(record.type)], record.type));
    co_await Wait::EndOfFrame();

    Status("OpenWorld.UniteTheEarth");
    // Each site goes to the chunk nearest on the ground plane; the site's y is the world's z.
    // Pointers are stored, not copies, so they last only as long as the held map.
    for (const SiteSerializable& site : map.voronoi.sites) {
        const int nearest = NearestIndex(chunks, site.center.x, site.center.y, [](const std::unique_ptr<Chunk>& c) {
            return std::pair<double, double>(c->position.x, c->position.z);
        });
        chunks[size_t(nearest)]->sites.push_back(&site);
    }
    for (auto& chunk : chunks) CreateChunk(*chunk);
    co_await Wait::EndOfFrame();

    Status("OpenWorld.BuildingGrid");
    CreateGrid();
    CreateFixedObjects();
    co_await Wait::EndOfFrame();

    Status("OpenWorld.BuildingMonuments");
    co_await CreateMonuments();
    Status("OpenWorld.PlantTreesAndGrass");
    co_await CreateEnviroment();

    // The navigation data first, on a worker: enemies are placed on it.
    NavigationSystem& navigation = NavigationSystem::Of(engine());
    NavGeometry geometry = navigation.CollectGeometry();
    // The environment pieces are still parts waiting in the merges, with no collider until
    // GenerateCollider runs, so they are added to the geometry separately. This has to happen
    // before the merging.
    for (auto& chunk : chunks)
        if (auto* merge = chunk->colliderGO->GetComponent<AdvancedMergeMesh>())
            for (const auto& [mesh, world] : merge->PendingWorldParts()) geometry.AddMesh(*mesh, world);
    NavMeshBuildSettings settings;
    settings.cellSize = 0.5f;
    settings.tileSize = 96;
    const auto start = std::chrono::steady_clock::now();
    // The build takes over the geometry and reports through navigationBuild_, which the wait
    // polls. A failed build is only logged, and the world still opens.
    navigationBuild_ = navigation.BuildAsync(std::move(geometry), settings, "OpenWorld");
    co_await Wait::Until([this] { return navigationBuild_->isDone; });
    navigationMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!navigationBuild_->ok) log::Error("Navigation of the open world: {}", navigationBuild_->error);
    else log::Info("Navigation of the open world built in {:.0f} ms", navigationMs_);
    if (isMaster()) {
        Status("OpenWorld.SpawnEnemy");
        co_await CreateEnemy();
    } else {
        co_await Wait::Frame();
    }

    Status("OpenWorld.PreparingWorld");
    GenerateCollider();
    // All chunks count as active at first, so the first UpdateChunks pass switches off the ones
    // out of range.
    currentChunks.clear();
    for (auto& chunk : chunks) currentChunks.push_back(chunk.get());
}

void ProceduralOpenWorld::CreateChunk(Chunk& chunk) {
    chunk.go->GetComponent<MeshFilter>()->mesh = BuildChunkMesh(chunk.sites, content->setting.materialSize);
    for (size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i].get() == &chunk) chunk.go->SetName(fmt::format("Chunk {}", i));
}

void ProceduralOpenWorld::CreateGrid() {
    const MapSerializable& map = *Held();
    const int size = mapGrid.size;
    for (int x = 0; x < size; ++x)
        for (int z = 0; z < size; ++z) {
            // Records are laid out by x first: with size 100, cell (2, 5) is record 2 * 100 + 5 =
            // 205. The map's grid has to have the same side as mapGrid.
            const MapCellSerializable& e = map.grid[size_t(x) * size_t(size) + size_t(z)];
            MapCell& cell = mapGrid.At(x, z);
            cell.full = e.full;
            cell.occupation = e.occupation;
            // A plain pointer into chunks, so that list must not be rebuilt while the grid is in
            // use. The cell's type comes from its chunk, not from the record.
            cell.chunk = chunks[size_t(e.indexChunk)].get();
            cell.cellType = cell.chunk->cellType;
        }
}

void ProceduralOpenWorld::CreateFixedObjects() {
    // The flat ground collider, the walls at the world's edge and the shelter entrance belong to
    // no chunk: chunk deactivation and the merge must never hide or remove them.
    const float size = float(content->setting.worldSize);
    GameObject& ground = engine().CreateObject("GroundCollider");
    ground.transform().SetParent(&transform(), false);
    auto& box = ground.AddComponent<BoxCollider>();
    box.SetSize({size, 1, size});
    box.SetCenter({size / 2, -0.5f, size / 2});
    struct Side { Vec3 at, scale; };
    // Each wall lies just outside the square and is 2 longer than its side, which closes the
    // corners. With size 100 the first is centred at (50, 0, -0.5), and its collider covers x from
    // -1 to 101, z from -1 to 0 and y from 0 to 4.
    const Side sides[] = {{{size / 2, 0, -0.5f}, {size + 2, 1, 1}},
                          {{size / 2, 0, size + 0.5f}, {size + 2, 1, 1}},
                          {{-0.5f, 0, size / 2}, {1, 1, size + 2}},
                          {{size + 0.5f, 0, size / 2}, {1, 1, size + 2}}};
    for (const Side& side : sides) {
        GameObject& wall = InstantiatePiece(engine(), *content->worldWall, side.at, Quat(1, 0, 0, 0), &transform(), false);
        wall.SetName("WorldWall");
        wall.transform().SetLocalScale(side.scale);
        auto& collider = wall.AddComponent<BoxCollider>();
        collider.SetSize({1, 4, 1});
        collider.SetCenter({0, 2, 0});
    }
    GameObject& entrance = InstantiatePiece(engine(), *content->shelterEntrance, content->spawnCenter + content->shelterEntranceOffset,
                                             Quat(1, 0, 0, 0), &transform(), true);
    GameObject& door = engine().CreateObject("EntranceTrigger");
    door.transform().SetParent(&entrance.transform(), false);
    door.SetLayer(2);
    auto& trigger = door.AddComponent<BoxCollider>();
    trigger.SetSize({2, 2, 1});
    trigger.SetCenter({0, 1, 1.6f});
    trigger.SetIsTrigger(true);
    // The trigger is meant to be walked into, so it must not count as an obstacle when the
    // navigation geometry is collected.
    trigger.navigationInput = false;
    door.AddComponent<ShelterEntrance>().Setup(*this, content->shelterLevel);
    services().CreateCar(content->spawnCenter + content->carOffset, gameObject());
}

Routine ProceduralOpenWorld::CreateMonuments() {
    const MapSerializable& map = *Held();
    for (const ChunkSerializable& record : map.chunks) {
        const ChunkKind& kind = content->setting.chunkObjects[size_t(record.type)];
        for (const EnviromentSerializable& entry : record.monumentObjects) {
            const Vec3 at(entry.position.x, entry.position.y, entry.position.z);
            // The parent becomes the chunk under the object's position, which need not be the
            // chunk whose record lists it. Positions outside the grid are skipped.
            const MapCell* cell = mapGrid.Find(at);
            if (!cell) continue;
            const WorldPiece& piece = *kind.monumentObjects[size_t(entry.index)].piece;
            GameObject& object = InstantiatePiece(engine(), piece, at, Quat(1, 0, 0, 0), &cell->chunk->monumentGO->transform(), true);
            // Each monument piece needs an entry under its own name in content->monuments; at()
            // does not create a missing one.
            const MonumentKind& monumentKind = content->monuments.at(piece.name);
            object.AddComponent<MonumentObject>().Setup(monumentKind, services());
            if (WorldNetwork* network = services().network()) network->ShareMonument(object, monumentsPlaced_++);
            for (Vec3 spot : monumentKind.barrels)
                services().CreateBarrel(object.transform().TransformPoint(spot), object, barrels_++);
        }
        co_await Wait::EndOfFrame();
    }
}

Routine ProceduralOpenWorld::CreateEnviroment() {
    const MapSerializable& map = *Held();
    const OpenWorldSetting& s = content->setting;
    int created = 0;
    for (const ChunkSerializable& record : map.chunks) {
        const ChunkKind& kind = s.chunkObjects[size_t(record.type)];
        for (const EnviromentSerializable& entry : record.enviromentObjects) {
            const Vec3 at(entry.position.x, entry.position.y, entry.position.z);
            const MapCell* cell = mapGrid.Find(at);
            if (!cell) continue;
            const WorldPiece& piece = *kind.enviromentObjects[size_t(entry.index)].piece;
            // The "Collider" group's merge is the piece's collision shape; it is drawn with the
            // decoration, so a chunk draws each material once.
            const Mat4 place = glm::translate(Mat4(1), at);
            MergeOf(*cell->chunk->colliderGO).AddPiece(*piece.mesh, piece.materials, place);
            MergeOf(*cell->chunk->nonColliderGO).AddPiece(*piece.mesh, piece.materials, place);
            if (++created % kPlacedPerFrame == 0) co_await Wait::EndOfFrame();
        }
    }
    co_await Wait::EndOfFrame();
    // Decoration: at most one piece per unit square, drawn by each entry's chance in 1000.
    created = 0;
    for (int x = 0; x < mapGrid.size; ++x)
        for (int z = 0; z < mapGrid.size; ++z) {
            const MapCell& cell = mapGrid.At(x, z);
            const ChunkKind& kind = s.chunkObjects[size_t(cell.cellType)];
            for (const Enviroment& e : kind.enviromentObjectsNonCollider) {
                // Each entry draws for itself in list order and the first success ends the square,
                // so earlier entries take precedence. Two entries with a chance of 500 give 50%
                // the first, 25% the second and 25% nothing.
                if (!(random.Range(0.f, 1000.f) < float(e.spawnChance))) continue;
                const float yaw = float(random.Range(0, 360));
                const Mat4 place = glm::translate(Mat4(1), Vec3(x, 0, z)) * glm::mat4_cast(math::EulerDegrees({0, yaw, 0}));
                MergeOf(*cell.chunk->nonColliderGO).AddPiece(*e.piece->mesh, e.piece->materials, place);
                if (++created % kDecorationPerFrame == 0) co_await Wait::EndOfFrame();
                break;
            }
        }
}

Routine ProceduralOpenWorld::CreateEnemy() {
    const OpenWorldSetting& s = content->setting;
    int count = 0;
    enemiesCreated_ = 0;
    const std::vector<int> lattice = EnemyLattice(s, online());
    co_await Wait::EndOfFrame();
    for (int x : lattice)
        for (int z : lattice) {
            const MapCell& cell = mapGrid.At(x, z);
            if (cell.occupation) continue;
            const ChunkKind& kind = s.chunkObjects[size_t(cell.cellType)];
            for (const EnemyChunk& e : kind.enemyObjects) {
                if (!(random.Range(0.f, 1000.f) < float(e.spawnChance))) continue;
                const Vec3 at(x, 0, z);
                const Quat rotation = math::EulerDegrees({0, float(random.Range(0, 360)), 0});
                GameObject* enemy = nullptr;
                // In a room the enemy is made through the network and then moved under the chunk's
                // group; otherwise the host receives that group as the parent.
                if (online()) {
                    enemy = services().network()->InstantiateSceneObject("Enemy/" + e.piece, at, rotation);
                    if (enemy) enemy->transform().SetParent(&cell.chunk->enemiesGO->transform(), true);
                } else {
                    enemy = services().CreateEnemy(e.piece, at, rotation, *cell.chunk->enemiesGO);
                }
                enemiesCreated_ += enemy != nullptr;
                // This counts attempts, so failed creations use up the frame's share as well,
                // while enemiesCreated_ holds only the successes.
                if (++count >= kEnemiesPerFrame) {
                    count = 0;
                    co_await Wait::EndOfFrame();
                }
                break;
            }
        }
    log::Info("{} enemies placed on the lattice", enemiesCreated_);
    co_await Wait::EndOfFrame();
}

void ProceduralOpenWorld::GenerateCollider() {
    for (auto& chunk : chunks) {
        // A chunk that got no pieces has no merge, because MergeOf adds it on first use, and is
        // left alone.
        if (auto* merge = chunk->colliderGO->GetComponent<AdvancedMergeMesh>()) {
            // The callback is set before StartMergeMesh so that it is in place when the merged
            // mesh is ready. A mesh without triangles gets no collider.
            merge->addMeshCollider = [](GameObject& object, std::shared_ptr<Mesh> mesh) {
                if (mesh && mesh->triangleCount() > 0) object.AddComponent<MeshCollider>().SetMesh(std::move(mesh));
            };
            merge->StartMergeMesh(true, true);
            // Kept for its collider only: the "nonCollider" group draws these pieces.
            if (auto* drawer = chunk->colliderGO->GetComponent<MeshRenderer>()) drawer->SetEnabled(false);
        }
        if (auto* merge = chunk->nonColliderGO->GetComponent<AdvancedMergeMesh>()) merge->StartMergeMesh(true, false);
    }
}

std::vector<Chunk*> ProceduralOpenWorld::GetChunkOnRadius(Vec3 position, int side) const {
    return hd::GetChunkOnRadius(mapGrid, position, side);
}

void ProceduralOpenWorld::Update() {
    if (ready_) UpdateChunks();
}

std::vector<Vec3> ProceduralOpenWorld::OtherPlayers() const {
    return online() ? services().network()->OtherPlayers() : std::vector<Vec3>{};
}

// Brings in at most one missing chunk per call but switches off all unwanted ones at once.
// currentChunks is the record of which chunks are active, so code that activates a chunk elsewhere
// would make the two disagree.
void ProceduralOpenWorld::UpdateChunks() {
    const Transform* player = services().LocalPlayer();
    if (!player || currentChunks.empty()) return;
    const Vec3 at = player->position();
    // The chunks wanted change only when a player reaches another square.
    std::vector<std::pair<int, int>> squares{{int(std::floor(at.x)), int(std::floor(at.z))}};
    const std::vector<Vec3> others = online() && isMaster() ? OtherPlayers() : std::vector<Vec3>{};
    for (Vec3 other : others) squares.emplace_back(int(std::floor(other.x)), int(std::floor(other.z)));
    // Moving from x = 12.1 to 12.9 stays in square 12 and returns here; reaching 13 goes on.
    // activationsLeft_ keeps the work going for a player standing still until no wanted chunk is
    // missing.
    if (squares == chunkSquares_ && !activationsLeft_) return;
    chunkSquares_ = std::move(squares);
    std::vector<Chunk*> wanted = GetChunkOnRadius(at, content->setting.updateChunkLength);
    // The master simulates every enemy: the ground around the other players stays active too.
    for (Vec3 other : others)
        for (Chunk* chunk : GetChunkOnRadius(other, kOtherPlayerSide))
            if (std::find(wanted.begin(), wanted.end(), chunk) == wanted.end()) wanted.push_back(chunk);
    // A chunk wakes its colliders, enemies and renderers together (a few milliseconds), so one
    // comes in per frame, the nearest first; the streaming square reaches far enough that a
    // chunk is in before the player sees its edge.
    Chunk* next = nullptr;
    int waiting = 0;
    for (Chunk* chunk : wanted)
        if (std::find(currentChunks.begin(), currentChunks.end(), chunk) == currentChunks.end()) {
            ++waiting;
            if (!next || glm::distance(Vec2(chunk->position.x, chunk->position.z), Vec2(at.x, at.z)) <
                             glm::distance(Vec2(next->position.x, next->position.z), Vec2(at.x, at.z)))
                next = chunk;
        }
    if (next) {
        next->go->SetActive(true);
        currentChunks.push_back(next);
        log::Info("{} active", next->go->name());
    }
    // The count includes the chunk just switched on. With 3 missing and nobody moving, successive
    // calls see 3, 2 and 1, and the flag falls on the third.
    activationsLeft_ = waiting > 1;
    std::erase_if(currentChunks, [&](Chunk* chunk) {
        if (std::find(wanted.begin(), wanted.end(), chunk) != wanted.end()) return false;
        chunk->go->SetActive(false);
        return true;
    });
}

void ProceduralOpenWorld::AddPointonMap(IPointOnMap* point) { pointsOnMap.push_back(point); }

// Offline the object is switched directly. In a room the request goes out as an index into
// monuments, and a client also switches its own copy at once.
void ProceduralOpenWorld::SetActiveMonument(MonumentObject& monument, bool value) {
    if (!online()) {
        monument.gameObject().SetActive(value);
        return;
    }
    const auto it = std::find(monuments.begin(), monuments.end(), &monument);
    if (it == monuments.end()) {
        log::Error("Monument {} is not one of this world's; its visibility is not shared", monument.GetID());
        return;
    }
    services().network()->SetActiveMonument(int(it - monuments.begin()), value);
    if (!isMaster()) monument.gameObject().SetActive(value);
}

void ProceduralOpenWorld::_SetActiveMonument(int index, bool value) {
    if (index < 0 || index >= int(monuments.size())) {
        log::Error("\"_SetActiveMonument\": index {} names no monument (the world has {}); refused", index,
                   monuments.size());
        return;
    }
    MonumentObject* monument = monuments[size_t(index)];
    // The first request sets the count; later ones add or take one. Active while above zero.
    auto [entry, first] = CountActiveMonument.try_emplace(monument, value ? 1 : 0);
    if (!first) entry->second += value ? 1 : -1;
    // Without this floor a surplus false request would leave -1, and the next true one would only
    // reach 0 and show nothing.
    entry->second = std::max(entry->second, 0);
    monument->gameObject().SetActive(entry->second > 0);
    if (online()) services().network()->MonumentShown(monument->gameObject(), entry->second > 0);
}

}  // namespace hd
