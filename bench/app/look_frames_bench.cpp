// Frame time and peak memory of a loaded shelter floor at each quality level, drawn by the
// OpenGL backend (the software renderer under xvfb-run in CI) at 1280x720 and headless.
// Each level and mode runs in a fresh process, so peak memory is that level's own.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" bench_look_frames             Shelter1 seed 2
//   xvfb-run -a -s "-screen 0 1280x720x24" bench_look_frames Shelter3 1  another floor and seed
//
// Goal: Low within a 33 ms frame on the software renderer at 1280x720.
#include "../side_by_side.h"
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

/// One floor at one quality level: prints "median p95 peakMB items lights".
int RunOne(const std::string& floor, uint64_t seed, int quality, bool headless) {
    namespace fs = std::filesystem;
    hd::test::HttpResponder clock(hd::test::HttpResponder::Reply("200 OK", "date: Fri, 25 Dec 2026 06:00:00 GMT\r\n"));
    const fs::path profile = fs::temp_directory_path() / fmt::format("hd-bench-look-{}", ::getpid());
    fs::remove_all(profile);
    fs::create_directories(profile);
    if (!hd::log::OpenFile(profile / "log.txt")) return 1;
    hd::PrefStore prefs(profile / "prefs.json");
    hd::SetPrefs(&prefs);
    hd::app::GameOptions options;
    options.headless = headless;
    options.width = 1280;
    options.height = 720;
    options.seed = seed;
    options.profile = profile;
    options.level = floor;
    options.clockUrl = clock.url();
    hd::EngineOptions engineOptions;
    engineOptions.headless = headless;
    engineOptions.seed = seed;
    int status = 0;
    {
        hd::Engine engine(engineOptions);
        engine.AddSystem<hd::PrefsFlushSystem>();
        auto renderer = hd::app::SetUpGame(engine, options);
        if (!renderer) {
            std::fprintf(stderr, "set-up failed: %s\n", renderer.error().c_str());
            return 1;
        }
        hd::SetQualityLevel(quality);
        for (int frame = 0; frame < 100000 && !hd::Core::player; ++frame) engine.Frame();
        if (!hd::Core::player) {
            std::fprintf(stderr, "%s seed %llu: the player was never spawned\n", floor.c_str(), (unsigned long long)seed);
            status = 1;
        } else {
            hd::SetQualityLevel(quality);
            for (int i = 0; i < kSettleFrames; ++i) engine.Frame();
            std::vector<double> frames;
            for (int i = 0; i < kMeasuredFrames; ++i) {
                const auto start = Clock::now();
                engine.Frame();
                frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            std::sort(frames.begin(), frames.end());
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const hd::RenderStats& stats = (*renderer)->stats();
            std::printf("%.2f %.2f %.1f %d %d\n", hd::bench::Median(frames), frames[frames.size() * 95 / 100],
                        double(usage.ru_maxrss) / 1024, stats.visibleItems, stats.visibleLights);
        }
        engine.Quit();
    }
    hd::SetPrefs(nullptr);
    hd::log::CloseFile();
    fs::remove_all(profile);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--one")
        return RunOne(argv[2], std::stoull(argv[3]), std::stoi(argv[4]), std::string(argv[5]) == "headless");
    const std::string floor = argc >= 2 ? argv[1] : "Shelter1";
    const uint64_t seed = argc >= 3 ? std::stoull(argv[2]) : 2;
    const bool display = std::getenv("DISPLAY") != nullptr;
    if (!display) std::printf("no display: windowed rows skipped (run under xvfb-run)\n");
    std::printf("%s seed %llu, 1280x720, %d frames after %d\n", floor.c_str(), (unsigned long long)seed, kMeasuredFrames,
                kSettleFrames);
    std::printf("%-8s %-9s | %9s %9s | %8s | %6s %6s\n", "quality", "mode", "median ms", "p95 ms", "peak MB", "items",
                "lights");
    int status = 0;
    const auto& names = hd::Renderer::QualityLevelNames();
    for (const char* mode : {"window", "headless"}) {
        if (std::string(mode) == "window" && !display) continue;
        for (int quality = 0; quality < int(names.size()); ++quality) {
            const std::string command = fmt::format("'{}' --one {} {} {} {} 2>/dev/null", argv[0], floor, seed, quality, mode);
            FILE* child = ::popen(command.c_str(), "r");
            char line[256] = {};
            double median = 0, p95 = 0, peak = 0;
            int items = 0, lights = 0;
            const bool read = child && std::fgets(line, sizeof line, child) &&
                              std::sscanf(line, "%lf %lf %lf %d %d", &median, &p95, &peak, &items, &lights) == 5;
            if (child) ::pclose(child);
            if (!read) {
                std::printf("%-8s %-9s | failed\n", names[size_t(quality)].c_str(), mode);
                status = 1;
                continue;
            }
            std::printf("%-8s %-9s | %9.2f %9.2f | %8.1f | %6d %6d\n", names[size_t(quality)].c_str(), mode, median, p95,
                        peak, items, lights);
        }
    }
    std::printf("goal: Low in a window on the software renderer within 33 ms a frame\n");
    return status;
}
