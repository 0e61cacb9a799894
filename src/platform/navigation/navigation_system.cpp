// Navmesh builds (worker threads, applied on the main thread) and mesh queries.
#include "platform/core/log.h"
#include "platform/navigation/detail/nav_world.h"
#include "platform/navigation/navigation.h"

#include <thread>

namespace hd {

namespace {
// Upper limit on the nodes one search may use. A path search that runs out of them hands back the
// best partial route it has instead of failing.
constexpr int kQueryNodes = 4096;
// Caps both the polygon corridor in CalculatePath and the corner buffer in StraightPath, so the
// two must be able to hold paths of the same length.
constexpr int kMaxPathPolys = 1024;
// Search box for snapping path ends to the mesh. It is taller than it is wide, so a point well
// above the floor still finds it without reaching far sideways.
constexpr Vec3 kPathEndSearch{2, 4, 2};

// Rounds up to a power of two: 5 gives 8, 8 stays 8, and 0 or 1 gives 1. Tile counts are capped at
// 2^20 before they get here, so the shift cannot overflow.
int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}
}  // namespace

// Carries a build from the thread that computes it to Apply. The building thread fills it in, and
// Apply reads it only after that work has ended, so it needs no lock.
struct NavigationSystem::TileResult {
    bool whole = false;
    // Value of wholeBuildSerial_ when the build started. Apply compares it with the current value
    // to tell whether the result is stale.
    uint64_t serial = 0;
    detail::NavTileGrid grid;
    NavMeshBuildSettings settings;
    std::vector<detail::BuiltTile> tiles;
    std::string error;
};

struct NavigationSystem::Worker {
    std::thread thread;
    // Set as the thread's last act, so a join after seeing it true returns almost at once.
    std::atomic<bool> finished = false;
    std::shared_ptr<NavMeshBuildOperation> operation;
    std::shared_ptr<TileResult> result;
};

// Pulls a polygon corridor tight into corner points. Gives an empty list when there is no query or
// no corridor, and at most kMaxPathPolys corners.
std::vector<Vec3> detail::NavWorld::StraightPath(Vec3 start, Vec3 end, const dtPolyRef* polys,
                                                 int count) const {
    std::vector<Vec3> corners;
    if (!query || count <= 0) return corners;
    std::vector<float> points(size_t(kMaxPathPolys) * 3);
    int n = 0;
    query->findStraightPath(glm::value_ptr(start), glm::value_ptr(end), polys, count, points.data(), nullptr,
                            nullptr, &n, kMaxPathPolys);
    for (int i = 0; i < n; ++i) corners.push_back(ToVec3(&points[size_t(i) * 3]));
    return corners;
}

// self_ holds a pointer to this system, and queued callbacks keep only a weak reference to it.
// Once the system is destroyed the lock fails and a late result is dropped.
NavigationSystem::NavigationSystem(Engine& engine)
    : engine_(engine),
      world_(std::make_unique<detail::NavWorld>()),
      self_(std::make_shared<NavigationSystem*>(this)) {}

// Joins the workers first, since their threads still use the engine's queue, then detaches the
// agents so that none keeps a pointer to a dead system.
NavigationSystem::~NavigationSystem() {
    Shutdown();
    for (NavMeshAgent* agent : agents_) {
        agent->system_ = nullptr;
        agent->slot_ = -1;
    }
}

NavigationSystem& NavigationSystem::Of(Engine& engine) {
    if (auto* system = engine.FindSystem<NavigationSystem>()) return *system;
    return engine.AddSystem<NavigationSystem>(engine);
}

// Waits for running builds without applying them. A result that is already queued still applies if
// the queue runs while the system is alive.
void NavigationSystem::Shutdown() {
    for (auto& worker : workers_) worker->thread.join();
    workers_.clear();
}

// Trades waiting time for predictable timing: with the flag set, it blocks until the builds end
// and applies them in the order they were started. Apply sets isDone, which makes the callback
// each worker also posted do nothing.
void NavigationSystem::BeginFrame() {
    if (!finishBuildsNextFrame) return;
    // Builds started in an earlier frame end now, whatever the wall time they took.
    for (auto& worker : workers_) {
        worker->thread.join();
        if (!worker->operation->isDone) Apply(*worker->result, *worker->operation);
    }
    workers_.clear();
}

// Only reaps threads; the posted callback applies the result. The join must come before the erase,
// because the thread writes to its Worker until it ends.
void NavigationSystem::EndFrame() {
    for (size_t i = 0; i < workers_.size();) {
        if (workers_[i]->finished) {
            workers_[i]->thread.join();
            workers_.erase(workers_.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

void NavigationSystem::AddGeometrySource(GeometrySource source) {
    sources_.push_back(std::move(source));
}

// Gathers the enabled renderers marked as navigation input, either all of them (null root) or
// those at or below root. Registered sources receive no root, so they run in both cases.
NavGeometry NavigationSystem::CollectGeometry(const Transform* root) const {
    NavGeometry geometry;
    std::vector<std::pair<const Mesh*, Mat4>> meshes;
    for (MeshRenderer* renderer : engine_.FindComponents<MeshRenderer>()) {
        if (!renderer->navigationInput || !renderer->enabled()) continue;
        if (root && &renderer->transform() != root && !renderer->transform().IsChildOf(*root)) continue;
        auto* filter = renderer->gameObject().GetComponent<MeshFilter>();
        if (!filter || !filter->mesh) continue;
        meshes.emplace_back(filter->mesh.get(), renderer->transform().localToWorld());
    }
    geometry.AddMeshes(meshes);
    for (const auto& source : sources_) source(engine_, geometry);
    return geometry;
}

std::shared_ptr<NavMeshBuildOperation> NavigationSystem::BuildAsync(NavGeometry geometry,
                                                                    NavMeshBuildSettings settings,
                                                                    std::string label) {
    return StartBuild(std::move(geometry), settings, std::nullopt, std::move(label), true);
}

// Uses the settings of the last applied whole build, so that the new tiles match the cell size and
// agent of the tiles around them.
std::shared_ptr<NavMeshBuildOperation> NavigationSystem::RebuildRegionAsync(NavGeometry geometry,
                                                                            Bounds region,
                                                                            std::string label) {
    return StartBuild(std::move(geometry), settings_, region, std::move(label), true);
}

// Blocks until the mesh is in place. StartBuild runs Apply before returning here, so the operation
// already holds its final outcome.
Result<void> NavigationSystem::Build(NavGeometry geometry, const NavMeshBuildSettings& settings,
                                     const std::string& label) {
    auto operation = StartBuild(std::move(geometry), settings, std::nullopt, label, false);
    if (!operation->ok) return Error{operation->error};
    return Ok();
}

// Common path of every build. It always returns an operation: bad input gives one that is already
// done and carries an error, so callers need no null check.
std::shared_ptr<NavMeshBuildOperation> NavigationSystem::StartBuild(NavGeometry geometry,
                                                                    NavMeshBuildSettings settings,
                                                                    std::optional<Bounds> region,
                                                                    std::string label, bool onWorker) {
    auto operation = std::make_shared<NavMeshBuildOperation>();
    operation->label = std::move(label);
    auto fail = [&](const std::string& why) {
        operation->error = fmt::format("navmesh build for '{}' failed: {}", operation->label, why);
        operation->isDone = true;
        operation->progress = 1;
        log::Error(operation->error);
        return operation;
    };
    if (geometry.triangleCount() == 0) return fail("no geometry to build from");
    // The negated comparisons also reject NaN, for which a plain "<= 0" test would be false.
    if (!(settings.cellSize > 0) || !(settings.cellHeight > 0) || settings.tileSize < 8 ||
        !(settings.agentHeight > 0) || settings.agentRadius < 0)
        return fail("cell size, cell height and agent height must be positive and tiles at least 8 cells");
    if (region && !hasNavMesh()) return fail("there is no navmesh to rebuild a region of");

    auto result = std::make_shared<TileResult>();
    result->whole = !region;
    // A whole build takes a new number and thereby outdates earlier ones: if A starts with 5 and B
    // with 6, A is refused when it arrives. A region build shares the current number, so several
    // regions can apply side by side.
    result->serial = region ? wholeBuildSerial_ : ++wholeBuildSerial_;
    result->settings = settings;
    // Copied on the calling thread, so the worker never reads world_, and the new tiles land on
    // the existing mesh's grid.
    if (region) result->grid = world_->grid;
    constexpr const char* kTooManyTiles = "the area needs more tiles than a navmesh can hold; use larger cells or tiles";
    // A whole build's grid comes from the box of its geometry, which the worker works out with
    // the tiles: a floor's geometry has tens of thousands of vertices.
    const auto plan = [result, region](const NavGeometry& g) -> std::optional<std::vector<IVec2>> {
        const Bounds bounds = g.ComputeBounds();
        if (!region) result->grid = detail::MakeTileGrid(bounds, result->settings);
        // Multiplies in 64 bits because the product could overflow an int. The limit is 1,048,576
        // tiles: 1024 by 1024 passes, 1025 by 1024 does not.
        if (int64_t(result->grid.tilesX) * result->grid.tilesZ > (1 << 20)) return std::nullopt;
        return detail::TilesOverlapping(result->grid, region ? *region : bounds);
    };
    std::optional<std::vector<IVec2>> planned;
    // Planning here lets an oversized area fail before any thread starts. A whole build on a
    // worker leaves planned empty, and run fills it in.
    if (!onWorker || region) {
        planned = plan(geometry);
        if (!planned) return fail(kTooManyTiles);
    }

    // Owns the geometry and the plan by move, so the caller may return while the worker is still
    // reading them.
    auto run = [operation, result, plan, planned = std::move(planned), geometry = std::move(geometry)]() mutable {
        if (!planned) planned = plan(geometry);
        if (!planned) {
            result->error = kTooManyTiles;
            return;
        }
        auto built = detail::BuildTiles(geometry, result->settings, result->grid, *planned, operation->progress);
        if (built)
            result->tiles = std::move(built.value());
        else
            result->error = built.error();
    };
    if (!onWorker) {
        run();
        Apply(*result, *operation);
        return operation;
    }
    auto worker = std::make_unique<Worker>();
    worker->operation = operation;
    worker->result = result;
    // Stays valid when workers_ grows, because the vector moves the owning pointers and not the
    // Worker objects.
    Worker* raw = worker.get();
    std::weak_ptr<NavigationSystem*> self = self_;
    MainThreadQueue& queue = engine_.mainQueue();
    // The queue is captured by reference and must outlive the thread, which Shutdown ensures by
    // joining. The result is posted before finished is set, so EndFrame cannot reap a worker whose
    // result is not yet queued.
    worker->thread = std::thread([raw, self, &queue, operation, result, run = std::move(run)]() mutable {
        run();
        queue.Post([self, operation, result] {
            if (auto system = self.lock(); system && *system && !operation->isDone)
                (*system)->Apply(*result, *operation);
        });
        raw->finished = true;
    });
    workers_.push_back(std::move(worker));
    return operation;
}

// Installs a finished build, or records why it was refused. Each path ends in finish, so an
// operation that reaches this point always becomes done.
void NavigationSystem::Apply(TileResult& result, NavMeshBuildOperation& operation) {
    auto finish = [&](std::string error) {
        operation.isDone = true;
        operation.progress = 1;
        operation.ok = error.empty();
        if (!error.empty()) {
            operation.error = fmt::format("navmesh build for '{}' failed: {}", operation.label, error);
            log::Error(operation.error);
        }
    };
    // Tested before anything else, so a stale result cannot touch the current mesh.
    if (result.serial != wholeBuildSerial_)
        return finish(result.whole ? "a newer build or a clear replaced it"
                                   : "the navmesh was rebuilt while this region was");
    if (!result.error.empty()) return finish(result.error);

    if (result.whole) {
        bool anyWalkable = false;
        // A tile without data had nothing walkable. If that holds for all of them the build fails
        // and the previous mesh stays.
        for (const auto& tile : result.tiles) anyWalkable |= tile.data != nullptr;
        if (!anyWalkable) return finish("the geometry has no walkable surface");

        dtNavMeshParams params{};
        params.orig[0] = result.grid.origin.x;
        params.orig[1] = result.grid.origin.y;
        params.orig[2] = result.grid.origin.z;
        params.tileWidth = params.tileHeight = result.grid.tileWorldSize;
        // Detour splits a polygon reference into tile and polygon bits, so more tiles leave fewer
        // polygons for each. Five tiles round up to 8, which takes 3 bits and allows 65536
        // polygons per tile.
        params.maxTiles = NextPowerOfTwo(result.grid.tileCount());
        params.maxPolys = detail::MaxPolysPerTile(params.maxTiles);
        // Built in locals, so that any failure below frees them and leaves the old world in use.
        std::unique_ptr<dtNavMesh, detail::NavMeshFree> mesh(dtAllocNavMesh());
        std::unique_ptr<dtNavMeshQuery, detail::NavQueryFree> query(dtAllocNavMeshQuery());
        if (!mesh || !query || dtStatusFailed(mesh->init(&params)))
            return finish("Detour could not create the mesh");
        for (auto& tile : result.tiles) {
            if (!tile.data) continue;
            // With this flag the mesh frees the data itself. Ownership is released only after
            // success; on refusal the tile still owns its data and frees it.
            if (dtStatusFailed(mesh->addTile(tile.data.get(), tile.size, DT_TILE_FREE_DATA, 0, nullptr)))
                return finish(fmt::format("Detour refused tile ({}, {})", tile.x, tile.z));
            (void)tile.data.release();  // the mesh owns it now
        }
        if (dtStatusFailed(query->init(mesh.get(), kQueryNodes)))
            return finish("Detour could not create a query");
        world_->crowd.reset();  // it points at the old mesh
        world_->mesh = std::move(mesh);
        world_->query = std::move(query);
        world_->grid = result.grid;
        settings_ = result.settings;
    } else {
        for (auto& tile : result.tiles) {
            // The old tile must go first, as Detour refuses a second one at the same place. When
            // the new tile is empty the removal stands and leaves a gap. The mesh cannot be null
            // here, since Clear changes the serial.
            if (dtTileRef old = world_->mesh->getTileRefAt(tile.x, tile.z, 0))
                world_->mesh->removeTile(old, nullptr, nullptr);
            if (!tile.data) continue;
            if (dtStatusFailed(
                    world_->mesh->addTile(tile.data.get(), tile.size, DT_TILE_FREE_DATA, 0, nullptr)))
                return finish(fmt::format("Detour refused tile ({}, {})", tile.x, tile.z));
            (void)tile.data.release();
        }
    }
    ++version_;
    // A region build keeps the crowd, so only a whole build, which dropped it above, has agents to
    // put back.
    if (result.whole) RejoinAgents();
    finish({});
}

// Agents stay registered but lose their slots, because the crowd those slots refer to goes away
// with the old world.
void NavigationSystem::Clear() {
    ++wholeBuildSerial_;  // builds still running no longer apply
    for (NavMeshAgent* agent : agents_) agent->slot_ = -1;
    world_ = std::make_unique<detail::NavWorld>();
    ++version_;
}

// Geometry is collected now, on the calling thread; later scene changes to the set of renderers
// need another build.
std::shared_ptr<NavMeshBuildOperation> NavMeshSurface::BuildNavMesh() {
    auto& nav = NavigationSystem::Of(engine());
    return nav.BuildAsync(nav.CollectGeometry(wholeLevel ? nullptr : &transform()), settings,
                          gameObject().name());
}

std::shared_ptr<NavMeshBuildOperation> NavMeshSurface::RebuildRegion(Bounds region) {
    auto& nav = NavigationSystem::Of(engine());
    return nav.RebuildRegionAsync(nav.CollectGeometry(wholeLevel ? nullptr : &transform()), region,
                                  gameObject().name());
}

bool NavigationSystem::hasNavMesh() const {
    return world_->mesh != nullptr;
}

std::optional<NavHit> NavigationSystem::SamplePosition(Vec3 point, float maxDistance) const {
    dtPolyRef ref;
    Vec3 onMesh;
    // A negative distance is refused before it can form an inverted search box.
    if (maxDistance < 0 || !world_->Nearest(point, Vec3(maxDistance), ref, onMesh)) return std::nullopt;
    const float distance = glm::distance(point, onMesh);
    // The box reaches further at its corners than along its axes. With maxDistance 1, a point
    // offset by (1, 1, 0) is about 1.41 away and is rejected here.
    if (distance > maxDistance) return std::nullopt;
    return NavHit{onMesh, distance};
}

// Snaps both ends to the mesh, finds a polygon corridor between them and straightens it into
// corners. If either end has no mesh nearby, the path comes back without corners.
NavPath NavigationSystem::CalculatePath(Vec3 from, Vec3 to) const {
    NavPath path;
    dtPolyRef startRef, endRef;
    Vec3 start, end;
    if (!world_->Nearest(from, kPathEndSearch, startRef, start) ||
        !world_->Nearest(to, kPathEndSearch, endRef, end))
        return path;
    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int count = 0;
    const dtStatus status =
        world_->query->findPath(startRef, endRef, glm::value_ptr(start), glm::value_ptr(end), &world_->filter,
                                polys.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return path;
    // An unreachable goal still gives a corridor, ending at the polygon nearest to it. A corridor
    // cut off at kMaxPathPolys also ends elsewhere, so both count as partial.
    const bool reached = polys[size_t(count - 1)] == endRef;
    // Moves the end onto the last polygon reached, because straightening needs an end point that
    // lies in the corridor.
    if (!reached)
        world_->query->closestPointOnPoly(polys[size_t(count - 1)], glm::value_ptr(to), glm::value_ptr(end),
                                          nullptr);
    path.corners = world_->StraightPath(start, end, polys.data(), count);
    path.status = path.corners.empty() ? NavPathStatus::Invalid
                  : reached            ? NavPathStatus::Complete
                                       : NavPathStatus::Partial;
    return path;
}

}  // namespace hd
