#pragma once
// A fresh engine and profile per test, with the game installed through its entry point.
// The network clock asks a responder on 127.0.0.1; nothing leaves the machine.
#include "core/install_game.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "support/http_responder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace hd::test {

class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        profile = std::filesystem::path(::testing::TempDir()) / "hd_game_flow" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(profile);
        std::filesystem::create_directories(profile);
        log::SetStderr(false);
    }
    void TearDown() override {
        EndRun();
        SetPrefs(nullptr);
        log::SetStderr(true);
        std::filesystem::remove_all(profile);
    }

    /// A new run on a fresh engine over the profile's store, as a program start would be.
    void StartRun(GameOptions options = {}) {
        EndRun();
        store = std::make_unique<PrefStore>(prefsFile());
        SetPrefs(store.get());
        if (options.clock.url == ClockSettings{}.url) options.clock = {clock.url(), 2};
        if (options.systemLanguage.empty()) options.systemLanguage = "English";
        engine = std::make_unique<Engine>();
        engine->AddSystem<PrefsFlushSystem>();  // as the program does
        core::InstallGame(*engine, options);
    }
    /// Quits the running game (which saves) and drops its engine.
    void EndRun() {
        if (!engine) return;
        engine->Quit();
        engine.reset();
    }
    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) engine->Frame();
    }
    std::filesystem::path prefsFile() const { return profile / "prefs.json"; }

    HttpResponder clock{HttpResponder::Reply("200 OK", "Date: Tue, 22 Dec 2026 09:05:07 GMT\r\n")};
    std::filesystem::path profile;
    std::unique_ptr<PrefStore> store;
    std::unique_ptr<Engine> engine;
};

}  // namespace hd::test
