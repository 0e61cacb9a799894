#pragma once
// A HUD that shows nothing, for benchmarks that run the player without the game's HUD.
#include "core/level_contracts.h"

namespace hd::bench {

class StandInHud : public GameHud {
public:
    bool RevivalShown() const override { return false; }
    bool WaitingPlayerShown() const override { return false; }
    void StartWaiting() override {}
    void ShowLevelUp(int) override {}
};

}  // namespace hd::bench
