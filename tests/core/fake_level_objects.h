#pragma once
// Stand-ins for the level objects later subsystems build: a local player and a HUD.
#include "core/level_contracts.h"

namespace hd::test {

class FakePlayer final : public LocalPlayer {
public:
    bool IsDead() const override { return dead; }
    void MinusHealth(float amount) override { lost += amount; }
    void SetHealth(float value) override { shownHealth = value; }

    bool dead = false;
    float lost = 0;
    float shownHealth = -1;
};

class FakeHud final : public GameHud {
public:
    bool RevivalShown() const override { return revival; }
    bool WaitingPlayerShown() const override { return waiting; }
    void StartWaiting() override { waiting = true; }
    void ShowLevelUp(int level) override { shownLevel = level; }

    bool revival = false;
    bool waiting = false;
    int shownLevel = 0;
};

}  // namespace hd::test
