// Costs of the game's look and sound at start and per frame: mixing the voices of one frame
// (goal: 32 voices in at most 0.3 ms of CPU), generating every surface kind's maps (goal: at
// most 200 ms at start), and baking contact occlusion into a merged room and floor (goal:
// the floor load stays within its budget, see bench_game). Each goal is printed beside its
// figure as "met" or "NOT met".
#include "platform/audio/mixer.h"
#include "platform/core/engine.h"
#include "platform/render/occlusion_bake.h"
#include "platform/render/surfaces.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

namespace hd {
namespace {

constexpr int kRate = 44100;
constexpr int kFramesPerVideoFrame = kRate / 60;

/// This thread's CPU time in milliseconds.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::string Goal(const std::string& goal, bool met) { return goal + (met ? ": met" : ": NOT met"); }

/// Labels a run with the 0.3 ms goal when it has 32 voices.
void MixGoal(benchmark::State& state, int voices, double cpuMs) {
    if (voices != 32 || state.iterations() == 0) return;
    const double perFrame = cpuMs / double(state.iterations());
    state.counters["cpu_ms"] = perFrame;
    state.SetLabel(Goal("goal <= 0.3 ms CPU a frame with 32 voices", perFrame <= 0.3));
}

void BM_MixOneFrame(benchmark::State& state) {
    Mixer mixer(kRate);
    const int voices = int(state.range(0));
    for (int v = 0; v < voices; ++v)
        mixer.Play(v + 1, synth::Noise("noise", 4, uint32_t(v + 1)), {0.5f, 0.3f}, true);
    std::vector<float> out(2 * kFramesPerVideoFrame);
    const double start = ThreadCpuMs();
    for (auto _ : state) {
        mixer.Mix(out.data(), kFramesPerVideoFrame);
        benchmark::DoNotOptimize(out.data());
    }
    MixGoal(state, voices, ThreadCpuMs() - start);
    state.counters["voices"] = double(mixer.voiceCount());
}
BENCHMARK(BM_MixOneFrame)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

// A frame's whole sound work: the audio system follows moving positioned sources and the
// listener (panning and falloff for each voice) in an engine frame, then the mixer fills the
// frame's samples from them.
void BM_AudioFrame(benchmark::State& state) {
    Mixer mixer(kRate);
    Engine engine;
    engine.AddSystem<AudioSystem>(engine, std::make_unique<MixerOutput>(mixer));
    engine.CreateObject("Ears").AddComponent<AudioListener>();
    const int voices = int(state.range(0));
    std::vector<Transform*> moving;
    for (int v = 0; v < voices; ++v) {
        GameObject& o = engine.CreateObject("Speaker");
        o.transform().SetPosition({float(v % 8) * 3 - 12, 0, float(v / 8) * 3 - 6});
        auto& source = o.AddComponent<AudioSource>();
        source.spatial = true;
        source.loop = true;
        source.clip = synth::Noise("noise", 4, uint32_t(v + 1));
        source.Play();
        moving.push_back(&o.transform());
    }
    std::vector<float> out(2 * kFramesPerVideoFrame);
    float step = 0.01f;
    const double start = ThreadCpuMs();
    for (auto _ : state) {
        for (Transform* t : moving) t->SetPosition(t->position() + Vec3(step, 0, 0));
        step = -step;
        engine.Frame();
        mixer.Mix(out.data(), kFramesPerVideoFrame);
        benchmark::DoNotOptimize(out.data());
    }
    MixGoal(state, voices, ThreadCpuMs() - start);
    state.counters["voices"] = double(mixer.voiceCount());
}
BENCHMARK(BM_AudioFrame)->Arg(32)->Unit(benchmark::kMicrosecond);

// Every kind's maps in one thread; the game makes them side by side on worker threads.
void BM_GenerateAllSurfaces(benchmark::State& state) {
    const int size = int(state.range(0));
    const double start = ThreadCpuMs();
    for (auto _ : state)
        for (int k = 1; k < int(SurfaceKind::count); ++k) benchmark::DoNotOptimize(GenerateSurface(SurfaceKind(k), 7, size));
    state.counters["kinds"] = double(int(SurfaceKind::count) - 1);
    if (size == 128 && state.iterations() > 0)
        state.SetLabel(Goal("goal <= 200 ms at start (the game's size, in one thread)",
                            (ThreadCpuMs() - start) / double(state.iterations()) <= 200));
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
    state.SetLabel("goal: the floor load stays within its budget (bench_game)");
}
// One room, and a large floor of 25 rooms.
BENCHMARK(BM_OcclusionBake)->Arg(1)->Arg(25)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hd

BENCHMARK_MAIN();
