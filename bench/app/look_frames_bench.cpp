// Frame time and peak memory of a loaded shelter floor at each quality level, drawn by the
// OpenGL backend (the software renderer under xvfb-run in CI) at 1280x720 and headless.
// Each level and mode runs in a fresh process, so peak memory is that level's own.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" bench_look_frames             Shelter1 seed 2
//   xvfb-run -a -s "-screen 0 1280x720x24" bench_look_frames Shelter3 1  another floor and seed
//
// Goal: Low within a 33 ms frame on the software renderer at 1280x720. The software renderer
// draws on worker threads of its own, so on a busy machine the wall time of a frame says more
// about the machine's load than about the frame: each row also gives the process's CPU time
// per frame (every thread: the game's, its workers' and the driver's), which a busy machine
// inflates far less. The driver's threads are set as a CI machine of two cores has them
// (LP_NUM_THREADS=2 unless the environment sets it). The "Low full" row is Low with its scene
// drawn at the picture's full size (the anchor for Low's scaled scene); the two are run one
// after the other three times and compared by their ratio.
#include "../side_by_side.h"
#include "bench_profile.h"
#include "app/game/game_setup.h"
#include "core/core.h"
#include "core/setting.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/render/renderer.h"
#include "support/http_responder.h"

#include <fmt/format.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSettleFrames = 60;
constexpr int kMeasuredFrames = 240;

/// CPU time of the whole process (all threads), milliseconds.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

/// One floor at one quality level (and Low's scene scale): prints
/// "median p95 cpuPerFrame cpuMedian peakMB items lights".
int RunOne(const std::string& floor, uint64_t seed, int quality, bool headless, float lowScale) {
    hd::bench::BenchProfile profile("hd-bench-look");
    if (!profile.ok()) return 1;
    hd::app::GameOptions options = profile.Options(floor, seed, headless);
    options.width = 1280;
    options.height = 720;
    int status = 0;
    {
        hd::Engine engine(hd::bench::BenchProfile::Engine(seed, headless));
        engine.AddSystem<hd::PrefsFlushSystem>();
        auto renderer = hd::app::SetUpGame(engine, options);
        if (!renderer) {
            std::fprintf(stderr, "set-up failed: %s\n", renderer.error().c_str());
            return 1;
        }
        if (lowScale > 0) (*renderer)->lowResolutionScale = lowScale;
        hd::SetQualityLevel(quality);
        for (int frame = 0; frame < 100000 && !hd::Core::player; ++frame) engine.Frame();
        if (!hd::Core::player) {
            std::fprintf(stderr, "%s seed %llu: the player was never spawned\n", floor.c_str(), (unsigned long long)seed);
            status = 1;
        } else {
            hd::SetQualityLevel(quality);
            for (int i = 0; i < kSettleFrames; ++i) engine.Frame();
            std::vector<double> frames, cpu;
            const double cpuStart = ProcessCpuMs();
            for (int i = 0; i < kMeasuredFrames; ++i) {
                const auto start = Clock::now();
                const double cpuBefore = ProcessCpuMs();
                engine.Frame();
                cpu.push_back(ProcessCpuMs() - cpuBefore);
                frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            const double cpuPerFrame = (ProcessCpuMs() - cpuStart) / kMeasuredFrames;
            std::sort(frames.begin(), frames.end());
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const hd::RenderStats& stats = (*renderer)->stats();
            std::printf("%.2f %.2f %.2f %.2f %.1f %d %d\n", hd::bench::Median(frames), frames[frames.size() * 95 / 100],
                        cpuPerFrame, hd::bench::Median(cpu), double(usage.ru_maxrss) / 1024, stats.visibleItems,
                        stats.visibleLights);
        }
        engine.Quit();
    }
    return status;
}

/// One row's figures, read from a child process; false when it failed.
struct Row {
    double median = 0, p95 = 0, cpu = 0, cpuMedian = 0, peak = 0;
    int items = 0, lights = 0;
};
bool RunChild(const char* self, const std::string& floor, uint64_t seed, int quality, const char* mode, float lowScale,
              Row& row) {
    const std::string command =
        fmt::format("'{}' --one {} {} {} {} {} 2>/dev/null", self, floor, seed, quality, mode, lowScale);
    FILE* child = ::popen(command.c_str(), "r");
    char line[256] = {};
    const bool read = child && std::fgets(line, sizeof line, child) &&
                      std::sscanf(line, "%lf %lf %lf %lf %lf %d %d", &row.median, &row.p95, &row.cpu, &row.cpuMedian,
                                  &row.peak, &row.items, &row.lights) == 7;
    if (child) ::pclose(child);
    return read;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::string(argv[1]) == "--one")
        return RunOne(argv[2], std::stoull(argv[3]), std::stoi(argv[4]), std::string(argv[5]) == "headless",
                      std::stof(argv[6]));
    const std::string floor = argc >= 2 ? argv[1] : "Shelter1";
    const uint64_t seed = argc >= 3 ? std::stoull(argv[2]) : 2;
    const bool display = std::getenv("DISPLAY") != nullptr;
    setenv("LP_NUM_THREADS", "2", 0);  // the children inherit it
    if (!display) std::printf("no display: windowed rows skipped (run under xvfb-run)\n");
    std::printf("%s seed %llu, 1280x720, %d frames after %d, LP_NUM_THREADS=%s\n", floor.c_str(),
                (unsigned long long)seed, kMeasuredFrames, kSettleFrames, std::getenv("LP_NUM_THREADS"));
    std::printf("%-9s %-9s | %9s %9s | %9s %9s | %8s | %6s %6s\n", "quality", "mode", "median ms", "p95 ms", "CPU ms/fr",
                "CPU med", "peak MB", "items", "lights");
    int status = 0;
    const auto& names = hd::Renderer::QualityLevelNames();
    auto print = [](const std::string& name, const char* mode, const Row& r) {
        std::printf("%-9s %-9s | %9.2f %9.2f | %9.2f %9.2f | %8.1f | %6d %6d\n", name.c_str(), mode, r.median, r.p95, r.cpu,
                    r.cpuMedian, r.peak, r.items, r.lights);
    };
    for (const char* mode : {"window", "headless"}) {
        const bool window = std::string(mode) == "window";
        if (window && !display) continue;
        for (int quality = 0; quality < int(names.size()); ++quality) {
            Row row;
            if (!RunChild(argv[0], floor, seed, quality, mode, 0, row)) {
                std::printf("%-9s %-9s | failed\n", names[size_t(quality)].c_str(), mode);
                status = 1;
                continue;
            }
            print(names[size_t(quality)], mode, row);
        }
    }
    if (display) {
        // Low's scaled scene against the same frames at full size, one after the other.
        std::vector<double> ratios;
        for (int round = 0; round < 3; ++round) {
            Row full, scaled;
            if (!RunChild(argv[0], floor, seed, 0, "window", 1.f, full) ||
                !RunChild(argv[0], floor, seed, 0, "window", 0, scaled)) {
                std::printf("Low full  window    | failed\n");
                status = 1;
                break;
            }
            print("Low full", "window", full);
            print("Low", "window", scaled);
            ratios.push_back(scaled.cpu / std::max(full.cpu, 1e-6));
        }
        if (!ratios.empty()) {
            std::sort(ratios.begin(), ratios.end());
            std::printf("Low's CPU per frame / the same at full size: median %.2f (%.2f-%.2f)\n", ratios[ratios.size() / 2],
                        ratios.front(), ratios.back());
        }
    }
    std::printf("goal: Low in a window on the software renderer within 33 ms of CPU a frame\n");
    return status;
}
