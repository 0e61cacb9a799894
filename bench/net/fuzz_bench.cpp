// The long fuzz run: many more inputs through the decoder and the datagram check than
// the test feeds them. A crash ends the run; a decoded message that does not re-encode
// stably is reported as an error.
#include "fuzz_inputs.h"

#include <benchmark/benchmark.h>

namespace hd::net::fuzz {
namespace {

constexpr size_t kInputsPerIteration = 1000000;

void BM_FuzzDecoder(benchmark::State& state) {
    Totals totals;
    uint32_t seed = 100;
    for (auto _ : state)
        if (!FuzzDecoder(seed++, kInputsPerIteration, totals)) return state.SkipWithError("unstable re-encoding");
    state.SetItemsProcessed(int64_t(totals.inputs));
    state.counters["accepted"] = double(totals.accepted);
}
BENCHMARK(BM_FuzzDecoder)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FuzzDatagramCheck(benchmark::State& state) {
    Totals totals;
    uint32_t seed = 200;
    for (auto _ : state) FuzzDatagramCheck(seed++, kInputsPerIteration, totals);
    state.SetItemsProcessed(int64_t(totals.inputs));
    state.counters["accepted"] = double(totals.accepted);
}
BENCHMARK(BM_FuzzDatagramCheck)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace hd::net::fuzz

BENCHMARK_MAIN();
