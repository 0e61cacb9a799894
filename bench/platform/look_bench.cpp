// Costs of the game's look and sound at start and per frame: mixing the voices of one frame
// (goal: 32 voices in at most 0.3 ms of CPU), generating every surface kind's maps (goal: at
// most 200 ms at start), and baking contact occlusion into a merged room and floor (goal:
// the floor load stays within its budget, see bench_game).
#include "platform/audio/mixer.h"
#include "platform/render/occlusion_bake.h"
#include "platform/render/surfaces.h"

#include <benchmark/benchmark.h>

namespace hd {
namespace {

void BM_MixOneFrame(benchmark::State& state) {
    constexpr int kRate = 44100;
    constexpr int kFramesPerVideoFrame = kRate / 60;
    Mixer mixer(kRate);
    const int voices = int(state.range(0));
    for (int v = 0; v < voices; ++v)
        mixer.Play(v + 1, synth::Noise("noise", 4, uint32_t(v + 1)), {0.5f, 0.3f}, true);
    std::vector<float> out(2 * kFramesPerVideoFrame);
    for (auto _ : state) {
        mixer.Mix(out.data(), kFramesPerVideoFrame);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = double(mixer.voiceCount());
}
BENCHMARK(BM_MixOneFrame)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_GenerateAllSurfaces(benchmark::State& state) {
    const int size = int(state.range(0));
    for (auto _ : state)
        for (int k = 1; k < int(SurfaceKind::count); ++k) benchmark::DoNotOptimize(GenerateSurface(SurfaceKind(k), 7, size));
    state.counters["kinds"] = double(int(SurfaceKind::count) - 1);
}
BENCHMARK(BM_GenerateAllSurfaces)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

// A merged room as the shelter builds one: 3 x 3 floor tiles of 5 units, walls round them
// and furniture boxes, each box 24 vertices; `rooms` of them side by side make a floor.
struct MergedRooms {
    Mesh mesh;
    std::vector<Bounds> boxes;
    std::vector<uint32_t> own;

    explicit MergedRooms(int rooms) {
        for (int r = 0; r < rooms; ++r) {
            const Vec3 o(float(r % 5) * 16, 0, float(r / 5) * 16);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) Box(o + Vec3(float(i) * 5, -0.1f, float(j) * 5), {5, 0.2f, 5});
            for (int k = 0; k < 3; ++k) {
                Box(o + Vec3(float(k) * 5, 2, -2.6f), {5, 4, 0.2f});
                Box(o + Vec3(float(k) * 5, 2, 12.6f), {5, 4, 0.2f});
                Box(o + Vec3(-2.6f, 2, float(k) * 5), {0.2f, 4, 5});
                Box(o + Vec3(12.6f, 2, float(k) * 5), {0.2f, 4, 5});
            }
            for (int f = 0; f < 15; ++f) Box(o + Vec3(float(f % 5) * 2.5f, 0.5f, float(f / 5) * 4), {1, 1, 1});
        }
    }
    void Box(Vec3 centre, Vec3 size) {
        const uint32_t index = uint32_t(boxes.size());
        boxes.push_back({centre - size * 0.5f, centre + size * 0.5f});
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-1.f, 1.f})
                for (int corner = 0; corner < 4; ++corner) {
                    Vec3 n(0), p = centre;
                    n[axis] = side;
                    p[axis] += side * size[axis] * 0.5f;
                    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                    p[u] += (corner & 1 ? 0.5f : -0.5f) * size[u];
                    p[v] += (corner & 2 ? 0.5f : -0.5f) * size[v];
                    mesh.vertices.push_back(p);
                    mesh.normals.push_back(n);
                    own.push_back(index);
                }
    }
};

void BM_OcclusionBake(benchmark::State& state) {
    const MergedRooms rooms(int(state.range(0)));
    for (auto _ : state) {
        Mesh mesh = rooms.mesh;
        BakeOcclusion(mesh, BoxOccluders(rooms.boxes), rooms.own);
        benchmark::DoNotOptimize(mesh.colors.data());
    }
    state.counters["vertices"] = double(rooms.mesh.vertices.size());
    state.counters["boxes"] = double(rooms.boxes.size());
}
// One room, and a large floor of 25 rooms.
BENCHMARK(BM_OcclusionBake)->Arg(1)->Arg(25)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hd

BENCHMARK_MAIN();
