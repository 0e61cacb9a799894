// Loading time of the largest shelter floor through the offline host (layout, geometry,
// merging, room contents; no colliders or navigation: bench_game loads floors through the
// game's own host), with the number of objects left with and without merging.
#include "platform/core/engine.h"
#include "shelter/shelter.h"

#include <benchmark/benchmark.h>

namespace hd::shelter {
namespace {

const ShelterContent& Content() {
    static auto content = DefaultShelterContent();
    if (!content) std::abort();
    return **content;
}

/// The floor with the most cells.
const FloorSettings& LargestFloor() {
    const FloorSettings* best = nullptr;
    for (const auto& [name, floor] : Content().floors)
        if (!best || floor.size.x * floor.size.y > best->size.x * best->size.y) best = &floor;
    return *best;
}

void LoadFloor(benchmark::State& state, bool merge) {
    auto content = *DefaultShelterContent();
    const FloorSettings& floor = LargestFloor();
    size_t objects = 0;
    for (auto _ : state) {
        Engine engine;
        auto& generator = engine.CreateObject("Generator").AddComponent<ProceduralGenerate>();
        generator.content = content;
        generator.settings = &floor;
        generator.seed = 7;  // one floor, so both runs build the same one
        generator.mergeMeshes = merge;
        while (!generator.ready() && !generator.failure()) engine.Frame();
        state.PauseTiming();
        objects = engine.objectCount();
        state.ResumeTiming();
    }
    state.counters["objects"] = double(objects);
}

void BM_LargestFloorMerged(benchmark::State& state) {
    LoadFloor(state, true);
}
void BM_LargestFloorUnmerged(benchmark::State& state) {
    LoadFloor(state, false);
}

/// Layout alone (the cellular automaton, special rooms, rectangles and corridors).
void BM_LargestFloorLayout(benchmark::State& state) {
    const FloorSettings& floor = LargestFloor();
    uint64_t seed = 1;
    for (auto _ : state) {
        Random random(seed++);
        Dungeon dungeon(floor.size, floor.roomsCount.GetInt(random), floor.offsetLeafs, random);
        benchmark::DoNotOptimize(dungeon.Calculate(floor.iteration, floor.leafSize).ok());
    }
}

BENCHMARK(BM_LargestFloorMerged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestFloorUnmerged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestFloorLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hd::shelter

BENCHMARK_MAIN();
