#pragma once
// The in-game HUD: registers as Core.hud, knows which screen is open and whether the player's
// controls are paused, picks what the use control acts on, and shows the play-time readouts.
// Its widgets live on the UI toolkit (HudView); the screens it opens are pages of MenuScreens.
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
class HudView;
class CombatView;
class TutorialPanels;
class ShelterPanels;
class WaitingPanel;

class GameUI : public GameHud, public DeathScreensHost {
public:
    enum class StatusHUD { hud = 0, inventoru = 1, setting = 2, map = 3, oops = 4 };

    static inline StatusHUD statusHUD = StatusHUD::hud;
    static inline bool pause = false;
    static inline bool isWrong = false;
    /// Opens the lobby (the program sets it when online play is built in).
    static inline std::function<void(Engine&)> showOnline;

    bool dead = false;
    /// Strength of the hurt flash (alpha × 255).
    float damage = 0;
    /// The object the use control acts on this frame, or null.
    IUsable* useItem = nullptr;
    UseChoice useChoice;
    // Fighting: the bars over characters, the own bar's colour, messages, timed use, the quick
    // slot and the death screens. Logic only; the combat overlay draws them.
    OtherHealthBar otherHealthBar;
    HPBarPC hpBar;
    /// The touch HUD's bar (the same health, warning marks for food and water).
    HPBar hpBarTouch;
    MessageBox messageBox;
    UsingHUD usingHUD;
    QuickSlot quickSlot;
    DefibrillatorMenu revival;
    DeadMenu deadMenu;

    GameUI();
    ~GameUI() override;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    bool RevivalShown() const override { return revival.shown; }
    bool WaitingPlayerShown() const override;
    /// A level change in a room: play pauses and the waiting panel shows who the room waits for.
    void StartWaiting() override;
    /// The player gives up waiting: this peer's request is withdrawn.
    void CloseWaitingPlayers();
    WaitingPanel* waitingPanel() const { return waiting_.get(); }
    void ShowLevelUp(int level) override;
    bool IsScreenOpen() const override { return statusHUD != StatusHUD::hud || pause; }
    void PlaceMinimap(ui::Widget& frame) const override;

    /// Shows what `statusHUD` says and sets `pause` to match.
    void SetStatusHUD();
    void ShowInventory();
    void CloseInventory();
    void ShowSetting();
    void CloseSetting();
    void ShowOops() override;
    void DamagePlayer(float d) override { damage += 2 * d; }
    /// The death screens are up: controls that open screens do nothing until CloseDead().
    void ShowDead() override;
    bool DeadShown() const override { return dead; }
    /// A revival was granted: the HUD is back, the character wakes with full health.
    void CloseDead() override;
    /// The player gave up: the death menu opens and the next start is the start scene.
    void ShowDeadMenu() override;
    /// Death menu and the tutorial's end: in the tutorial, marks it done and starts a new
    /// game in the start scene (the next HUD asks for a name); elsewhere the start scene is
    /// loaded for a new life.
    void EndGame();
    /// The start scene is loaded (the way out of the network-error panel).
    void ContinueGame();
    /// The current level again (the tutorial's death panel).
    void RestartGame();
    /// A fresh record in the tutorial level.
    void GoTutorial();
    /// The leave-room question shown (over the settings, which open under it unless dead) or
    /// hidden: the settings' button and the lobby's player list ask it.
    void ShowExitOnline();
    void CloseExitOnline();
    /// Leaves the room for offline play: the connection closes, this peer's copy of the room's
    /// controller goes, and the level starts again alone, or the death menu shows while dead.
    void ExitOnlineClick();
    void LeaveRoom() override { ExitOnlineClick(); }
    /// The tutorial's death panel is up.
    bool TutorialDeadShown() const;
    void ShowMessage(const std::string& text, const std::string& sprite) override { messageBox.Show(text, sprite); }
    void SetUsing(Vec3 anchor, float seconds) override { usingHUD.SetUsing(anchor, seconds); }
    void StopUsing() override { usingHUD.StopUsing(); }
    void SetQuickSlot(const FastItem& item) override { quickSlot.SetQuickSlot(item); }
    bool ShowNextFloorMenu(const std::string& level) override;
    int AddHelpMarker() override;
    void PlaceHelpMarker(int id, Vec2 screenPoint) override;
    void RemoveHelpMarker(int id) override;
    /// The prompt, the floor's name, its maps and the help markers of a shelter floor.
    ShelterPanels* shelter() const { return shelter_.get(); }

    /// Reads the screen controls of one frame ("Use", "Inventory", "Cancel", "Map" pressed this
    /// frame) and moves between the screens. Exposed for tests of the status table.
    struct Presses {
        bool use = false, inventory = false, cancel = false, map = false;
    };
    void Controls(const Presses& pressed);

    HudView* view() const { return view_.get(); }

private:
    void UpdateCombat(float dt);
    void UpdateWaiting();
    void HideWaiting();
    std::unique_ptr<HudView> view_;
    std::unique_ptr<CombatView> combatView_;
    std::unique_ptr<TutorialPanels> tutorialPanels_;
    std::unique_ptr<ShelterPanels> shelter_;
    std::unique_ptr<WaitingPanel> waiting_;
    float levelUpUntil_ = 0;
    int dropSubscription_ = 0;
    std::map<const Player*, std::shared_ptr<HealthBar>> remoteBars_;
};

}  // namespace hd
