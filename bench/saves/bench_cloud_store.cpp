// Durable saves through the services' store on SQLite (WAL, synchronous=FULL): many
// accounts committing at once, which the store thread groups into shared transactions, and
// one account committing 3 MB saves.
#include "cloud/store_worker.h"
#include "platform/core/log.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

namespace {

using namespace hd;
using namespace hd::cloud;

struct Bench {
    std::filesystem::path folder;
    std::unique_ptr<StoreWorker> worker;
    std::vector<int64_t> accounts;
    std::vector<int64_t> revisions;

    explicit Bench(int accountCount) {
        log::SetStderr(false);
        folder = std::filesystem::temp_directory_path() / ("hd-bench-store-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        auto connection = OpenSqlite((folder / "s.db").string());
        if (!connection) throw std::runtime_error(connection.error());
        auto store = Store::Open(std::move(*connection));
        if (!store) throw std::runtime_error(store.error());
        worker = std::make_unique<StoreWorker>(std::move(*store));
        for (int i = 0; i < accountCount; ++i)
            accounts.push_back(*worker->Call([i](Store& s) { return s.CreateAccount("key" + std::to_string(i), "a", 0); }));
        revisions.assign(accounts.size(), 0);
    }
    ~Bench() {
        worker.reset();
        std::filesystem::remove_all(folder);
    }
    /// One commit per account, all queued at once; waits until every one is durable.
    void CommitAll(const std::string& data) {
        std::vector<std::future<bool>> done;
        for (size_t i = 0; i < accounts.size(); ++i) {
            auto promise = std::make_shared<std::promise<bool>>();
            done.push_back(promise->get_future());
            worker->Post([this, i, &data, promise](Store& s) {
                auto outcome = s.CommitSave(accounts[i], "GameState", revisions[i], data, 0, false, int64_t(1) << 40);
                const bool ok = outcome && outcome->kind == CommitKind::Committed;
                if (ok) revisions[i] = outcome->revision;
                return StoreWorker::Outcome{[promise, ok](bool durable) { promise->set_value(durable && ok); }, !ok};
            });
        }
        for (auto& f : done)
            if (!f.get()) throw std::runtime_error("a commit failed");
    }
};

void DurableSaves(benchmark::State& state) {
    const size_t bytes = size_t(state.range(0));
    Bench bench(int(state.range(1)));
    const std::string data(bytes, 'Q');
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) bench.CommitAll(data);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int64_t saves = int64_t(state.iterations()) * int64_t(bench.accounts.size());
    state.SetItemsProcessed(saves);
    state.SetBytesProcessed(saves * int64_t(bytes));
    state.counters["saves/s"] = benchmark::Counter(double(saves), benchmark::Counter::kIsRate);
    state.counters["commits"] = double(bench.worker->Commits());
    // The goal is for many players saving at once; one account alone waits for each flush.
    if (bench.accounts.size() > 1) {
        const bool met = seconds > 0 && double(saves) / seconds >= 1000;
        state.SetLabel(met ? "goal >= 1000 saves/s: met" : "goal >= 1000 saves/s: NOT met");
    }
}

}  // namespace

// 16 KiB saves from 64 accounts at once (goal: at least 1000 durable saves a second).
BENCHMARK(DurableSaves)->Args({16 << 10, 64})->UseRealTime()->Unit(benchmark::kMillisecond);
// 16 KiB saves from one account at a time: one disk flush each.
BENCHMARK(DurableSaves)->Args({16 << 10, 1})->UseRealTime()->Unit(benchmark::kMillisecond);
// 3 MB saves (a large fog of war): the bytes a second.
BENCHMARK(DurableSaves)->Args({3 << 20, 1})->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
