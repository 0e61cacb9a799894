#pragma once
// A throwaway profile for one benchmark run of the game: its folder, log and preferences, and
// the network clock on a loopback responder, so no run reaches off this machine.
#include "app/game/options.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "support/http_responder.h"

#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace hd::bench {

class BenchProfile {
public:
    explicit BenchProfile(const char* name)
        : clock_(test::HttpResponder::Reply("200 OK", "date: Fri, 25 Dec 2026 06:00:00 GMT\r\n")),
          folder_(std::filesystem::temp_directory_path() / fmt::format("{}-{}", name, ::getpid())) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        ok_ = bool(log::OpenFile(folder_ / "log.txt"));
        prefs_ = std::make_unique<PrefStore>(folder_ / "prefs.json");
        SetPrefs(prefs_.get());
    }
    ~BenchProfile() {
        SetPrefs(nullptr);
        log::CloseFile();
        std::filesystem::remove_all(folder_);
    }
    BenchProfile(const BenchProfile&) = delete;
    BenchProfile& operator=(const BenchProfile&) = delete;

    bool ok() const { return ok_; }
    /// The game's options for `floor` and `seed` on this profile.
    app::GameOptions Options(const std::string& floor, uint64_t seed, bool headless) const {
        app::GameOptions options;
        options.headless = headless;
        options.seed = seed;
        options.profile = folder_;
        options.level = floor;
        options.clockUrl = clock_.url();
        return options;
    }

    /// The engine's options of the same run.
    static EngineOptions Engine(uint64_t seed, bool headless) {
        EngineOptions options;
        options.headless = headless;
        options.seed = seed;
        return options;
    }

private:
    test::HttpResponder clock_;
    std::filesystem::path folder_;
    std::unique_ptr<PrefStore> prefs_;
    bool ok_ = false;
};

}  // namespace hd::bench
