/*
 * Runs the in-game HUD: it switches between play, inventory, settings, map and error screens,
 * handles death and leaving a room, and refreshes the readouts once per frame. The static
 * statusHUD says which screen is open; after changing it, methods call SetStatusHUD, which derives
 * pause and tells the view. Update picks the usable object, gathers the presses, lets Controls
 * change screens, and then updates combat, the panels and finally the view. The waiting panel is
 * updated after Controls because it overrides the pause that a screen change has just set.
 */
#include "ui/hud/game_ui.h"

#include "core/core.h"
#include "core/game_manager.h"
#include "core/online_manager.h"
#include "items/inventory.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "player/camera_controll.h"
#include "core/player_information_static.h"
#include "core/sound_manager.h"
#include "platform/core/engine.h"
#include "platform/ui/ui_system.h"
#include "player/player.h"
#include "ui/controls/controls.h"
#include "ui/hud/combat_view.h"
#include "ui/hud/hud_view.h"
#include "ui/hud/shelter_panels.h"
#include "ui/hud/touch_clearance.h"
#include "ui/hud/tutorial_panels.h"
#include "ui/hud/waiting_panel.h"
#include "tutorial/tutorial_controller.h"

namespace hd {

// The constructor and destructor are defined here because the header only forward-declares the
// types held by unique_ptr, and destroying those needs their full definitions.
GameUI::GameUI() = default;

void GameUI::PlaceMinimap(ui::Widget& frame) const {
    // The hd:: prefix is required, since the member function hides the free function of the same
    // name. The cast is there because this method is const while UiSystem::Of is given a mutable
    // engine.
    hd::PlaceMinimap(frame, ui::UiSystem::Of(const_cast<Engine&>(engine())).ui());
}
GameUI::~GameUI() = default;

void GameUI::Awake() {
    Core::hud = this;
    // These three are static and outlive a HUD, so a new level must reset them or it would start
    // with the last screen, pause or error still set.
    statusHUD = StatusHUD::hud;
    pause = false;
    isWrong = false;
    ui::UiSystem& ui = ui::UiSystem::Of(engine());
    // "Use" and "Cancel" are read here and handed to the open screen, so one press acts once.
    ui.readsUseAndCancel = false;
    // Must come before SetStatusHUD, which skips a missing view, and before the panels below,
    // which are built on its layer.
    view_ = std::make_unique<HudView>(engine(), *this);
    SetStatusHUD();
    SetCurrentHealthBars(&otherHealthBar);
    if (auto* inventory = engine().FindComponent<PlayerInventory>()) {
        quickSlot.SetQuickSlot(inventory->Get(equipment::kQuickSlot));
        // The callback captures this, so OnDestroy has to unsubscribe with the stored id before
        // the HUD goes away.
        dropSubscription_ = inventory->SubscribeDropItem([this](const FastItem& item) { quickSlot.DropItem(item); });
    }
    combatView_ = std::make_unique<CombatView>(engine(), *this);
    tutorialPanels_ = std::make_unique<TutorialPanels>(*this, view_->layer());
    shelter_ = std::make_unique<ShelterPanels>(engine(), view_->layer(), *view_->layer().Find("HUD"));
    waiting_ = std::make_unique<WaitingPanel>(view_->layer(), [this] { CloseWaitingPlayers(); });
    view_->BeginStartPanels(Core::tutorial.get() != nullptr);
}

void GameUI::OnDestroy() {
    // Cleared only while it still points here; if another HUD has already registered itself, its
    // registration must survive. The health bars below follow the same rule.
    if (Core::hud.get() == this) Core::hud = nullptr;
    if (CurrentHealthBars() == &otherHealthBar) SetCurrentHealthBars(nullptr);
    if (auto* inventory = engine().FindComponent<PlayerInventory>(); inventory && dropSubscription_)
        inventory->UnsubscribeDropItem(dropSubscription_);
    // The panels go before the view because they were built on its layer.
    combatView_.reset();
    tutorialPanels_.reset();
    shelter_.reset();
    waiting_.reset();
    view_.reset();
    // Hands the two controls that Awake took over back to the UI system.
    if (ui::UiSystem* ui = ui::UiSystem::Find(engine())) ui->readsUseAndCancel = true;
}

void GameUI::SetStatusHUD() {
    // Play also stays paused with the plain HUD status while a start panel is up, so closing a
    // screen does not resume the game underneath it.
    pause = statusHUD != StatusHUD::hud || (view_ && view_->StartPanelShown());
    if (view_) view_->ShowStatus(statusHUD, dead);
}

void GameUI::ShowInventory() {
    if (dead) return;
    auto* player = dynamic_cast<Player*>(Core::player.get());
    // The character can be dead while the flag above is still false, as in the tutorial, where
    // ShowDead leaves it unset.
    if (player && player->IsDead()) return;
    statusHUD = StatusHUD::inventoru;
    SetStatusHUD();
    if (SoundManager* sound = Core::sound.get()) sound->AudioOpen();
    if (player) player->SetCameraInventory(true);
    if (view_) view_->OpenMenu();
}

void GameUI::CloseInventory() {
    // Read before the status is overwritten. ShowDead calls this whatever is open: the status
    // returns to the HUD in each case, but the camera, sound and menu are undone only if the
    // inventory was really open.
    const bool wasOpen = statusHUD == StatusHUD::inventoru;
    statusHUD = StatusHUD::hud;
    SetStatusHUD();
    if (!wasOpen) return;
    if (auto* player = dynamic_cast<Player*>(Core::player.get())) player->SetCameraInventory(false);
    if (SoundManager* sound = Core::sound.get()) sound->AudioClose();
    if (view_) view_->CloseMenu();
}

void GameUI::ShowSetting() {
    statusHUD = StatusHUD::setting;
    SetStatusHUD();
    if (SoundManager* sound = Core::sound.get()) sound->AudioOpen();
    if (view_) view_->OpenSettings();
}

void GameUI::CloseSetting() {
    statusHUD = StatusHUD::hud;
    SetStatusHUD();
    if (SoundManager* sound = Core::sound.get()) sound->AudioClose();
}

void GameUI::ShowOops() {
    if (SoundManager* sound = Core::sound.get()) sound->AudioAlarm();
    statusHUD = StatusHUD::oops;
    SetStatusHUD();
    // Stops Update at its first line, so the presses are no longer read and the readouts freeze.
    // Awake clears it for the next HUD.
    isWrong = true;
    pause = true;
}

void GameUI::ShowDead() {
    if (dead) return;
    // Closed before the death view is shown, so the camera leaves its inventory position and the
    // status is back to the HUD.
    CloseInventory();
    if (Core::tutorial) {
        // The tutorial has its own death panel and nothing else.
        if (tutorialPanels_) tutorialPanels_->ShowDead();
        // Passes true directly because the dead member stays false in the tutorial; Controls
        // checks TutorialDeadShown for this case instead.
        if (view_) view_->ShowStatus(statusHUD, true);
        return;
    }
    dead = true;
    damage = 0;
    revival.ShowMenu();
    // Hides the opponent's bar and clears its damage figure, so neither is carried over into a
    // revival.
    otherHealthBar.enemyBar.active = false;
    otherHealthBar.enemyBar.damage = 0;
    if (view_) view_->ShowStatus(statusHUD, dead);
}

void GameUI::CloseDead() {
    revival.shown = false;
    if (auto* player = dynamic_cast<Player*>(Core::player.get())) player->WakeUp();
    if (PlayerInformationStatic* pis = Core::pis.get()) pis->health = pis->maxHealth.Value();
    // Cleared before ShowStatus, which receives the flag and would otherwise be told the player is
    // still dead.
    dead = false;
    if (view_) view_->ShowStatus(statusHUD, dead);
}

void GameUI::ShowDeadMenu() {
    revival.shown = false;
    deadMenu.Show(dynamic_cast<Player*>(Core::player.get()));
    if (GameManager* gm = Core::gameManager.get(); gm && !gm->Scenes.empty()) {
        // Only records the first scene as the next one; the load itself waits until EndGame is
        // called from the menu.
        gm->Scene = gm->Scenes.front();
        gm->LastScene = "";
    }
}

void GameUI::EndGame() {
    deadMenu.shown = false;
    GameManager* gm = Core::gameManager.get();
    if (Core::tutorial) {
        endTutorial = true;
        // The new game begins before the level change saves, so the saved game is the new one.
        if (gm) gm->BeginNewGame();
        else if (PlayerInformationStatic* pis = Core::pis.get()) pis->tutorialCompleted = true;
        if (gm) gm->LoadStartScene();
        return;
    }
    if (gm) gm->LoadStartScene();
}

void GameUI::ContinueGame() {
    if (GameManager* gm = Core::gameManager.get(); gm && !gm->Scenes.empty()) gm->LoadStartScene();
}

void GameUI::RestartGame() {
    // An empty scene name means there is no level to load again, so the call does nothing.
    if (GameManager* gm = Core::gameManager.get(); gm && !gm->Scene.empty()) gm->LoadScene(gm->Scene);
}

void GameUI::GoTutorial() {
    // The record is reset before the load, so the tutorial level starts from the fresh one.
    if (PlayerInformationStatic* pis = Core::pis.get()) pis->Reset();
    if (GameManager* gm = Core::gameManager.get()) gm->LoadScene("Tutorial");
}

void GameUI::ShowExitOnline() {
    // Settings already open are left alone, which avoids playing the open sound twice. While dead,
    // the question appears without them.
    if (!dead && statusHUD != StatusHUD::setting) ShowSetting();
    if (view_) view_->ShowExitOnline();
}

void GameUI::CloseExitOnline() {
    if (view_) view_->CloseExitOnline();
}

void GameUI::ExitOnlineClick() {
    CloseExitOnline();
    // The connection closes first, then the room's controller is destroyed and its global pointer
    // cleared, so the code that runs next no longer finds an online game.
    if (OnlineService* online = Core::online.get()) online->GoOffline();
    if (OnlineGame* controller = Core::onlineGame.get()) engine().Destroy(controller->gameObject());
    Core::onlineGame = nullptr;
    if (statusHUD != StatusHUD::hud) CloseSetting();
    const LocalPlayer* player = Core::player.get();
    if (player && player->IsDead()) {
        // A dead player gets the death menu and the level is not reloaded here; EndGame loads the
        // start scene later.
        ShowDeadMenu();
        return;
    }
    if (GameManager* gm = Core::gameManager.get(); gm && !gm->Scene.empty()) gm->LoadScene(gm->Scene);
}

bool GameUI::TutorialDeadShown() const { return tutorialPanels_ && tutorialPanels_->deadShown(); }

void GameUI::ShowLevelUp(int level) {
    // In the tutorial levelling up is one of its steps, not the banner.
    if (TutorialController* tutorial = Core::tutorial.get()) {
        tutorial->LevelUp();
        return;
    }
    // Uses unscaled time, so the five seconds pass at the same rate whatever the time scale:
    // reached at 12.0, the banner stays until 17.0.
    levelUpUntil_ = float(engine().time().unscaledTime) + 5;
    if (view_) view_->ShowLevelUp(level);
}

void GameUI::Controls(const Presses& pressed) {
    ui::UiSystem* ui = ui::UiSystem::Find(engine());
    // A modal prompt, an open list or a deeper page answers "Cancel" before any screen closes;
    // "Use" goes to the focused widget while a screen or panel holds the focus.
    if (pressed.cancel && ui && ui->ui().Cancel()) return;
    if (pressed.use && ui && ui->ui().ActiveScope()) {
        ui->ui().Activate();
        return;
    }
    // The death screens keep their own controls.
    if (dead || statusHUD == StatusHUD::oops || TutorialDeadShown()) return;
    // One chain, so at most one branch runs per call. A "Cancel" that opens the settings cannot
    // also close them in the same frame, and "Use" wins over the other presses when there is an
    // object to act on.
    if (pressed.use && useItem && statusHUD == StatusHUD::hud) {
        useItem->Use();
    } else if (pressed.inventory && statusHUD == StatusHUD::hud) {
        ShowInventory();
    } else if ((pressed.inventory || pressed.cancel) && statusHUD == StatusHUD::inventoru) {
        CloseInventory();
    } else if (pressed.cancel && statusHUD == StatusHUD::hud) {
        ShowSetting();
    } else if (pressed.cancel && statusHUD == StatusHUD::setting) {
        CloseSetting();
    } else if (pressed.map && statusHUD == StatusHUD::hud) {
        statusHUD = StatusHUD::map;
        SetStatusHUD();
    } else if ((pressed.map || pressed.cancel) && statusHUD == StatusHUD::map) {
        statusHUD = StatusHUD::hud;
        SetStatusHUD();
    }
}

void GameUI::Update() {
    if (isWrong) return;
    auto* player = dynamic_cast<Player*>(Core::player.get());
    // Chosen anew each frame, so a pointer to an object that has moved out of reach or been
    // destroyed is not kept. It stays null while there is no living player.
    useItem = nullptr;
    if (player && !player->IsDead()) {
        useChoice = ChooseUse(player->nearObjects, player->transform().position());
        useItem = useChoice.candidate();
        // Runs before Controls, so it judges by the screen that was open when the frame began.
        // IsScreenOpen also covers pause, which blocks the slot during start panels and waiting.
        if (quickSlot.checkClick && JoystickManager::GetPressDown("QuickSlot") && !IsScreenOpen())
            if (auto* inventory = engine().FindComponent<PlayerInventory>()) quickSlot.UseItem(*inventory, engine().random());
    }
    Presses pressed;
    pressed.use = JoystickManager::GetPressDown("Use");
    pressed.inventory = JoystickManager::GetPressDown("Inventory");
    pressed.cancel = JoystickManager::GetPressDown("Cancel");
    pressed.map = JoystickManager::GetPressDown("Map");
    Controls(pressed);
    const float dt = engine().time().deltaTime;
    // Fades by 25 per second and stops at zero. DamagePlayer adds twice the damage, so a hit of 10
    // adds 20 and is gone after 0.8 seconds.
    if (damage > 0) damage = std::max(0.0f, damage - 25 * dt);
    UpdateCombat(dt);
    if (tutorialPanels_) tutorialPanels_->Refresh();
    if (shelter_) shelter_->Update(statusHUD == StatusHUD::map);
    UpdateWaiting();
    if (view_) view_->Refresh(player, Core::pis.get(), useItem != nullptr, damage, float(engine().time().unscaledTime) < levelUpUntil_);
}

void GameUI::UpdateCombat(float dt) {
    quickSlot.Update();
    messageBox.Update(dt);
    usingHUD.Update(dt);
    if (const PlayerInformationStatic* pis = Core::pis.get()) {
        hpBar.Update(pis->health, pis->food.Value(), pis->water.Value(), pis->ability.Value());
        hpBarTouch.Update(pis->health, pis->food.Value(), pis->water.Value(), pis->ability.Value());
    }
    // Green bars over the other players' characters.
    for (Player* p : Player::Characters())
        if (&p->engine() == &engine() && p->typeNetwork == 1 && !remoteBars_.count(p)) remoteBars_[p] = otherHealthBar.AddBar("Player", p, 1.8f, kBarGreen);
    // Drops bars whose hp has gone, both from the drawn list and from this map. A stale key would
    // keep a later character at the same address from getting a bar. The iterator advances through
    // erase's result, because the erased one is no longer valid.
    for (auto it = remoteBars_.begin(); it != remoteBars_.end();) {
        if (it->second->hp) {
            ++it;
            continue;
        }
        otherHealthBar.RemoveBar(it->second);
        it = remoteBars_.erase(it);
    }
    auto* player = dynamic_cast<Player*>(Core::player.get());
    // Null when there is no player or camera control; the callback below then reports no screen
    // position for the bars.
    Camera* camera = player && player->cameraControll ? player->cameraControll->mainCamera : nullptr;
    auto* renderer = engine().FindSystem<Renderer>();
    // Falls back to 720 when no renderer is present, so the bars can still be updated.
    const float screenHeight = renderer ? float(renderer->screenSize().y) : 720;
    otherHealthBar.Update(dt, screenHeight, [&](Vec3 world) -> std::optional<Vec2> {
        if (!camera) return std::nullopt;
        const Vec3 p = camera->WorldToScreenPoint(world);
        return Vec2(p.x, p.y);
    });
    if (combatView_) combatView_->Refresh();
}

bool GameUI::WaitingPlayerShown() const { return waiting_ && waiting_->shown(); }

void GameUI::StartWaiting() {
    if (!waiting_) return;
    waiting_->Show(true);
    pause = true;
    // Fills the panel at once instead of on the next frame; if the room is already gone, this also
    // hides the panel again.
    UpdateWaiting();
}

void GameUI::CloseWaitingPlayers() {
    if (!WaitingPlayerShown()) return;
    if (SoundManager* sound = Core::sound.get()) sound->AudioTap();
    if (OnlineGame* controller = Core::onlineGame.get())
        if (const std::string level = controller->requestedLevel(); !level.empty()) controller->RemoveWaitingPlayer(level);
    HideWaiting();
}

void GameUI::HideWaiting() {
    // Both callers first check WaitingPlayerShown, which is false without a panel, so the pointer
    // is not null here.
    waiting_->Show(false);
    pause = false;
    // Works out pause again from the open screen: with the settings still open, the false set
    // above becomes true once more.
    SetStatusHUD();  // the play-time HUD comes back
}

void GameUI::UpdateWaiting() {
    if (!WaitingPlayerShown()) return;
    const OnlineService* online = Core::online.get();
    OnlineGame* controller = Core::onlineGame.get();
    if (!controller || !online || !online->inRoom()) {
        // The room is gone (left, or the connection lost): nobody is left to wait for.
        HideWaiting();
        return;
    }
    waiting_->Refresh(controller->WaitingFor(controller->requestedLevel()));
    // Screens switching under the panel do not resume play or bring the play-time HUD back.
    pause = true;
    if (ui::Widget* hudPanel = view_ ? view_->layer().Find("HUD") : nullptr) hudPanel->visible = false;
}

bool GameUI::ShowNextFloorMenu(const std::string& level) {
    // False tells the caller that no prompt was opened, either because there are no shelter panels
    // or because the player is dead.
    if (!shelter_ || dead) return false;
    shelter_->nextFloorMenu.ShowMenu(level);
    return true;
}

// Returns 0 as the id when there are no shelter panels; the two methods below then ignore whatever
// id they are given.
int GameUI::AddHelpMarker() { return shelter_ ? shelter_->AddHelpMarker() : 0; }

void GameUI::PlaceHelpMarker(int id, Vec2 screenPoint) {
    if (shelter_) shelter_->PlaceHelpMarker(id, screenPoint);
}

void GameUI::RemoveHelpMarker(int id) {
    if (shelter_) shelter_->RemoveHelpMarker(id);
}

}  // namespace hd
