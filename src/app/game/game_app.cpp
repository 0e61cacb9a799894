#include "app/game/game_app.h"

#include "app/game/clear_bot.h"
#include "app/game/game_setup.h"
#include "app/game/coop_bot.h"
#include "app/game/menus_bot.h"
#include "app/game/online_start.h"
#include "app/game/fight_bot.h"
#include "app/game/gallery.h"
#include "app/game/roam_bot.h"
#include "app/game/screen_opener.h"
#include "app/game/walk_bot.h"
#include "core/core.h"
#include "core/game_manager.h"
#include "core/player_information_static.h"
#include "items/actions.h"
#include "items/content_check.h"
#include "platform/render/renderer.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/profile_lock.h"
#include "app/game/services_setup.h"
#include "core/game_services.h"
#include "platform/ui/ui_system.h"
#include "ui/ads/ads.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <system_error>
#include <thread>
#include <algorithm>

namespace hd::app {
namespace {

std::atomic<bool> stopSignal{false};
std::atomic<bool> suspendSignal{false};

void OnStopSignal(int) { stopSignal = true; }
void OnSuspendSignal(int) { suspendSignal = true; }

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// The terminal's suspend key: save, then stop as the key asks; the run goes on when continued.
void SaveAndSuspend() {
    if (GameManager* gm = Core::gameManager.get(); gm && gm->SaveProgress()) log::Info("Saved before suspending");
    Handle(SIGTSTP, SIG_DFL);
    std::raise(SIGTSTP);
    Handle(SIGTSTP, OnSuspendSignal);
}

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
    if (auto opened = log::OpenFile(options.profile / "log.txt"); !opened) {
        log::Error("{}", opened.error());
        return 1;
    }

    // Content the game could not load would fail later, in the middle of play.
    if (auto errors = CheckItemContent(/*loadingOnly=*/true); !errors.empty()) {
        std::string all;
        for (const auto& e : errors) all += "\n" + e;
        log::Error("The game cannot start: its content cannot be loaded:{}", all);
        log::CloseFile();
        return 1;
    }

    // One game per profile; with the lock held, temporary files of an interrupted save are stale.
    auto lock = ProfileLock::Take(options.profile);
    if (!lock) {
        log::Error("Hollowdeep cannot start: {}. Quit the other game, or give this one its own profile "
                   "with --profile DIR.",
                   lock.error());
        log::CloseFile();
        return 1;
    }
    RemoveStaleTempFiles(options.profile);

    PrefStore prefs(options.profile / "prefs.json");
    SetPrefs(&prefs);
    if (WantsServicesCommand(options)) {
        const int code = RunServicesCommand(options);
        SetPrefs(nullptr);
        log::CloseFile();
        return code;
    }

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

    // Ctrl+C, a polite kill and a closed terminal end the run through the normal quit path,
    // which saves the game.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) Handle(signal, OnStopSignal);
    Handle(SIGTSTP, OnSuspendSignal);

    // Headless runs go as fast as they can on their virtual clock; online the room's other
    // peers play in real time, so frames are paced to the clock's rate.
    const bool paced = options.headless && !options.serverHost.empty();
    auto nextFrame = std::chrono::steady_clock::now();
    int64_t frames = 0;
    while (!engine.quitRequested() && !stopSignal) {
        if (options.frames && frames >= *options.frames) break;
        if (suspendSignal.exchange(false)) SaveAndSuspend();
        engine.Frame();
        ++frames;
        if (paced) {
            const int rate = engine.time().targetFrameRate > 0 ? engine.time().targetFrameRate : 60;
            nextFrame += std::chrono::microseconds(1000000 / rate);
            std::this_thread::sleep_until(nextFrame);
        }
    }
    int status = WalkBot::exitCode | RoamBot::exitCode | ClearBot::exitCode | FightBot::exitCode | CoopBot::exitCode |
                 MenusBot::exitCode | OnlineStart::exitCode | GalleryDirector::exitCode;
    // "--open-screen all" wrote a picture and a layout of each screen itself.
    const bool eachScreen = options.openScreen == "all";
    status |= ScreenOpener::exitCode;
    if (!options.uiDumpLayout.empty() && !eachScreen) {
        std::ofstream out(options.uiDumpLayout);
        out << LayoutDump(engine);
        if (!out) {
            log::Error("cannot write the UI layout to {}", options.uiDumpLayout.string());
            status = 1;
        }
    }
    if (!options.screenshot.empty() && !ClearBot::screenshotTaken && !CoopBot::screenshotTaken && !eachScreen) {
        if (auto saved = (*renderer)->SaveScreenshot(options.screenshot); saved) {
            log::Info("Screenshot written to {}", options.screenshot.string());
        } else {
            log::Error("{}", saved.error());
            status = 1;
        }
    }
    engine.Quit();
    BrimSocialPlatforms::FinishRequests();
    if (PlayerInformationStatic::lastSaveError) {
        log::Error("Hollowdeep quit without saving the game: {}", *PlayerInformationStatic::lastSaveError);
        status = 1;
    }
    SetWorldItemSpawner(nullptr);  // it refers to this run's engine
    Ads::SetProvider(nullptr);      // so does the advert provider
    log::Info("Hollowdeep quit after {} frames", frames);
    SetPrefs(nullptr);
    log::CloseFile();
    return status;
}

}  // namespace hd::app
