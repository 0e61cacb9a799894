/*
 * Runs the tutorial level. The controller puts itself in Core, builds the navigation and spawns
 * the player; FireTutorialStep then finds it there and passes on a step name, which RunStep
 * matches to a method. The HUD half ties panels to game time: showing one stops the clock and
 * closing the last starts it again. Awake has to run before a panel is shown, because it hands the
 * HUD its clock.
 */
#include "tutorial/tutorial_controller.h"

#include "core/core.h"
#include "core/game_manager.h"
#include "core/test_room.h"
#include "core/level_contracts.h"
#include "core/sound_manager.h"
#include "platform/core/log.h"
#include "platform/navigation/navigation.h"
#include "platform/template/template.h"

#include <algorithm>

namespace hd {

const char* TutorialHUD::Name(Panel panel) {
    // Indexed by the panel's value, so the order must match the enum.
    static constexpr const char* kNames[] = {"LootObject", "ClearRoom", "KillBoss", "Marauding", "LevelUp", "EndTutorial"};
    return kNames[panel];
}

bool TutorialHUD::anyShown() const {
    return std::any_of(shown_.begin(), shown_.end(), [](bool b) { return b; });
}

void TutorialHUD::Show(Panel panel) {
    if (time) time->timeScale = 0;
    shown_[panel] = true;
}

void TutorialHUD::Ok(Panel panel) {
    if (!shown_[panel]) return;
    if (SoundManager* sound = Core::sound.get()) sound->AudioTap();
    shown_[panel] = false;
    if (panel == EndTutorial) GameHud::endTutorial = false;
    // With two panels up, closing the first leaves time stopped; only the second restarts it.
    if (time && !anyShown()) time->timeScale = 1;
}

void TutorialHUD::EndTutorialOk() { Ok(EndTutorial); }

void TutorialController::Awake() {
    Core::tutorial = this;
    hud.time = &engine().time();
    // Started without the game's loading level, the level brings its own game manager.
    EnsureLevelGameManager(engine(), GameOptions{});
}

void TutorialController::Start() {
    NavigationSystem& navigation = NavigationSystem::Of(engine());
    // Built before the player spawns. A failure is logged and the player still spawns.
    if (auto built = navigation.Build(navigation.CollectGeometry(), {}, "Tutorial"); !built)
        log::Error("Tutorial: the navigation cannot be built: {}", built.error());
    const Transform& at = spawnPoint ? spawnPoint->transform() : transform();
    if (GameManager* gm = Core::gameManager.get()) gm->SpawnPlayer(at.position(), at.rotation());
}

void TutorialController::OnDestroy() {
    // Clears the entry only if it is still this controller, so a successor that has already
    // registered stays.
    if (Core::tutorial.get() == this) Core::tutorial = nullptr;
    // Leaving with a panel up must not leave the next level frozen.
    engine().time().timeScale = 1;
}

bool TutorialController::RunStep(std::string_view step) {
    // An empty name asks for nothing and counts as success; an unknown one is logged and returns
    // false.
    if (step.empty()) return true;
    if (step == "StartTutorialHUD") StartTutorialHUD();
    else if (step == "ClearRoom") ClearRoom();
    else if (step == "KillBoss") KillBoss();
    else if (step == "LevelUp") LevelUp();
    else if (step == "Marauding") Marauding();
    else if (step == "EndTutorial") EndTutorial();
    else {
        log::Error("Tutorial: there is no step \"{}\"", step);
        return false;
    }
    return true;
}

void FireTutorialStep(std::string_view step) {
    // Does nothing when no tutorial is running, so callers need not check.
    if (TutorialController* tutorial = Core::tutorial.get()) tutorial->RunStep(step);
}

void TutorialController::Register(Registry& registry) {
    registry.Component<TutorialController>("TutorialController").Field("spawnPoint", &TutorialController::spawnPoint);
}

}  // namespace hd
