// The game as it runs: each shelter floor loaded through the game's own set-up (layout,
// geometry, merge, colliders, triggers, navigation, player and HUD), then headless frames of
// the loaded floor with every game system running. Each floor and seed runs in a fresh
// process, so no run inherits another's caches or registry entries.
//
//   bench_game                 every floor, three seeds each
//   bench_game Shelter3 2      one floor and seed
#include "../side_by_side.h"
#include "bench_profile.h"
#include "app/game/game_setup.h"
#include "app/game/shelter_levels.h"
#include "core/core.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "support/http_responder.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/// CPU time of the calling thread: the main thread's own work, not the workers' nor waiting.
double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

constexpr int kMeasuredFrames = 600;
constexpr int kSettleFrames = 60;

/// Loads one floor and prints one line of figures.
int RunOne(const std::string& floor, uint64_t seed) {
    hd::bench::BenchProfile profile("hd-bench-game");
    if (!profile.ok()) return 1;
    const hd::app::GameOptions options = profile.Options(floor, seed, true);
    int status = 0;
    {
        hd::Engine engine(hd::bench::BenchProfile::Engine(seed, true));
        engine.AddSystem<hd::PrefsFlushSystem>();
        if (auto renderer = hd::app::SetUpGame(engine, options); !renderer) {
            std::fprintf(stderr, "set-up failed: %s\n", renderer.error().c_str());
            return 1;
        }
        // Frames of the floor's load: from the frame that creates its generator to the one
        // that spawns the player.
        std::vector<double> load;
        bool loading = false;
        Clock::time_point loadStart;
        for (int frame = 0; frame < 100000 && !hd::Core::player; ++frame) {
            const auto start = Clock::now();
            const double cpu = ThreadMs();
            engine.Frame();
            const double ms = ThreadMs() - cpu;
            if (!loading && hd::app::CurrentShelterFloor()) loadStart = start;
            loading |= hd::app::CurrentShelterFloor() != nullptr;
            if (loading) load.push_back(ms);
        }
        const double wall = Ms(Clock::now() - loadStart);
        if (!hd::Core::player) {
            std::fprintf(stderr, "%s seed %llu: the player was never spawned\n", floor.c_str(),
                         (unsigned long long)seed);
            status = 1;
        } else {
            for (int i = 0; i < kSettleFrames; ++i) engine.Frame();
            std::vector<double> frames;
            for (int i = 0; i < kMeasuredFrames; ++i) {
                const auto start = Clock::now();
                engine.Frame();
                frames.push_back(Ms(Clock::now() - start));
            }
            // The load's own work: what its frames cost above an ordinary frame of the loading
            // screen. Headless frames run back to back, so the frames that only wait for the
            // workers are many more than a paced window would draw.
            const double waitFrame = hd::bench::Median(load);
            double total = 0, work = 0;
            for (double ms : load) {
                total += ms;
                work += std::max(0.0, ms - waitFrame);
            }
            std::printf("%s %llu %.2f %.2f %.2f %zu %.2f %.3f %.3f\n", floor.c_str(), (unsigned long long)seed, total,
                        work, *std::max_element(load.begin(), load.end()), load.size(), wall,
                        hd::bench::Median(frames), *std::max_element(frames.begin(), frames.end()));
        }
        engine.Quit();
    }
    return status;
}

struct Row {
    std::string floor;
    unsigned long long seed = 0;
    double loadMs = 0, workMs = 0, worstLoadFrame = 0;
    size_t loadFrames = 0;
    double wallMs = 0;
    double frameMedian = 0, frameWorst = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--one") return RunOne(argv[2], std::stoull(argv[3]));
    std::vector<std::pair<std::string, uint64_t>> runs;
    if (argc == 3) runs.push_back({argv[1], std::stoull(argv[2])});
    else
        for (const char* floor : {"Shelter1", "Shelter2", "Shelter3"})
            for (uint64_t seed : {1, 2, 3}) runs.push_back({floor, seed});

    std::printf("%-9s %4s | %9s %9s %9s %6s %9s | %11s %10s\n", "floor", "seed", "load ms", "work ms", "worst ms",
                "frames", "wall ms", "frame med", "frame max");
    std::vector<Row> rows;
    int status = 0;
    for (const auto& [floor, seed] : runs) {
        const std::string command = fmt::format("'{}' --one {} {} 2>/dev/null", argv[0], floor, seed);
        FILE* child = ::popen(command.c_str(), "r");
        char line[256] = {};
        Row r;
        char name[64] = {};
        const bool read = child && std::fgets(line, sizeof line, child) &&
                          std::sscanf(line, "%63s %llu %lf %lf %lf %zu %lf %lf %lf", name, &r.seed, &r.loadMs,
                                      &r.workMs, &r.worstLoadFrame, &r.loadFrames, &r.wallMs, &r.frameMedian,
                                      &r.frameWorst) == 9;
        if (child) ::pclose(child);
        if (!read) {
            std::printf("%-9s %4llu | failed\n", floor.c_str(), (unsigned long long)seed);
            status = 1;
            continue;
        }
        std::printf("%-9s %4llu | %9.2f %9.2f %9.2f %6zu %9.2f | %11.3f %10.3f\n", name, r.seed, r.loadMs, r.workMs,
                    r.worstLoadFrame, r.loadFrames, r.wallMs, r.frameMedian, r.frameWorst);
        r.floor = name;
        rows.push_back(r);
    }
    // Each floor against the goals: the seeds' median load work and frame, and their dearest load frame.
    std::vector<std::string> floors;
    for (const Row& r : rows)
        if (std::find(floors.begin(), floors.end(), r.floor) == floors.end()) floors.push_back(r.floor);
    for (const std::string& floor : floors) {
        std::vector<double> work, frame;
        double worst = 0;
        for (const Row& r : rows)
            if (r.floor == floor) {
                work.push_back(r.workMs);
                frame.push_back(r.frameMedian);
                worst = std::max(worst, r.worstLoadFrame);
            }
        const double w = hd::bench::Median(work), f = hd::bench::Median(frame);
        std::printf("%-9s load work %.1f ms (goal <= 20: %s), worst load frame %.1f ms (goal <= 11: %s), "
                    "frame %.3f ms (goal <= 2: %s)\n",
                    floor.c_str(), w, w <= 20 ? "met" : "not met", worst, worst <= 11 ? "met" : "not met", f,
                    f <= 2 ? "met" : "not met");
    }
    std::printf("load ms: main-thread CPU time of the load frames; work ms: the part above the median load\n"
                "frame (the loading screen's own cost); wall ms: until the player is spawned\n"
                "goals: floor load <= 20 ms of main-thread work, no load frame over 11 ms;\n"
                "       headless frame median <= 2 ms with every game system (<= 0.5 ms for today's content)\n");
    return status;
}
