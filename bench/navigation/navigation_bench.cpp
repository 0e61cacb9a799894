// Navmesh build time for a shelter-sized level and a whole open-world terrain, and the
// per-frame cost of moving a crowd.
#include "platform/core/log.h"
#include "platform/navigation/navigation.h"
#include "rooms_geometry.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace hd {
namespace {

/// 1024 x 1024 units of rolling ground as 16 x 16 chunk meshes of 1-unit quads.
NavGeometry Terrain() {
    NavGeometry g;
    constexpr int chunk = 64, chunks = 16;
    Mesh mesh;
    for (int z = 0; z <= chunk; ++z)
        for (int x = 0; x <= chunk; ++x) mesh.vertices.push_back({float(x), 0, float(z)});
    std::vector<uint32_t> tris;
    for (int z = 0; z < chunk; ++z)
        for (int x = 0; x < chunk; ++x) {
            // Each row holds 65 vertices, one more than its quads. For x = 2, z = 1, i is 67 and
            // the quad's corners are 67, 68, 132 and 133. The winding makes both triangles face
            // up, which Recast needs to count them as walkable.
            const auto i = uint32_t(z * (chunk + 1) + x), row = uint32_t(chunk + 1);
            tris.insert(tris.end(), {i, i + row, i + 1, i + 1, i + row, i + row + 1});
        }
    mesh.subMeshes = {tris};
    for (int cz = 0; cz < chunks; ++cz)
        for (int cx = 0; cx < chunks; ++cx) {
            Mesh piece = mesh;
            for (Vec3& v : piece.vertices) {
                // Height comes from world coordinates so that neighbouring chunks meet without a
                // step: x = 64 in one chunk and x = 0 in the next both give the same wx. Only y is
                // changed here, as the matrix passed to AddMesh moves the piece into place.
                const float wx = v.x + float(cx * chunk), wz = v.z + float(cz * chunk);
                v.y = 2 * std::sin(wx * 0.05f) * std::cos(wz * 0.04f);
            }
            g.AddMesh(piece, At({float(cx * chunk), 0, float(cz * chunk)}));
        }
    return g;
}

void BuildOnce(benchmark::State& state, const NavGeometry& geometry, NavMeshBuildSettings settings) {
    log::SetStderr(false);
    for (auto _ : state) {
        // A new engine for each iteration keeps one build from reusing another's mesh; its set-up
        // and teardown are part of the measured time.
        Engine engine;
        auto& nav = NavigationSystem::Of(engine);
        if (!nav.Build(geometry, settings, "bench").ok()) state.SkipWithError("build failed");
    }
    state.counters["triangles"] = double(geometry.triangleCount());
}

void BM_BuildTwentyFiveRooms(benchmark::State& state) {
    BuildOnce(state, TwentyFiveRooms(), {});
}
BENCHMARK(BM_BuildTwentyFiveRooms)->Unit(benchmark::kMillisecond);

void BM_BuildTerrain1024(benchmark::State& state) {
    NavMeshBuildSettings settings;
    settings.cellSize = 0.5f;
    settings.tileSize = 128;
    BuildOnce(state, Terrain(), settings);
}
BENCHMARK(BM_BuildTerrain1024)->Unit(benchmark::kMillisecond)->Iterations(1);

/// 100 agents crossing the rooms toward each other; one frame's crowd step per iteration.
void BM_CrowdUpdate100(benchmark::State& state) {
    log::SetStderr(false);
    Engine engine;
    auto& nav = NavigationSystem::Of(engine);
    if (!nav.Build(TwentyFiveRooms(), {}, "bench").ok()) return state.SkipWithError("build failed");
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        GameObject& o = engine.CreateObject("agent");
        o.transform().SetPosition({float(i % 10) * 1.1f - 5, 0, float(i / 10) * 1.1f - 5});
        agents.push_back(&o.AddComponent<NavMeshAgent>());
    }
    int frame = 0;
    for (auto _ : state) {
        // True on the first frame, which sets the agents walking, and then after every 600 steps,
        // ten simulated seconds. The goals are room centres and repeat every five agents: i = 1
        // and i = 6 both go to (24, 36), so twenty agents crowd toward each of five goals.
        if (frame++ % 600 == 0)
            for (size_t i = 0; i < agents.size(); ++i)
                agents[i]->SetDestination({float((i * 7) % 5) * 12, 0, float((i * 3) % 5) * 12});
        nav.Animate(1.0f / 60);
    }
}
BENCHMARK(BM_CrowdUpdate100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hd

BENCHMARK_MAIN();
