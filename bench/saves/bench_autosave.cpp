// Cost of one autosave (the same save path as every save point: snapshot of the record,
// compact JSON, cipher, Base64, atomic write of prefs.json with fsync) in a shelter and in
// the open world, where the saved fog of war covers the whole 1024 x 1024 map.
#include "core/core.h"
#include "core/player_information_static.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

namespace {

using namespace hd;

void Autosave(benchmark::State& state, size_t fogCells) {
    log::SetStderr(false);
    const auto folder = std::filesystem::temp_directory_path() / ("hd-bench-autosave-" + std::to_string(::getpid()));
    PrefStore store(folder / "prefs.json");
    SetPrefs(&store);
    {
        Engine engine;
        PlayerInformationStatic& record = PlayerInformationStatic::Create(engine);
        Core::pis = &record;
        record.MapFog.assign(fogCells, 1);
        PlayerInformationStatic::gameState = std::make_unique<GameState>(GameState::Create(false));
        for (auto _ : state) PlayerInformationStatic::SaveLocal();
        state.counters["bytes"] = double(store.GetString("GameState").size());
        if (PlayerInformationStatic::lastSaveError) state.SkipWithError(PlayerInformationStatic::lastSaveError->c_str());
        PlayerInformationStatic::gameState.reset();
        Core::Clear();
    }
    SetPrefs(nullptr);
    std::filesystem::remove_all(folder);
}

BENCHMARK_CAPTURE(Autosave, shelter, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Autosave, open_world_fog, size_t(1024) * 1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
