/*
 * Builds one layer of widgets under the UI root when constructed, then on each Refresh copies into
 * them what the owning GameUI holds. Data flows one way, from the owner's logic objects to the
 * widgets. Control goes back only through the button callbacks, which call the owner's revival and
 * end-of-game methods. Those change flags such as shown, and a panel opens or closes when the next
 * Refresh reads them.
 */
#include "ui/hud/combat_view.h"

#include "combat/weapons.h"
#include "core/core.h"
#include "core/game_services.h"
#include "core/localization.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "player/camera_controll.h"
#include "player/player.h"
#include "ui/hud/game_ui.h"
#include "ui/hud/quick_slots_view.h"
#include "ui/hud/touch_clearance.h"

#include <fmt/format.h>

namespace hd {
namespace {

// The key may be left empty for a label whose text Refresh later sets through Literal. Shrink is
// on for each label made here, since names and translations vary in length.
ui::Label& Text(ui::Widget& parent, const char* name, std::string key = {}) {
    ui::Label& l = parent.Add<ui::Label>(name, std::move(key));
    l.style.shrink = true;
    return l;
}

// Starts hidden, and Refresh decides when it shows. It sets blocksPointer and leaves the modal
// flag alone, unlike AddDialog.
ui::Panel& Dialog(ui::Widget& parent, const char* name, Vec2 size) {
    ui::Panel& p = parent.Add<ui::Panel>(name);
    p.Place(Vec2(0.5f), size, Vec2(0.5f));
    p.visible = false;
    p.blocksPointer = true;
    p.focusScope = true;  // keys and pads reach its buttons
    return p;
}

/// A screen point (pixels, origin bottom-left) in the toolkit's reference units (top-left).
Vec2 ToReference(ui::UiSystem& system, Vec2 screen) {
    // The floor of 0.01 keeps the division finite if the scale is zero. With scale 2 and a screen
    // 1080 pixels high, the point (200, 1000) becomes (100, 40), because y is flipped before
    // dividing.
    const float scale = std::max(0.01f, system.ui().scale());
    return Vec2(screen.x, system.ui().screenSize().y - screen.y) / scale;
}

// Gives an empty string when the catalogue has no entry for the item, so callers can join the
// result without a test.
std::string ItemName(const FastItem& item) {
    const Item* kind = Catalogue().GetItem(item);
    return kind ? kind->Name() : std::string();
}

}  // namespace

CombatView::CombatView(Engine& engine, GameUI& owner) : engine_(engine), owner_(owner) {
    // The layer is the parent of the widgets below and has to exist before QuickSlotsView is built
    // on it. The destructor removes it from the root.
    layer_ = &ui::UiSystem::Of(engine).ui().root().Add<ui::Widget>("Combat");
    quickSlots_ = std::make_unique<QuickSlotsView>(engine, *layer_);

    enemyBar_ = &layer_->Add<ui::ProgressBar>("enemyBar");
    enemyBar_->Place(Vec2(0.5f, 0), Vec2(300, 24), Vec2(0.5f, 0), Vec2(0, 72));
    enemyBar_->fill = kBarRed;
    enemyText_ = &Text(*enemyBar_, "value");
    enemyText_->style.align = Vec2(0.5f);
    enemyBar_->visible = false;

    weapon_ = &Text(*layer_, "weaponSlot");
    weapon_->style.align = Vec2(1, 0.5f);
    quickSlot_ = &Text(*layer_, "quickSlot");
    quickSlot_->style.align = Vec2(1, 0.5f);

    message_ = &Text(*layer_, "MessageBox");
    message_->Place(Vec2(0.5f, 0.25f), Vec2(520, 32), Vec2(0.5f));
    message_->style.align = Vec2(0.5f);
    message_->visible = false;

    using_ = &layer_->Add<ui::ProgressBar>("UsingHUD");
    using_->Place(Vec2(0), Vec2(90, 10), Vec2(0.5f));
    using_->visible = false;

    revival_ = &Dialog(*layer_, "Revival", Vec2(360, 224));
    // The rows are laid out by hand in a panel 224 units high: title 10 to 44, use 56 to 100,
    // advert 110 to 154, give up 164 to 208. A new row needs a taller panel.
    Text(*revival_, "title", "Hud.Revival").Stretch(Vec2(0), Vec2(1, 0), Vec2(16, 10), Vec2(-16, 44));
    ui::Button& use = revival_->Add<ui::Button>("use");
    use.Stretch(Vec2(0), Vec2(1, 0), Vec2(16, 56), Vec2(-16, 100));
    // Use returns false without a revival item and leaves shown set, so the panel then stays open.
    use.onClick = [this] { owner_.revival.Use(owner_); };
    revivalUse_ = &Text(use, "text");
    revivalUse_->style.align = Vec2(0.5f);
    advertRevival_ = &revival_->Add<ui::Button>("BtnADS", "Hud.AdvertRevival");
    advertRevival_->Stretch(Vec2(0), Vec2(1, 0), Vec2(16, 110), Vec2(-16, 154));
    // UseADS is handed over as a callback, so the tap itself grants nothing; the revival happens
    // when revivalVideo_ calls back.
    advertRevival_->onClick = [this] { revivalVideo_.Show([this] { owner_.revival.UseADS(owner_); }); };
    ui::Button& giveUp = revival_->Add<ui::Button>("giveUp", "Hud.GiveUp");
    giveUp.Stretch(Vec2(0), Vec2(1, 0), Vec2(16, 164), Vec2(-16, 208));
    giveUp.onClick = [this] { owner_.revival.Die(owner_); };

    deadMenu_ = &Dialog(*layer_, "DeadMenu", Vec2(360, 226));
    deadCounters_ = &Text(*deadMenu_, "counters");
    deadCounters_->Stretch(Vec2(0), Vec2(1, 0), Vec2(16, 10), Vec2(-16, 90));
    ui::Button& newLife = deadMenu_->Add<ui::Button>("newLife", "Hud.NewLife");
    newLife.Stretch(Vec2(0), Vec2(1, 0), Vec2(16, 110), Vec2(-16, 154));
    newLife.onClick = [this] { owner_.EndGame(); };
    achievements_ = &deadMenu_->Add<ui::Button>("AchivmentsGO", "Services.Achievements");
    // The two service buttons share one row, each ending 6 units from the middle. In the 360 unit
    // panel they span 16 to 174 and 186 to 344.
    achievements_->Stretch(Vec2(0), Vec2(0.5f, 0), Vec2(16, 166), Vec2(-6, 210));
    achievements_->label().style.shrink = true;
    achievements_->onClick = [] { BrimSocialPlatforms::ShowAchievmentsUI(); };
    leaderboard_ = &deadMenu_->Add<ui::Button>("LeaderboardsGO", "Services.Leaderboard");
    leaderboard_->Stretch(Vec2(0.5f, 0), Vec2(1, 0), Vec2(6, 166), Vec2(-16, 210));
    leaderboard_->label().style.shrink = true;
    leaderboard_->onClick = [] { BrimSocialPlatforms::ShowLeaderboardUI(); };
}

CombatView::~CombatView() {
    // Find can give null, so the layer is removed only while the engine still has a UI system. The
    // quickSlots_ member is destroyed after this body, once the layer has left the root.
    if (ui::UiSystem* system = ui::UiSystem::Find(engine_)) system->ui().root().Remove(*layer_);
}

// Keeps one widget per health bar, keyed by the bar's address, in two passes. With widgets for A
// and B and bars B and C, the first pass drops A and the second updates B and creates C.
void CombatView::RefreshFloatingBars() {
    ui::UiSystem& system = ui::UiSystem::Of(engine_);
    for (auto it = floating_.begin(); it != floating_.end();) {
        // The stored address is only compared here, never followed, because the bar it named may
        // already be destroyed.
        const bool kept = std::any_of(owner_.otherHealthBar.hPBars.begin(), owner_.otherHealthBar.hPBars.end(),
                                      [&](const auto& b) { return b.get() == it->first; });
        if (kept) {
            ++it;
            continue;
        }
        // The widget is removed before the map entry that holds its pointer. erase then returns
        // the next entry, so the loop does not advance by itself.
        layer_->Remove(*it->second);
        it = floating_.erase(it);
    }
    for (const auto& bar : owner_.otherHealthBar.hPBars) {
        // Indexing inserts a null pointer for a new bar, and the reference lets the widget created
        // below be stored straight into the map. The colour is set only at that moment.
        ui::ProgressBar*& widget = floating_[bar.get()];
        if (!widget) {
            widget = &layer_->Add<ui::ProgressBar>("HealthBar");
            widget->fill = bar->color;
        }
        widget->visible = bar->active;
        widget->value = bar->Fill();
        widget->Place(Vec2(0), Vec2(80, 10), Vec2(0.5f), ToReference(system, bar->screenPoint));
    }
}

void CombatView::Refresh() {
    const HealthBar& enemy = owner_.otherHealthBar.enemyBar;
    // A bar without a target in hp stays hidden even if active, and its text is then not built.
    enemyBar_->visible = enemy.active && enemy.hp && !owner_.dead;
    if (enemyBar_->visible) {
        enemyBar_->value = enemy.Fill();
        enemyText_->Literal(fmt::format("{} {} {}", enemy.Name, enemy.HealthValue(), enemy.DamageText()));
    }
    RefreshFloatingBars();

    // Null when there is no player or it is of another type, so each later use tests it.
    auto* player = dynamic_cast<Player*>(Core::player.get());
    // The weapon texts belong to the play-time HUD: hidden under screens, modal panels, the
    // waiting panel and death panels, and on a touch screen left of the fighting buttons.
    const ui::Ui& toolkit = ui::UiSystem::Of(engine_).ui();
    const bool playing = GameUI::statusHUD == GameUI::StatusHUD::hud && !owner_.dead && !toolkit.ModalOpen() &&
                         !owner_.WaitingPlayerShown();
    const auto clear = TouchClearanceOf(toolkit);
    const float inset = clear ? clear->clusterInset : 12;
    weapon_->Place(Vec2(1, 1), Vec2(300, 26), Vec2(1, 1), Vec2(-inset, -40));
    quickSlot_->Place(Vec2(1, 1), Vec2(300, 26), Vec2(1, 1), Vec2(-inset, -70));
    weapon_->visible = playing;
    if (auto* inventory = engine_.FindComponent<PlayerInventory>()) {
        // An empty weapon slot shows the infinity sign. Otherwise the ammunition count comes from
        // the ranged weapon in the weapon manager, or is passed as -1 when there is none.
        const FastItem held = inventory->GetCurentWeapon();
        const RangedWeapons* gun = player && player->weaponManager ? player->weaponManager->ranged() : nullptr;
        weapon_->Literal(held.IsNone() ? std::string("\u221E")
                                       : ItemName(held) + " " + WeaponSlotText(held, gun ? gun->countAmmo : -1));
    }
    // This test differs from playing: it ignores modal and waiting panels but also hides the slots
    // on pause and as soon as the player is dead.
    quickSlots_->Refresh(GameUI::statusHUD == GameUI::StatusHUD::hud && !GameUI::pause && !owner_.dead &&
                         !(player && player->IsDead()));
    quickSlot_->visible = playing && owner_.quickSlot.visible;
    if (quickSlot_->visible) quickSlot_->Literal(ItemName(owner_.quickSlot.fitem) + " " + owner_.quickSlot.CountText());

    message_->visible = owner_.messageBox.shown();
    if (message_->visible) message_->Literal(owner_.messageBox.text);

    using_->visible = owner_.usingHUD.shown;
    if (using_->visible && player && player->cameraControll && player->cameraControll->mainCamera) {
        ui::UiSystem& system = ui::UiSystem::Of(engine_);
        // The anchor is a point in the world, so it is projected again on each refresh to follow
        // the camera.
        const Vec3 p = player->cameraControll->mainCamera->WorldToScreenPoint(owner_.usingHUD.anchor);
        using_->value = owner_.usingHUD.Fill();
        using_->Place(Vec2(0), Vec2(90, 10), Vec2(0.5f), ToReference(system, Vec2(p.x, p.y)));
    }

    revival_->visible = owner_.revival.shown;
    if (revival_->visible) revivalUse_->Literal(owner_.revival.UseText());
    // The flag is static: UseADS clears it and Die sets it again, so after an advert revival the
    // button stays hidden until the player gives up.
    advertRevival_->visible = DefibrillatorMenu::showAds;
    deadMenu_->visible = owner_.deadMenu.shown;
    const BrimSocialPlatforms* social = Core::social.get();
    // Both buttons get the same value, and a missing social object hides them.
    achievements_->visible = leaderboard_->visible = social && social->Authenticated();
    if (deadMenu_->visible)
        deadCounters_->Literal(fmt::format("{} {}\n{}\n{} / {}", LocalizationManager::Localize("Hud.Kills"),
                                           owner_.deadMenu.CountKills, owner_.deadMenu.TimeAlive,
                                           owner_.deadMenu.CountItems, owner_.deadMenu.CountScore));
}

}  // namespace hd
