// Saving a large game (full inventory, many containers and monuments, a fog map) against
// OpenSSL's key derivation and cipher alone on the same bytes. The ratio of the two shows
// what encoding, Base64 and the store add on top of the cryptography.
#include "core/saved_game.h"
#include "large_state.h"
#include "persistence/json_controller.h"
#include "platform/crypto/crypto.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace hd {
namespace {

const std::string& StateJson() {
    static const std::string json = JsonCore::JsonController::ClassToJsonString(LargeState());
    return json;
}

// JSON encoding, cipher, Base64, the preference write and the flush to disk.
void BM_SaveGameState(benchmark::State& run) {
    const auto folder = std::filesystem::temp_directory_path() / "hd_bench_save";
    std::filesystem::create_directories(folder);
    PrefStore store(folder / "prefs.json");
    JsonCore::JsonController controller("GameState", JsonCore::AES::Settings().password, store);
    const GameState state = LargeState();
    for (auto _ : run) {
        auto saved = controller.Save(state);
        if (!saved) run.SkipWithError(saved.error().c_str());
    }
    run.SetBytesProcessed(int64_t(run.iterations()) * int64_t(StateJson().size()));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveGameState)->Unit(benchmark::kMillisecond);

// JSON encoding, cipher and Base64 only: what the save costs before the disk.
void BM_EncodeAndEncipher(benchmark::State& run) {
    const GameState state = LargeState();
    const std::string password = JsonCore::AES::Settings().password;
    for (auto _ : run) {
        auto text = JsonCore::AES::Encrypt(JsonCore::JsonController::ClassToJsonString(state), password);
        benchmark::DoNotOptimize(text);
    }
    run.SetBytesProcessed(int64_t(run.iterations()) * int64_t(StateJson().size()));
}
BENCHMARK(BM_EncodeAndEncipher)->Unit(benchmark::kMillisecond);

// PBKDF2-HMAC-SHA1 (1000 iterations) and AES-128-CBC on the same JSON bytes, zero-padded.
void BM_OpensslKeyAndCipherAlone(benchmark::State& run) {
    const auto& settings = JsonCore::AES::Settings();
    crypto::Bytes plain(StateJson().begin(), StateJson().end());
    plain.resize((plain.size() + 15) / 16 * 16, 0);
    for (auto _ : run) {
        auto key = crypto::Pbkdf2HmacSha1(settings.password, crypto::AsBytes(settings.SaltKey), 1000, 16);
        auto cipher = crypto::Aes128CbcEncrypt(*key, crypto::AsBytes(settings.VIKey), plain);
        benchmark::DoNotOptimize(cipher);
    }
    run.SetBytesProcessed(int64_t(run.iterations()) * int64_t(StateJson().size()));
}
BENCHMARK(BM_OpensslKeyAndCipherAlone)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hd

BENCHMARK_MAIN();
