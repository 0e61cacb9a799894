#include "ui/hud/game_ui.h"

#include "core/core.h"
#include "core/player_information_static.h"
#include "core/sound_manager.h"
#include "platform/core/engine.h"
#include "platform/ui/ui_system.h"
#include "player/player.h"
#include "ui/controls/controls.h"
#include "ui/hud/hud_view.h"

namespace hd {

GameUI::GameUI() = default;
GameUI::~GameUI() = default;

void GameUI::Awake() {
    Core::hud = this;
    statusHUD = StatusHUD::hud;
    pause = false;
    isWrong = false;
    ui::UiSystem& ui = ui::UiSystem::Of(engine());
    // "Use" and "Cancel" are read here and handed to the open screen, so one press acts once.
    ui.readsUseAndCancel = false;
    view_ = std::make_unique<HudView>(engine(), *this);
    SetStatusHUD();
    view_->BeginStartPanels(Core::tutorial.get() != nullptr);
}

void GameUI::OnDestroy() {
    if (Core::hud.get() == this) Core::hud = nullptr;
    view_.reset();
    if (ui::UiSystem* ui = ui::UiSystem::Find(engine())) ui->readsUseAndCancel = true;
}

void GameUI::SetStatusHUD() {
    pause = statusHUD != StatusHUD::hud || (view_ && view_->StartPanelShown());
    if (view_) view_->ShowStatus(statusHUD, dead);
}

void GameUI::ShowInventory() {
    if (dead) return;
    auto* player = dynamic_cast<Player*>(Core::player.get());
    if (player && player->IsDead()) return;
    statusHUD = StatusHUD::inventoru;
    SetStatusHUD();
    if (SoundManager* sound = Core::sound.get()) sound->AudioOpen();
    if (view_) view_->OpenMenu();
}

void GameUI::CloseInventory() {
    const bool wasOpen = statusHUD == StatusHUD::inventoru;
    statusHUD = StatusHUD::hud;
    SetStatusHUD();
    if (!wasOpen) return;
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
    statusHUD = StatusHUD::oops;
    SetStatusHUD();
    isWrong = true;
    pause = true;
}

void GameUI::ShowDead() {
    CloseInventory();
    dead = true;
    damage = 0;
    if (view_) view_->ShowStatus(statusHUD, dead);
}

void GameUI::CloseDead() {
    dead = false;
    if (view_) view_->ShowStatus(statusHUD, dead);
}

void GameUI::ShowLevelUp(int level) {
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
    if (dead || statusHUD == StatusHUD::oops) return;  // the death screens keep their own controls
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
    useItem = nullptr;
    if (player && !player->IsDead()) {
        // The nearest usable object in reach; the list is kept in reach order by the player.
        if (!player->nearObjects.empty()) useItem = player->nearObjects.front();
    }
    Presses pressed;
    pressed.use = JoystickManager::GetPressDown("Use");
    pressed.inventory = JoystickManager::GetPressDown("Inventory");
    pressed.cancel = JoystickManager::GetPressDown("Cancel");
    pressed.map = JoystickManager::GetPressDown("Map");
    Controls(pressed);
    const float dt = engine().time().deltaTime;
    if (damage > 0) damage = std::max(0.0f, damage - 25 * dt);
    if (view_) view_->Refresh(player, Core::pis.get(), useItem != nullptr, damage, float(engine().time().unscaledTime) < levelUpUntil_);
}

}  // namespace hd
