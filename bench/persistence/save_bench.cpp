// Cost of saving a large state: the game's path (record -> compact JSON -> cipher -> Base64,
// then stored and flushed) against OpenSSL's key derivation and cipher alone on the same
// JSON bytes. Prints the ratios after the table.
#include "persistence/persistence.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace hd;

struct Entry {
    int index = 0;
    int type = 0;
    int count = 1;
    float status = 1;
    std::string identification;
    HD_RECORD(Entry, index, type, count, status, identification)
};

struct Holder {
    std::string id;
    std::string timeLast = "01/01/0001";
    std::vector<Entry> items;
    HD_RECORD(Holder, id, timeLast, items)
};

// Shaped like a late-game save: a full inventory, equipment, and many saved containers.
struct LargeState {
    std::string date = "12/23/2026 06:00:00";
    int level = 40;
    float experience = 1234.5f;
    BrimVector playerPositionOnWorld{512, 0, 511};
    std::vector<Entry> inventory;
    std::vector<Entry> equipment;
    std::vector<Holder> containers;
    HD_RECORD(LargeState, date, level, experience, playerPositionOnWorld, inventory, equipment, containers)
};

// Every field follows from the number, so the state is the same in each run. Entry 37 gets index
// 37, type 2, count 38, status 0.37 and the text item-37; index, type, count and status repeat,
// while the text is different for each number.
Entry MakeEntry(int i) { return {i % 120, i % 7, 1 + i % 50, float(i % 100) / 100.f, "item-" + std::to_string(i)}; }

// Built on the first call and shared from then on, so the benchmarks all save the same data. It
// holds 400 + 8 + 300 * 12 = 4008 entries.
const LargeState& State() {
    static LargeState state = [] {
        LargeState s;
        for (int i = 0; i < 400; ++i) s.inventory.push_back(MakeEntry(i));
        for (int i = 0; i < 8; ++i) s.equipment.push_back(MakeEntry(1000 + i));
        for (int c = 0; c < 300; ++c) {
            Holder h{"container-" + std::to_string(c), "12/24/2026", {}};
            // Numbers run on from one container to the next: container 2 holds entries 24 to 35.
            for (int i = 0; i < 12; ++i) h.items.push_back(MakeEntry(c * 12 + i));
            s.containers.push_back(std::move(h));
        }
        return s;
    }();
    return state;
}

// Made once and kept, because its bytes are the input of the cipher benchmark and its length is
// the byte count for the throughput of all four.
const std::string& StateJson() {
    static std::string json = JsonCore::JsonHelper::ClassToJsonString(State());
    return json;
}

void CipherAlone(benchmark::State& state) {
    auto settings = JsonCore::CipherSettings::Build();
    crypto::Bytes padded(StateJson().begin(), StateJson().end());
    // Rounds up to whole 16-byte AES blocks and fills with zeros: 100 bytes become 112, while 112
    // stay as they are.
    padded.resize((padded.size() + 15) / 16 * 16, 0);
    for (auto _ : state) {
        // The key is derived again in each iteration, inside the timing, so that the baseline is
        // derivation plus cipher and not the cipher alone.
        auto key = crypto::Pbkdf2HmacSha1(settings.password, crypto::AsBytes(settings.SaltKey), 1000, 16);
        auto cipher = crypto::Aes128CbcEncrypt(*key, crypto::AsBytes(settings.VIKey), padded);
        benchmark::DoNotOptimize(cipher);
    }
    // Uses the JSON length before padding, as the other benchmarks do, so the bytes per second can
    // be compared.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(StateJson().size()));
    state.SetLabel(std::to_string(StateJson().size()) + " JSON bytes");
}
BENCHMARK(CipherAlone)->Unit(benchmark::kMicrosecond);

void EncodeOnly(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(JsonCore::JsonController::ClassToJsonString(State()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(StateJson().size()));
}
BENCHMARK(EncodeOnly)->Unit(benchmark::kMicrosecond);

void EncodeAndEncipher(benchmark::State& state) {
    // Fetched before the loop, so building the settings is not part of the time.
    auto password = JsonCore::CipherSettings::Build().password;
    for (auto _ : state) {
        auto text = JsonCore::AES::Encrypt(JsonCore::JsonController::ClassToJsonString(State()), password);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(StateJson().size()));
}
BENCHMARK(EncodeAndEncipher)->Unit(benchmark::kMicrosecond);

void SaveToStore(benchmark::State& state) {
    auto folder = std::filesystem::temp_directory_path() / "hd_save_bench";
    // Clears what an interrupted run may have left, so the store starts from an empty folder.
    std::filesystem::remove_all(folder);
    {
        // The inner block ends the lives of the controller and then the store before their folder
        // is deleted below.
        PrefStore store(folder / "prefs.json");
        JsonCore::JsonController controller("GameState", JsonCore::CipherSettings::Build().password, store);
        for (auto _ : state) {
            auto saved = controller.Save(State());
            if (!saved) state.SkipWithError(saved.error().c_str());
        }
    }
    std::filesystem::remove_all(folder);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(StateJson().size()));
}
BENCHMARK(SaveToStore)->Unit(benchmark::kMicrosecond);

// Prints the usual table and also keeps each benchmark's time, so that the ratios can be worked
// out when all runs are over.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Failed runs are left out, so no ratio is built on them. If a name is reported more than
        // once, the last time stays.
        for (const auto& run : runs)
            if (!run.error_occurred) nsPerRun[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void PrintRatios() const {
        // Looks for the plain name, so an option that adds a suffix to it, such as UseRealTime,
        // would make the lookup miss. If a filter has left the baseline out, nothing is printed.
        auto base = nsPerRun.find("CipherAlone");
        if (base == nsPerRun.end()) return;
        for (const char* name : {"EncodeOnly", "EncodeAndEncipher", "SaveToStore"}) {
            auto it = nsPerRun.find(name);
            if (it != nsPerRun.end())
                std::printf("ratio %s / CipherAlone: %.2f\n", name, it->second / base->second);
        }
    }
    // Times are in the unit each benchmark was registered with. All four use microseconds, so the
    // unit cancels out in the ratios; changing it for one of them would break that.
    std::map<std::string, double> nsPerRun;
};

}  // namespace

// Written out instead of using BENCHMARK_MAIN, because the ratios need this reporter and have to
// be printed after the last run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Keeps log lines out of the results on the console and their cost on stderr out of the
    // measured saves.
    log::SetStderr(false);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
