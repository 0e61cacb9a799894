#pragma once
// A HUD that counts what the online side asks of it when a room ends.
#include "core/level_contracts.h"

namespace hd::test {

class CountingHud final : public GameHud {
public:
    bool RevivalShown() const override { return false; }
    bool WaitingPlayerShown() const override { return false; }
    void StartWaiting() override {}
    void ShowLevelUp(int) override {}
    void LeaveRoom() override { ++leaves; }
    void ShowOops() override { ++oops; }
    int leaves = 0, oops = 0;
};

}  // namespace hd::test
