#include "ui/hud/game_ui.h"

#include "combat/weapons.h"
#include "core/core.h"
#include "core/game_manager.h"
#include "core/player_information_static.h"
#include "items/inventory.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "player/camera_controll.h"
#include "player/player.h"
#include "ui/controls/controls.h"

namespace hd {

void GameUI::Awake() {
    Core::hud = this;
    statusHUD = StatusHUD::hud;
    pause = false;
    SetCurrentHealthBars(&otherHealthBar);
    if (auto* inventory = engine().FindComponent<PlayerInventory>()) {
        quickSlot.SetQuickSlot(inventory->Get(equipment::kQuickSlot));
        dropSubscription_ = inventory->SubscribeDropItem([this](const FastItem& item) { quickSlot.DropItem(item); });
    }
    if (auto* renderer = engine().FindSystem<Renderer>()) overlay_ = renderer->AddOverlay([this] { Draw(); });
}

void GameUI::OnDestroy() {
    if (Core::hud.get() == this) Core::hud = nullptr;
    if (CurrentHealthBars() == &otherHealthBar) SetCurrentHealthBars(nullptr);
    if (auto* inventory = engine().FindComponent<PlayerInventory>(); inventory && dropSubscription_)
        inventory->UnsubscribeDropItem(dropSubscription_);
    if (auto* renderer = engine().FindSystem<Renderer>(); renderer && overlay_) renderer->RemoveOverlay(overlay_);
}

void GameUI::Update() {
    const float dt = engine().time().deltaTime;
    auto* player = dynamic_cast<Player*>(Core::player.get());
    useItem = nullptr;
    if (player && !player->die) {
        useChoice = ChooseUse(player->nearObjects, player->transform().position());
        useItem = useChoice.candidate();
        if (JoystickManager::GetPressDown("Use") && useItem && !IsScreenOpen()) useItem->Use();
        if (quickSlot.checkClick && JoystickManager::GetPressDown("QuickSlot") && !IsScreenOpen())
            if (auto* inventory = engine().FindComponent<PlayerInventory>())
                quickSlot.UseItem(*inventory, engine().random());
    }
    quickSlot.Update();
    hurt.Update(dt);
    messageBox.Update(dt);
    usingHUD.Update(dt);
    if (const PlayerInformationStatic* pis = Core::pis.get())
        hpBar.Update(pis->health, pis->food.Value(), pis->water.Value(), pis->ability.Value());
    UpdateRemoteBars();
    UpdateBars(dt);
}

void GameUI::UpdateRemoteBars() {
    for (Player* p : engine().FindComponents<Player>())
        if (p->typeNetwork == 1 && !remoteBars_.count(p)) remoteBars_[p] = otherHealthBar.AddBar("Player", p, 1.8f, kBarGreen);
    for (auto it = remoteBars_.begin(); it != remoteBars_.end();) {
        if (it->second->hp) {
            ++it;
            continue;
        }
        otherHealthBar.RemoveBar(it->second);
        it = remoteBars_.erase(it);
    }
}

void GameUI::UpdateBars(float dt) {
    auto* player = dynamic_cast<Player*>(Core::player.get());
    Camera* camera = player && player->cameraControll ? player->cameraControll->mainCamera : nullptr;
    auto* renderer = engine().FindSystem<Renderer>();
    const float screenHeight = renderer ? float(renderer->screenSize().y) : 720;
    otherHealthBar.Update(dt, screenHeight, [&](Vec3 world) -> std::optional<Vec2> {
        if (!camera) return std::nullopt;
        const Vec3 p = camera->WorldToScreenPoint(world);
        return Vec2(p.x, p.y);
    });
}

void GameUI::ShowLevelUp(int level) {
    levelShown_ = level;
    levelUpUntil_ = float(engine().time().time) + 5;
}

void GameUI::ShowDead() {
    if (dead) return;
    statusHUD = StatusHUD::hud;
    revival.ShowMenu();
    dead = true;
    otherHealthBar.enemyBar.active = false;
    otherHealthBar.enemyBar.damage = 0;
}

void GameUI::CloseDead() {
    revival.shown = false;
    if (auto* player = dynamic_cast<Player*>(Core::player.get())) player->WakeUp();
    if (PlayerInformationStatic* pis = Core::pis.get()) pis->health = pis->maxHealth.Value();
    dead = false;
}

void GameUI::ShowDeadMenu() {
    revival.shown = false;
    deadMenu.Show(dynamic_cast<Player*>(Core::player.get()));
    if (GameManager* gm = Core::gameManager.get(); gm && !gm->Scenes.empty()) {
        gm->Scene = gm->Scenes.front();
        gm->LastScene = "";
    }
}

void GameUI::EndGame() {
    deadMenu.shown = false;
    if (GameManager* gm = Core::gameManager.get()) gm->LoadStartScene();
}

}  // namespace hd
