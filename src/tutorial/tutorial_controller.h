#pragma once
// The tutorial level's flow. Each step stops the game's time and shows one explanation panel;
// a panel's Ok hides it, and time runs again once no panel is left up (two steps can fire
// in the same moment). The level is single-player.
#include "platform/core/engine.h"

#include <array>
#include <string>
#include <string_view>

namespace hd {

/// The tutorial's explanation panels: which are up, and what their Ok controls do. The HUD
/// draws them; the name prompt after the tutorial is the HUD's own.
class TutorialHUD {
public:
    enum Panel { LootObject, ClearRoom, KillBoss, Marauding, LevelUp, EndTutorial, kPanelCount };
    /// The panel's name, which is also the start of its text keys ("Tutorial.ClearRoom").
    static const char* Name(Panel panel);

    bool shown(Panel panel) const { return shown_[panel]; }
    bool anyShown() const;
    /// Shows a panel and stops time.
    void Show(Panel panel);

    void LootObjectOk() { Ok(LootObject); }
    void ClearRoomOk() { Ok(ClearRoom); }
    void KillBossOk() { Ok(KillBoss); }
    void MaraudingOk() { Ok(Marauding); }
    void LevelUpOk() { Ok(LevelUp); }
    /// Also clears the HUD's end-of-tutorial flag.
    void EndTutorialOk();
    /// The Ok of `panel`, whichever it is.
    void Ok(Panel panel);

    /// The game time the panels stop and restart.
    Time* time = nullptr;

private:
    std::array<bool, kPanelCount> shown_{};
};

/// The level component: registers as Core.tutorial, builds the level's navigation, puts the
/// player at `spawnPoint` and runs the steps the level's triggers, signs and rooms fire.
class TutorialController : public Component {
public:
    Ref<GameObject> spawnPoint;
    TutorialHUD hud;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void StartTutorialHUD() { hud.Show(TutorialHUD::LootObject); }
    void ClearRoom() { hud.Show(TutorialHUD::ClearRoom); }
    void KillBoss() { hud.Show(TutorialHUD::KillBoss); }
    void LevelUp() { hud.Show(TutorialHUD::LevelUp); }
    void Marauding() { hud.Show(TutorialHUD::Marauding); }
    /// The boss is dead: the closing panel.
    void EndTutorial() { hud.Show(TutorialHUD::EndTutorial); }
    /// Runs the step named as level data ("ClearRoom", ...); "" runs nothing.
    bool RunStep(std::string_view step);

    static void Register(class Registry& registry);
};

/// Runs a step on the current tutorial, if there is one.
void FireTutorialStep(std::string_view step);

}  // namespace hd
