#include "app/game/game_app.h"

#include "app/game/game_setup.h"
#include "app/game/fight_bot.h"
#include "app/game/roam_bot.h"
#include "app/game/walk_bot.h"
#include "items/actions.h"
#include "platform/render/renderer.h"


#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui_system.h"
#include "ui/ads/ads.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <system_error>

namespace hd::app {
namespace {

std::atomic<bool> stopSignal{false};

void OnStopSignal(int) { stopSignal = true; }

uint64_t ChooseSeed(uint64_t requested) {
    if (requested != 0) return requested;
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) | 1u;
}

}  // namespace

int RunGame(const GameOptions& options) {
    std::error_code ec;
    std::filesystem::create_directories(options.profile, ec);
    if (ec) {
        log::Error("cannot create the profile folder {}: {}", options.profile.string(), ec.message());
        return 1;
    }
    if (!log::OpenFile(options.profile / "log.txt")) {
        log::Error("cannot write the log file {}", (options.profile / "log.txt").string());
        return 1;
    }

    PrefStore prefs(options.profile / "prefs.json");
    SetPrefs(&prefs);

    EngineOptions engineOptions;
    engineOptions.headless = options.headless;
    engineOptions.seed = ChooseSeed(options.seed);
    Engine engine(engineOptions);
    log::Info("Hollowdeep {} starting ({}, seed {}, profile {})", HD_VERSION,
              options.headless ? "headless" : "windowed", engineOptions.seed, options.profile.string());

    engine.AddSystem<PrefsFlushSystem>();
    auto renderer = SetUpGame(engine, options);
    if (!renderer) {
        log::Error("The game cannot start: {}", renderer.error());
        SetPrefs(nullptr);
        log::CloseFile();
        return 1;
    }

    // Ctrl+C and a polite kill end the run through the normal quit path, so settings are flushed.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    int64_t frames = 0;
    while (!engine.quitRequested() && !stopSignal) {
        if (options.frames && frames >= *options.frames) break;
        engine.Frame();
        ++frames;
    }
    int status = WalkBot::exitCode | RoamBot::exitCode | FightBot::exitCode;
    if (!options.uiDumpLayout.empty()) {
        std::ofstream out(options.uiDumpLayout);
        out << ui::UiSystem::Of(engine).ui().DumpLayout();
        if (!out) {
            log::Error("cannot write the UI layout to {}", options.uiDumpLayout.string());
            status = 1;
        }
    }
    if (!options.screenshot.empty()) {
        if (auto saved = (*renderer)->SaveScreenshot(options.screenshot); saved) {
            log::Info("Screenshot written to {}", options.screenshot.string());
        } else {
            log::Error("{}", saved.error());
            status = 1;
        }
    }
    engine.Quit();
    SetWorldItemSpawner(nullptr);  // it refers to this run's engine
    Ads::SetProvider(nullptr);      // so does the advert provider
    log::Info("Hollowdeep quit after {} frames", frames);
    SetPrefs(nullptr);
    log::CloseFile();
    return status;
}

}  // namespace hd::app
