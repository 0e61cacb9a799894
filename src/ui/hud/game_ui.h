#pragma once
// The in-game HUD: registers as Core.hud, knows which screen is open and whether the player's
// controls are paused, picks what the use control acts on, runs the bars, the quick slot, the
// hurt flash, the message box and the death screens, and draws them over the scene.
#include "combat/health_bars.h"
#include "core/level_contracts.h"
#include "items/usable.h"
#include "ui/hud/death_screens.h"
#include "ui/hud/equipment_widgets.h"
#include "ui/hud/use_choice.h"

#include <map>
#include <memory>

namespace hd {

class Player;

class GameUI : public GameHud, public DeathScreensHost {
public:
    enum class StatusHUD { hud = 0, inventoru = 1, setting = 2, map = 3, oops = 4 };

    static inline StatusHUD statusHUD = StatusHUD::hud;
    static inline bool pause = false;

    bool dead = false;
    /// The object the use control acts on this frame, or null.
    IUsable* useItem = nullptr;
    UseChoice useChoice;
    OtherHealthBar otherHealthBar;
    HPBarPC hpBar;
    HurtFlash hurt;
    MessageBox messageBox;
    UsingHUD usingHUD;
    QuickSlot quickSlot;
    DefibrillatorMenu revival;
    DeadMenu deadMenu;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    bool RevivalShown() const override { return revival.shown; }
    bool WaitingPlayerShown() const override { return false; }
    void StartWaiting() override {}
    void ShowLevelUp(int level) override;
    bool IsScreenOpen() const override { return statusHUD != StatusHUD::hud || pause; }
    void DamagePlayer(float damage) override { hurt.Hit(damage); }
    void ShowMessage(const std::string& text, const std::string& sprite) override { messageBox.Show(text, sprite); }
    void ShowDead() override;
    bool DeadShown() const override { return dead; }
    void SetUsing(Vec3 anchor, float seconds) override { usingHUD.SetUsing(anchor, seconds); }
    void StopUsing() override { usingHUD.StopUsing(); }
    void SetQuickSlot(const FastItem& item) override { quickSlot.SetQuickSlot(item); }

    void CloseDead() override;
    void ShowDeadMenu() override;
    /// Death menu: the start scene is loaded for a new life.
    void EndGame();

    /// Draws the readouts (Dear ImGui calls; the renderer's overlay).
    void Draw();

private:
    void UpdateBars(float dt);
    void UpdateRemoteBars();
    int overlay_ = 0;
    int dropSubscription_ = 0;
    int levelShown_ = 0;
    float levelUpUntil_ = 0;
    std::map<const Player*, std::shared_ptr<HealthBar>> remoteBars_;
};

}  // namespace hd
