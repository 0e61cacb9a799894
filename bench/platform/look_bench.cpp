// Costs of the game's look and sound at start and per frame: mixing the voices of one frame
// (goal: 32 voices in at most 0.3 ms of CPU), and generating every surface kind's maps
// (goal: at most 200 ms at start).
#include "platform/audio/mixer.h"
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

}  // namespace
}  // namespace hd

BENCHMARK_MAIN();
