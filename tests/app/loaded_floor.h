#pragma once
// The assembled game, headless on a fresh profile, with its first shelter floor loaded.
#include "app/game/game_setup.h"
#include "core/core.h"
#include "items/actions.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace hd::app {

class LoadedFloor {
public:
    explicit LoadedFloor(const std::string& name, uint32_t seed)
        : profile_(std::filesystem::path(::testing::TempDir()) / name),
          prefs_(Fresh(profile_) / "prefs.json") {
        log::SetStderr(false);
        SetPrefs(&prefs_);
        engine = std::make_unique<Engine>(EngineOptions{.headless = true, .seed = seed});
        engine->AddSystem<PrefsFlushSystem>();
        GameOptions options;
        options.headless = true;
        options.level = "Shelter1";
        options.profile = profile_;
        if (auto set = SetUpGame(*engine, options); !set) {
            failure_ = set.error();
            return;
        }
        for (int frame = 0; frame < 3000 && !Core::player; ++frame) engine->Frame();
        if (!Core::player) failure_ = "the floor did not load";
    }
    ~LoadedFloor() {
        End();
        SetPrefs(nullptr);
        log::SetStderr(true);
        std::filesystem::remove_all(profile_);
    }
    /// The game set up and the floor's player there; else `failure()` says why.
    bool ready() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }
    /// Quits the game and drops its engine (the floor's registry entries go with it).
    void End() {
        if (!engine) return;
        engine->Quit();
        SetWorldItemSpawner(nullptr);
        engine.reset();
    }

    std::unique_ptr<Engine> engine;

private:
    static const std::filesystem::path& Fresh(const std::filesystem::path& folder) {
        std::filesystem::remove_all(folder);
        return folder;
    }

    std::filesystem::path profile_;
    PrefStore prefs_;
    std::string failure_;
};

}  // namespace hd::app
