#pragma once
// The in-game HUD: registers as Core.hud, knows which screen is open and whether the player's
// controls are paused, picks what the use control acts on, and shows the play-time readouts.
// Its widgets live on the UI toolkit (HudView); the screens it opens are pages of MenuScreens.
#include "core/level_contracts.h"
#include "items/usable.h"

#include <memory>

namespace hd {

class Player;
class HudView;

class GameUI : public GameHud {
public:
    enum class StatusHUD { hud = 0, inventoru = 1, setting = 2, map = 3, oops = 4 };

    static inline StatusHUD statusHUD = StatusHUD::hud;
    static inline bool pause = false;
    static inline bool isWrong = false;

    bool dead = false;
    /// Strength of the hurt flash (alpha × 255).
    float damage = 0;
    /// The object the use control acts on this frame, or null.
    IUsable* useItem = nullptr;

    GameUI();
    ~GameUI() override;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    bool RevivalShown() const override { return dead; }
    bool WaitingPlayerShown() const override { return false; }
    void StartWaiting() override {}
    void ShowLevelUp(int level) override;
    bool IsScreenOpen() const override { return statusHUD != StatusHUD::hud || pause; }

    /// Shows what `statusHUD` says and sets `pause` to match.
    void SetStatusHUD();
    void ShowInventory();
    void CloseInventory();
    void ShowSetting();
    void CloseSetting();
    void ShowOops();
    void DamagePlayer(float d) { damage += 2 * d; }
    /// The death screens are up: controls that open screens do nothing until CloseDead().
    void ShowDead();
    void CloseDead();

    /// Reads the screen controls of one frame ("Use", "Inventory", "Cancel", "Map" pressed this
    /// frame) and moves between the screens. Exposed for tests of the status table.
    struct Presses {
        bool use = false, inventory = false, cancel = false, map = false;
    };
    void Controls(const Presses& pressed);

    HudView* view() const { return view_.get(); }

private:
    std::unique_ptr<HudView> view_;
    float levelUpUntil_ = 0;
};

}  // namespace hd
