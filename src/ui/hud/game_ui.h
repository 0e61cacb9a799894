#pragma once
// The in-game HUD: registers as Core.hud, knows which screen is open and whether the player's
// controls are paused, picks what the use control acts on, and draws the play-time readouts
// (health, food, water, roll energy, the use hint).
#include "core/level_contracts.h"
#include "items/usable.h"

namespace hd {

class Player;

class GameUI : public GameHud {
public:
    enum class StatusHUD { hud = 0, inventoru = 1, setting = 2, map = 3, oops = 4 };

    static inline StatusHUD statusHUD = StatusHUD::hud;
    static inline bool pause = false;

    bool dead = false;
    /// The object the use control acts on this frame, or null.
    IUsable* useItem = nullptr;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    bool RevivalShown() const override { return false; }
    bool WaitingPlayerShown() const override { return false; }
    void StartWaiting() override {}
    void ShowLevelUp(int level) override;
    bool IsScreenOpen() const override { return statusHUD != StatusHUD::hud || pause; }

    /// Draws the readouts (Dear ImGui calls; the renderer's overlay).
    void Draw();

private:
    int overlay_ = 0;
    int levelShown_ = 0;
    float levelUpUntil_ = 0;
};

}  // namespace hd
