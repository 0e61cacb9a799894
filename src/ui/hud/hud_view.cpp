#include "ui/hud/hud_view.h"

#include "core/core.h"
#include "core/game_manager.h"
#include "core/localization.h"
#include "core/player_information_static.h"
#include "items/catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/player_notice.h"
#include "platform/ui/lists.h"
#include "platform/ui/ui_system.h"
#include "player/player.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace hd {
namespace {

constexpr Color kWarning{0.95f, 0.25f, 0.2f, 1};
constexpr Color kHurt{0.85f, 0.05f, 0.05f, 0};

ui::Label& AddText(ui::Widget& parent, const char* name, std::string key, float size = ui::theme::kTextSize) {
    ui::Label& l = parent.Add<ui::Label>(name, std::move(key));
    l.style.size = size;
    l.style.shrink = true;
    return l;
}

ui::Button& AddButton(ui::Widget& parent, const char* name, std::string key, std::function<void()> click) {
    ui::Button& b = parent.Add<ui::Button>(name, std::move(key));
    b.onClick = std::move(click);
    return b;
}

/// A full-screen screen panel with a title and a close button in its top-right corner.
ui::Panel& AddScreen(ui::Widget& layer, const char* name, std::string title, std::function<void()> close) {
    ui::Panel& p = layer.Add<ui::Panel>(name);
    p.Stretch(Vec2(0), Vec2(1), Vec2(40, 30), Vec2(-40, -30));
    p.focusScope = true;
    p.visible = false;
    ui::Label& t = AddText(p, "title", std::move(title), ui::theme::kTitleSize);
    t.Stretch(Vec2(0), Vec2(1, 0), Vec2(20, 10), Vec2(-80, 50));
    AddButton(p, "close", "X", std::move(close)).Place(Vec2(1, 0), Vec2(48, 40), Vec2(1, 0), Vec2(-12, 10));
    return p;
}

}  // namespace

HudView::HudView(Engine& engine, GameUI& owner) : engine_(engine), owner_(owner) {
    ui::UiSystem& system = ui::UiSystem::Of(engine);
    layer_ = &system.ui().root().Add<ui::Widget>("GameUI");
    BuildHud();
    BuildMenu();
    BuildSettings();
    BuildPanels();
}

HudView::~HudView() {
    if (ui::UiSystem* system = ui::UiSystem::Find(engine_)) system->ui().root().Remove(*layer_);
    if (GameObject* touch = engine_.Find("TouchControls")) touch->SetActive(true);
}

void HudView::BuildHud() {
    redImage_ = &layer_->Add<ui::Panel>("redImage");
    redImage_->blocksPointer = false;
    redImage_->color = kHurt;
    redImage_->border = Color{0, 0, 0, 0};
    redImage_->rounding = 0;

    hud_ = &layer_->Add<ui::Widget>("HUD");
    ui::Widget& bars = hud_->Add<ui::Widget>("bars");
    bars.Place(Vec2(0), Vec2(260, 120), Vec2(0), Vec2(12, 12));
    health_ = &bars.Add<ui::ProgressBar>("health");
    health_->Stretch(Vec2(0), Vec2(1, 0), Vec2(0), Vec2(0, 22));
    health_->fill = Color{0.8f, 0.2f, 0.2f, 1};
    AddText(*health_, "value", "").style.align = Vec2(0.5f);
    food_ = &AddText(bars, "food", "Hud.Food");
    food_->Stretch(Vec2(0), Vec2(0.5f, 0), Vec2(0, 28), Vec2(0, 50));
    water_ = &AddText(bars, "water", "Hud.Water");
    water_->Stretch(Vec2(0.5f, 0), Vec2(1, 0), Vec2(0, 28), Vec2(0, 50));
    rolling_ = &bars.Add<ui::Image>("statusRolling", "Icons/Rolling");
    rolling_->Place(Vec2(0), Vec2(40, 40), Vec2(0), Vec2(0, 56));
    rolling_->fill = ui::FillMode::Radial;
    ui::UiSystem::Of(engine_).icons().Describe("Icons/Rolling", ui::Silhouette::Ring, Color{0.35f, 0.85f, 0.45f, 1});

    ui::Widget& nameLevel = hud_->Add<ui::Widget>("NameLevel");
    nameLevel.Place(Vec2(1, 0), Vec2(240, 44), Vec2(1, 0), Vec2(-12, 10));
    level_ = &AddText(nameLevel, "level", "Hud.Level");
    level_->style.align = Vec2(0.5f);
    level_->Stretch(Vec2(0), Vec2(1, 0), Vec2(0), Vec2(0, 24));
    levelBar_ = &nameLevel.Add<ui::ProgressBar>("LevelBar");
    levelBar_->Stretch(Vec2(0, 1), Vec2(1, 1), Vec2(0, -14), Vec2(0));
    levelBar_->fill = Color{0.95f, 0.75f, 0.2f, 1};

    useHint_ = &AddText(*hud_, "pressE", "Hud.Use");
    useHint_->Place(Vec2(0.5f, 1), Vec2(320, 32), Vec2(0.5f, 1), Vec2(0, -120));
    useHint_->style.align = Vec2(0.5f);
    useHint_->visible = false;

    levelUp_ = &AddText(*hud_, "LevelUpMenu", "Hud.LevelUp", ui::theme::kTitleSize);
    levelUp_->Place(Vec2(0.5f, 0.3f), Vec2(400, 48), Vec2(0.5f));
    levelUp_->style.align = Vec2(0.5f);
    levelUp_->style.color = Color{1, 0.85f, 0.3f, 1};
    levelUp_->visible = false;

    // Messages about the game itself (a save that failed, a profile file kept aside).
    notice_ = &AddText(*hud_, "notice", "", ui::theme::kSmallSize);
    notice_->Place(Vec2(0.5f, 0), Vec2(900, 48), Vec2(0.5f, 0), Vec2(0, 12));
    notice_->style.align = Vec2(0.5f);
    notice_->style.color = Color{1, 0.8f, 0.3f, 1};
    notice_->visible = false;

    // Key hints on desktops; touch screens have their buttons instead.
    const GameManager* gm = Core::gameManager.get();
    if (!gm || gm->gameSetting.plarform != Plarform::Mobile) {
        ui::Label& hints = AddText(*hud_, "keyHints", "Hud.KeyHints", ui::theme::kSmallSize);
        hints.Place(Vec2(1, 1), Vec2(520, 24), Vec2(1, 1), Vec2(-12, -8));
        hints.style.align = Vec2(1, 0.5f);
        hints.style.color = ui::theme::kTextDim;
    }
}

void HudView::BuildMenu() {
    menu_ = &AddScreen(*layer_, "inventory", "Menu.Title", [this] { owner_.CloseInventory(); });
    ui::ToggleGroup& tabs = menu_->Add<ui::ToggleGroup>("tabs");
    tabs.Stretch(Vec2(0), Vec2(1, 0), Vec2(20, 60), Vec2(-20, 100));
    tabs.options = {"Menu.Inventory", "Menu.Equipment", "Menu.Abilities", "Craft.Crafting"};
    pages_ = &menu_->Add<ui::PageStack>("pages");
    pages_->Stretch(Vec2(0), Vec2(1), Vec2(20, 110), Vec2(-20, -20));
    tabs.onChange = [this](int i) {
        static const char* kPages[] = {"inventory", "equipment", "abilities", "crafting"};
        pages_->Show(kPages[std::clamp(i, 0, 3)]);
    };

    ui::Widget& inventory = pages_->Add<ui::Widget>("inventory");
    items_ = &inventory.Add<ui::ScrollList>("GridSlotsSystem");
    items_->Stretch(Vec2(0), Vec2(0.6f, 1));
    items_->columns = 5;
    items_->cellHeight = 72;
    items_->makeCell = [] {
        auto cell = std::make_unique<ui::Panel>("slot");
        cell->blocksPointer = false;
        cell->Add<ui::Image>("icon").Stretch(Vec2(0), Vec2(1), Vec2(8, 4), Vec2(-8, -18));
        ui::Label& count = cell->Add<ui::Label>("count");
        count.style.size = ui::theme::kSmallSize;
        count.style.align = Vec2(1, 1);
        count.Stretch(Vec2(0), Vec2(1), Vec2(4), Vec2(-4));
        return cell;
    };
    items_->bindCell = [](ui::Widget& w, int index, bool selected) {
        auto& cell = static_cast<ui::Panel&>(w);
        cell.color = selected ? ui::theme::kButtonPressed : ui::theme::kButton;
        const PlayerInformationStatic* pis = Core::pis.get();
        const InventoryScript* catalogue = Core::inventory.get();
        const auto& list = pis ? pis->inventory->Items() : std::vector<FastItem>{};
        const FastItem item = size_t(index) < list.size() ? list[size_t(index)] : FastItem::none;
        const Item* kind = catalogue ? catalogue->GetItem(item) : nullptr;
        static_cast<ui::Image*>(cell.Find("icon"))->sprite = kind ? kind->Sprite : "";
        static_cast<ui::Label*>(cell.Find("count"))->Literal(item.IsNone() || item.count <= 1 ? "" : fmt::format("x{}", item.count));
    };
    itemInfo_ = &AddText(inventory, "InfoItem", "");
    itemInfo_->style.wrap = true;
    itemInfo_->style.align = Vec2(0, 0);
    itemInfo_->Stretch(Vec2(0.62f, 0), Vec2(1, 1));
    items_->onSelect = [this](int index) {
        const PlayerInformationStatic* pis = Core::pis.get();
        const InventoryScript* catalogue = Core::inventory.get();
        if (!pis || !catalogue || size_t(index) >= pis->inventory->Items().size()) return;
        const FastItem& item = pis->inventory->Items()[size_t(index)];
        const Item* kind = catalogue->GetItem(item);
        if (kind) itemInfo_->key = "Item." + kind->name;
    };
    for (const char* page : {"equipment", "abilities", "crafting"}) AddText(pages_->Add<ui::Widget>(page), "empty", "Menu.Soon");
    pages_->Show("inventory");
}

void HudView::BuildSettings() {
    settings_ = &AddScreen(*layer_, "setting", "Setting.Title", [this] { owner_.CloseSetting(); });
    ui::Widget& rows = settings_->Add<ui::Widget>("rows");
    rows.Place(Vec2(0.5f, 0), Vec2(640, 420), Vec2(0.5f, 0), Vec2(0, 70));
    float y = 0;
    const auto row = [&](const char* name, const char* key) -> ui::Widget& {
        ui::Widget& r = rows.Add<ui::Widget>(name);
        r.Stretch(Vec2(0), Vec2(1, 0), Vec2(0, y), Vec2(0, y + 48));
        AddText(r, "label", key).Stretch(Vec2(0), Vec2(0.38f, 1));
        y += 60;
        return r;
    };
    language_ = &row("language", "Setting.Language").Add<ui::Dropdown>("value");
    for (const std::string& name : LocalizationManager::Languages()) language_->options.push_back("Language." + name);
    quality_ = &row("quality", "Setting.Quality").Add<ui::ToggleGroup>("value");
    quality_->options = {"Setting.QualityLow", "Setting.QualityMedium", "Setting.QualityHigh"};
    music_ = &row("music", "Setting.Music").Add<ui::Slider>("value");
    sound_ = &row("sound", "Setting.Sound").Add<ui::Slider>("value");
    uiScale_ = &row("uiScale", "Setting.UiScale").Add<ui::Slider>("value");
    uiScale_->min = 0.75f;
    uiScale_->max = 2;
    for (ui::Widget* w : {static_cast<ui::Widget*>(language_), static_cast<ui::Widget*>(quality_),
                          static_cast<ui::Widget*>(music_), static_cast<ui::Widget*>(sound_), static_cast<ui::Widget*>(uiScale_)})
        w->Stretch(Vec2(0.4f, 0), Vec2(1), Vec2(0, 4), Vec2(0, -4));
    ui::Button& ok = AddButton(rows, "Ok", "Setting.Ok", [this] {
        settingMenu_.language = language_->selected;
        settingMenu_.grafic = quality_->selected;
        settingMenu_.music = music_->value;
        settingMenu_.sound = sound_->value;
        settingMenu_.uiScale = uiScale_->value;
        settingMenu_.Ok();
        owner_.CloseSetting();
    });
    ok.Stretch(Vec2(0.3f, 0), Vec2(0.7f, 0), Vec2(0, y + 10), Vec2(0, y + 60));
}

void HudView::BuildPanels() {
    map_ = &AddScreen(*layer_, "map", "Menu.Map", [this] {
        GameUI::statusHUD = GameUI::StatusHUD::hud;
        owner_.SetStatusHUD();
    });
    oops_ = &AddScreen(*layer_, "Oops", "Oops.Title", [] {});
    AddText(*oops_, "text", "Oops.Text").Stretch(Vec2(0), Vec2(1), Vec2(20, 80), Vec2(-20, -20));
}

void HudView::ShowStatus(GameUI::StatusHUD status, bool dead) {
    using S = GameUI::StatusHUD;
    hud_->visible = status == S::hud && !dead;
    menu_->visible = status == S::inventoru;
    settings_->visible = status == S::setting;
    map_->visible = status == S::map;
    oops_->visible = status == S::oops;
    // The touch sticks and buttons are hidden under every screen.
    if (GameObject* touch = engine_.Find("TouchControls")) touch->SetActive(status == S::hud && !dead);
    ui::UiSystem& system = ui::UiSystem::Of(engine_);
    if (system.ui().focus() && !system.ui().focus()->Shown()) system.ui().SetFocus(nullptr);
}

void HudView::OpenMenu() {
    pages_->Show("inventory");
    FillInventory();
}

void HudView::FillInventory() {
    const PlayerInformationStatic* pis = Core::pis.get();
    const int count = pis ? int(pis->inventory->Items().size()) : 0;
    // 25 slots at least, in rows of 5, growing a row at a time.
    items_->count = std::max(25, (count + 4) / 5 * 5);
    items_->selected = -1;
    itemInfo_->key.clear();
    itemInfo_->literal.clear();
}

void HudView::OpenSettings() {
    settingMenu_.Show();
    language_->selected = settingMenu_.language;
    quality_->selected = settingMenu_.grafic;
    music_->value = settingMenu_.music;
    sound_->value = settingMenu_.sound;
    uiScale_->value = settingMenu_.uiScale;
}

void HudView::ShowLevelUp(int level) {
    levelUp_->values = {std::to_string(level)};
    levelUp_->visible = true;
}

void HudView::Refresh(const Player* player, const PlayerInformationStatic* pis, bool canUse, float damage, bool levelUp) {
    redImage_->color.a = std::clamp(damage / 255, 0.0f, 1.0f);
    levelUp_->visible = levelUp;
    useHint_->visible = canUse;
    std::string notices;
    for (const std::string& text : PlayerNotices::Visible(engine_.time().unscaledTime))
        notices += (notices.empty() ? "" : "\n") + text;
    notice_->visible = !notices.empty();
    notice_->Literal(notices);
    if (player) {
        health_->value = player->maxHealth > 0 ? player->health / player->maxHealth : 0;
        static_cast<ui::Label*>(health_->Find("value"))->Literal(fmt::format("{:.0f}", std::max(player->health, 0.0f)));
        rolling_->amount = std::clamp(player->statusRolling / 100, 0.0f, 1.0f);
    }
    if (pis) {
        // The whole-number readouts turn red at 20 or less.
        const int food = int(pis->food.Value()), water = int(pis->water.Value());
        food_->values = {std::to_string(food)};
        water_->values = {std::to_string(water)};
        food_->style.color = food <= 20 ? kWarning : ui::theme::kText;
        water_->style.color = water <= 20 ? kWarning : ui::theme::kText;
        level_->values = {std::to_string(pis->level.Value())};
        const int next = std::max(1, pis->GetScoreNextLevel());
        levelBar_->value = std::clamp(float(pis->score.Value()) / float(next), 0.0f, 1.0f);
    }
}

}  // namespace hd
