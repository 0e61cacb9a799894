// The crowd update through the navigation module (100 agents walking to 100 distinct goals)
// against bare dtCrowd::update on the same navmesh with the same agents, side by side and
// alternating in one run. Prints the median frame of each and the ratio.
#include "../side_by_side.h"
#include "rooms_geometry.h"
#include "platform/core/log.h"
#include "platform/navigation/detail/nav_world.h"
#include "platform/navigation/navigation.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdio>
#include <vector>

namespace {

using namespace hd;
using bench::Median;
using bench::Micros;
constexpr int kAgents = 100;
constexpr float kDt = 1.0f / 60;

Vec3 Start(int i) { return {float(i % 10) * 1.1f - 5, 0, float(i / 10) * 1.1f - 5}; }
/// A distinct goal for every agent, spread over the rooms.
Vec3 Goal(int i) { return {float(i % 10) * 5.3f + 1, 0, float(i / 10) * 5.3f + 1}; }

/// The same mesh, crowd settings and agents, driven by Detour alone.
struct BareCrowd {
    // Declared before the query and the crowd because members are destroyed in reverse order: both
    // keep a pointer to this mesh, so it has to go last.
    std::unique_ptr<dtNavMesh, detail::NavMeshFree> mesh{dtAllocNavMesh()};
    std::unique_ptr<dtNavMeshQuery, detail::NavQueryFree> query{dtAllocNavMeshQuery()};
    std::unique_ptr<dtCrowd, detail::CrowdFree> crowd{dtAllocCrowd()};
    // Stays false when the constructor returns early; main checks it before the first Update.
    bool ok = false;

    explicit BareCrowd(const NavGeometry& geometry) {
        const NavMeshBuildSettings settings;
        const detail::NavTileGrid grid = detail::MakeTileGrid(geometry.ComputeBounds(), settings);
        std::atomic<float> progress = 0;
        auto tiles = detail::BuildTiles(geometry, settings, grid,
                                        detail::TilesOverlapping(grid, geometry.ComputeBounds()), progress);
        if (!tiles) return;
        dtNavMeshParams params{};
        params.orig[0] = grid.origin.x;
        params.orig[1] = grid.origin.y;
        params.orig[2] = grid.origin.z;
        params.tileWidth = params.tileHeight = grid.tileWorldSize;
        // Rounds the tile count up to a power of two, so 25 tiles would give 32. The polygon limit
        // per tile is then derived from the rounded value, since Detour packs tile and polygon
        // indices into one reference.
        int maxTiles = 1;
        while (maxTiles < grid.tileCount()) maxTiles <<= 1;
        params.maxTiles = maxTiles;
        params.maxPolys = detail::MaxPolysPerTile(maxTiles);
        if (dtStatusFailed(mesh->init(&params))) return;
        for (auto& tile : *tiles) {
            if (!tile.data) continue;
            // DT_TILE_FREE_DATA makes the mesh free the buffer, so the smart pointer has to
            // release it or it would be freed twice.
            mesh->addTile(tile.data.release(), tile.size, DT_TILE_FREE_DATA, 0, nullptr);
        }
        query->init(mesh.get(), 4096);
        crowd->init(256, settings.agentRadius, mesh.get());
        // The getter returns a pointer to const, so the settings are copied, changed and stored
        // back in slot 0. That is the slot the agents use, because p{} leaves their avoidance type
        // at zero.
        dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
        avoidance.adaptiveDivs = 5;
        avoidance.adaptiveRings = 2;
        avoidance.adaptiveDepth = 1;
        crowd->setObstacleAvoidanceParams(0, &avoidance);
        const dtQueryFilter* filter = crowd->getFilter(0);
        // Half sizes of the search box: a polygon is looked for up to 2 units sideways and 4 units
        // up or down from the point.
        const float extents[3] = {2, 4, 2};
        for (int i = 0; i < kAgents; ++i) {
            dtCrowdAgentParams p{};
            p.radius = 0.5f;
            p.height = 2;
            p.maxAcceleration = 8;
            p.maxSpeed = 3.5f;
            // Both ranges scale with the radius: 0.5 gives 6 units for neighbours and walls, and
            // 15 for path shortcuts.
            p.collisionQueryRange = p.radius * 12;
            p.pathOptimizationRange = p.radius * 30;
            p.separationWeight = 2;
            p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                            DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
            const Vec3 s = Start(i), g = Goal(i);
            float at[3], goal[3];
            dtPolyRef ref = 0, goalRef = 0;
            query->findNearestPoly(glm::value_ptr(s), extents, filter, &ref, at);
            query->findNearestPoly(glm::value_ptr(g), extents, filter, &goalRef, goal);
            const int slot = crowd->addAgent(at, &p);
            // addAgent returns -1 when the crowd has no free slot, and a zero goalRef means no
            // polygon was found near the goal. An agent without a goal polygon stays in the crowd
            // but gets no target.
            if (slot >= 0 && goalRef) crowd->requestMoveTarget(slot, goalRef, goal);
        }
        ok = true;
    }
    void Update() { crowd->update(kDt, nullptr); }
};

}  // namespace

int main() {
    log::SetStderr(false);
    const NavGeometry geometry = TwentyFiveRooms();
    Engine engine;
    NavigationSystem& nav = NavigationSystem::Of(engine);
    if (!nav.Build(geometry, {}, "bench").ok()) return 1;
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < kAgents; ++i) {
        GameObject& o = engine.CreateObject("agent");
        o.transform().SetPosition(Start(i));
        agents.push_back(&o.AddComponent<NavMeshAgent>());
    }
    for (int i = 0; i < kAgents; ++i) agents[size_t(i)]->SetDestination(Goal(i));
    BareCrowd bare(geometry);
    if (!bare.ok) return 1;
    constexpr int kFrames = 600;  // ten seconds of walking
    std::vector<double> module, detour;
    // Timing both crowds in every pass spreads changes in machine speed over both, and compares
    // them at the same point of the walk.
    for (int f = 0; f < kFrames; ++f) {
        module.push_back(Micros([&] { nav.Animate(kDt); }));
        detour.push_back(Micros([&] { bare.Update(); }));
    }
    std::printf("%-34s %10s %10s %7s %6s\n", "crowd update, 100 agents/100 goals", "module us", "Detour us",
                "ratio", "goal");
    // The median keeps a few stalled frames from deciding the result. The goal is only printed:
    // the exit code is 0 whatever the ratio.
    std::printf("%-34s %10.1f %10.1f %7.2f %6s\n", "median frame", Median(module), Median(detour),
                Median(module) / Median(detour), "<=1.1");
    return 0;
}
