#pragma once
// Flushes the profile's preferences when the game is paused and when it quits, after every
// component has written what it keeps there.
#include "platform/core/engine.h"
#include "platform/prefs/prefs.h"

namespace hd::app {

class PrefsKeeper final : public EngineSystem {
public:
    explicit PrefsKeeper(PrefStore& store) : store_(store) {}
    void ApplicationPause(bool paused) override {
        if (paused) Flush();
    }
    void Shutdown() override { Flush(); }

private:
    void Flush();
    PrefStore& store_;
};

}  // namespace hd::app
