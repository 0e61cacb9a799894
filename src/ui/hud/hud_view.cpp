/*
 * Builds the widgets of the HUD and of the screens that cover it, then keeps them in step with the
 * game. The constructor creates the tree once under a single layer; after that ShowStatus decides
 * which screen is visible, the Open and Show methods prepare a screen's contents, and Refresh
 * copies player and record values into the widgets. Closing or leaving a screen goes through the
 * owning GameUI, whose static statusHUD says which screen is current. Widgets belong to the tree
 * and are kept here as plain pointers, while the page objects that drive them are held by
 * unique_ptr.
 */
#include "ui/hud/hud_view.h"
#include "ui/hud/services_panels.h"

#include "ui/hud/abilities_page.h"
#include "ui/hud/blueprints_page.h"
#include "ui/hud/equipment_view.h"
#include "ui/hud/inventory_view.h"
#include "ui/hud/shop_menu.h"
#include "ui/hud/key_page.h"
#include "ui/hud/start_panels.h"
#include "ui/hud/touch_clearance.h"
#include "ui/menus/nickname.h"

#include "core/core.h"
#include "core/game_manager.h"
#include "core/game_services.h"
#include "core/localization.h"
#include "core/player_information_static.h"
#include "core/seved_object_inventory.h"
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
// Alpha starts at zero, so the hurt flash can't be seen until Refresh raises it from the damage
// value.
constexpr Color kHurt{0.85f, 0.05f, 0.05f, 0};

// Callers that show run-time text pass an empty key and fill the label later through Literal; the
// others pass a text key and, where needed, set its values.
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

// A child that doesn't exist counts as not shown, so a page name can be asked for without a null
// check.
bool Shown(ui::Widget& parent, const char* child) {
    const ui::Widget* w = parent.Find(child);
    return w && w->Shown();
}

}  // namespace

// The order matters: each Build step adds to layer_, and the start and services panels get the
// same layer afterwards.
HudView::HudView(Engine& engine, GameUI& owner) : engine_(engine), owner_(owner) {
    ui::UiSystem& system = ui::UiSystem::Of(engine);
    layer_ = &system.ui().root().Add<ui::Widget>("GameUI");
    BuildHud();
    BuildMenu();
    BuildSettings();
    BuildPanels();
    startPanels_ = std::make_unique<StartPanels>(engine_, owner_, *layer_);
    servicesPanels_ = std::make_unique<ServicesPanels>(*layer_);
    // Registered last, because from here on containers, traders and the workbench can call
    // ShowContainer, ShowShop and ShowCrafting, which use the pages made above.
    SetInventoryScreens(this);
}

HudView::~HudView() {
    // Unregisters only itself: if another view has taken over the registration meanwhile, that one
    // stays in place.
    if (CurrentInventoryScreens() == this) SetInventoryScreens(nullptr);
    // Removing the layer takes out the widgets whose callbacks captured this. The unique_ptr
    // members are destroyed after this body, so the destructors of the page objects run when their
    // widgets are already off the tree.
    if (ui::UiSystem* system = ui::UiSystem::Find(engine_)) system->ui().root().Remove(*layer_);
    // ShowStatus may have switched the touch controls off under a screen; they must not stay off
    // once no view is left to bring them back.
    if (GameObject* touch = engine_.Find("TouchControls")) touch->SetActive(true);
}

void HudView::BuildHud() {
    redImage_ = &layer_->Add<ui::Panel>("redImage");
    // The flash panel is never hidden, only faded through its alpha, so it must let clicks through
    // to the widgets it covers.
    redImage_->blocksPointer = false;
    redImage_->color = kHurt;
    redImage_->border = Color{0, 0, 0, 0};
    redImage_->rounding = 0;

    hud_ = &layer_->Add<ui::Widget>("HUD");
    ui::Widget& bars = hud_->Add<ui::Widget>("bars");
    bars.Place(Vec2(0), Vec2(260, 120), Vec2(0), Vec2(12, 12));
    health_ = &bars.Add<ui::ProgressBar>("health");
    // The bars stack with gaps of 6: health from 0 to 22, food and water side by side from 28 to
    // 50, the rolling icon from 56 to 96.
    health_->Stretch(Vec2(0), Vec2(1, 0), Vec2(0), Vec2(0, 22));
    health_->fill = Color{0.8f, 0.2f, 0.2f, 1};
    // Refresh looks this label up by the name "value" and casts it to ui::Label, so neither the
    // name nor the type can change alone.
    AddText(*health_, "value", "").style.align = Vec2(0.5f);
    food_ = &AddText(bars, "food", "Hud.Food");
    food_->Stretch(Vec2(0), Vec2(0.5f, 0), Vec2(0, 28), Vec2(0, 50));
    water_ = &AddText(bars, "water", "Hud.Water");
    water_->Stretch(Vec2(0.5f, 0), Vec2(1, 0), Vec2(0, 28), Vec2(0, 50));
    rolling_ = &bars.Add<ui::Image>("statusRolling", "Icons/Rolling");
    rolling_->Place(Vec2(0), Vec2(40, 40), Vec2(0), Vec2(0, 56));
    rolling_->fill = ui::FillMode::Radial;
    ui::UiSystem::Of(engine_).icons().Describe("Icons/Rolling", ui::Silhouette::Ring, Color{0.35f, 0.85f, 0.45f, 1});

    // Gets no place here, since its height on the screen depends on the touch buttons; Refresh
    // places it every time.
    ui::Widget& nameLevel = hud_->Add<ui::Widget>("NameLevel");
    nameLevel_ = &nameLevel;
    level_ = &AddText(nameLevel, "level", "Hud.Level");
    level_->style.align = Vec2(0.5f);
    level_->Stretch(Vec2(0), Vec2(1, 0), Vec2(0), Vec2(0, 24));
    levelBar_ = &nameLevel.Add<ui::ProgressBar>("LevelBar");
    // Takes the bottom 14 of the 44 that Refresh gives the block; the level text has the top 24,
    // which leaves 6 between them.
    levelBar_->Stretch(Vec2(0, 1), Vec2(1, 1), Vec2(0, -14), Vec2(0));
    levelBar_->fill = Color{0.95f, 0.75f, 0.2f, 1};

    // Desktops name the key; touch screens point at the Use button.
    const GameManager* platform = Core::gameManager.get();
    // Without a game manager the platform counts as a desktop. The choice of hint text is made
    // once, when the view is built.
    const bool touch = platform && platform->gameSetting.plarform == Plarform::Mobile;
    useHint_ = &AddText(*hud_, "pressE", touch ? "Hud.UseTouch" : "Hud.Use");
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
    if (!touch) {
        ui::Label& hints = AddText(*hud_, "keyHints", "Hud.KeyHints", ui::theme::kSmallSize);
        hints.Place(Vec2(1, 1), Vec2(520, 24), Vec2(1, 1), Vec2(-12, -8));
        hints.style.align = Vec2(1, 0.5f);
        hints.style.color = ui::theme::kTextDim;
    }
}

void HudView::BuildMenu() {
    // The close button doesn't hide the panel itself; it asks the owner, so the shared status and
    // the visible screen change together.
    menu_ = &AddScreen(*layer_, "inventory", "Menu.Title", [this] { owner_.CloseInventory(); });
    ui::ToggleGroup& tabs = menu_->Add<ui::ToggleGroup>("tabs");
    tabs.Stretch(Vec2(0), Vec2(1, 0), Vec2(20, 60), Vec2(-20, 100));
    // The position in this list is the tab number used elsewhere: by the page names and cases
    // below, by the badges (2 and 5), and by OpenEquipment (1), ShowCrafting (3) and ShowShop (4).
    // Inserting a tab means shifting all of these.
    tabs.options = {"Menu.Inventory", "Menu.Equipment", "Menu.Abilities", "Craft.Crafting", "Menu.Shop", "Menu.Mail"};
    pages_ = &menu_->Add<ui::PageStack>("pages");
    pages_->Stretch(Vec2(0), Vec2(1), Vec2(20, 110), Vec2(-20, -20));
    // The page objects used here are created further down. The callback reads the members when it
    // runs, so no tab may be selected through it before BuildMenu has finished.
    tabs.onChange = [this](int i) {
        static const char* kPages[] = {"inventory", "equipment", "abilities", "crafting", "shop", "mail"};
        pages_->Show(kPages[std::clamp(i, 0, 5)]);
        if (i == 1) equipmentView_->Open();
        if (i == 2) abilitiesMenu_->Refresh();
        if (i == 3) blueprintsMenu_->ShowCraft();
        // Passes the shop's current sub-page back in, so that the list of sub-tabs is worked out
        // again for a trader that has come or gone.
        if (i == 4) ShowShopPage(shopTypes_->selected);
        if (i == 5) mailPage_->Open();
    };
    tabs_ = &tabs;
    // Badges over the tabs: unspent ability points, entries waiting in the mail box.
    // They sit over the top right corner of their tab.
    ui::Widget& badges = menu_->Add<ui::Widget>("badges");
    // Uses the same side margins of 20 as the tabs, so that a fraction of this width falls on the
    // same spot as that fraction of the tab row.
    badges.Stretch(Vec2(0), Vec2(1, 0), Vec2(20, 60), Vec2(-20, 80));
    const auto badge = [&](const char* name, int tab) {
        ui::Label& b = AddText(badges, name, "", ui::theme::kSmallSize);
        // The right edge of the tab as a fraction of the row, given tabs of equal width. Tab 2 of
        // 6 ends at 3 / 6 = 0.5, and the badge then covers the strip from 30 to 4 left of that
        // edge.
        const float x = float(tab + 1) / float(tabs.options.size());
        b.Stretch(Vec2(x, 0), Vec2(x, 1), Vec2(-30, 0), Vec2(-4, 0));
        b.style.color = kWarning;
        b.style.align = Vec2(0.5f);
        return &b;
    };
    abilitiesBadge_ = badge("infoCountAbilities", 2);
    mailBadge_ = badge("infoCountShop", 5);

    // The name in the header, edited in place: trimmed and checked as every name that reaches
    // other players.
    nameText_ = &AddText(*menu_, "textMenu", "");
    nameText_->Stretch(Vec2(0.45f, 0), Vec2(1, 0), Vec2(0, 10), Vec2(-260, 50));
    nameText_->style.align = Vec2(1, 0.5f);
    nameInput_ = &menu_->Add<ui::TextInput>("nickName");
    nameInput_->maxChars = kNickNameLength;
    // Same rectangle as nameText_: the two take turns, and ChangeNickName and SaveNickName swap
    // which one is visible.
    nameInput_->Stretch(Vec2(0.45f, 0), Vec2(1, 0), Vec2(0, 10), Vec2(-260, 50));
    nameInput_->visible = false;
    // One button both starts and ends the edit; the visibility of the input field is the only
    // record of which mode the header is in.
    nameButton_ = &AddButton(*menu_, "ChangeNickName", "Menu.EditName", [this] {
        if (nameInput_->visible) SaveNickName();
        else ChangeNickName();
    });
    nameButton_->Place(Vec2(1, 0), Vec2(180, 40), Vec2(1, 0), Vec2(-70, 10));
    nameInput_->onSubmit = [this](const std::string&) { SaveNickName(); };

    // The names given to pages_ here have to match kPages and the names passed to Show and Shown
    // elsewhere in this class.
    inventoryView_ = std::make_unique<InventoryView>(engine_, pages_->Add<ui::Widget>("inventory"));
    equipmentView_ = std::make_unique<EquipmentView>(engine_, pages_->Add<ui::Widget>("equipment"));
    abilitiesMenu_ = std::make_unique<AbilitiesMenu>(pages_->Add<ui::Widget>("abilities"));
    blueprintsMenu_ = std::make_unique<BlueprintsMenu>(engine_, pages_->Add<ui::Widget>("crafting"));
    BuildShop(pages_->Add<ui::Widget>("shop"));
    mailPage_ = std::make_unique<MailPage>(engine_, pages_->Add<ui::Widget>("mail"));
    pages_->Show("inventory");
}

void HudView::BuildShop(ui::Widget& shopPage) {
    // Pages of the shop: the offers, and the trader while one is open (its tab is hidden
    // without stock).
    shopTypes_ = &shopPage.Add<ui::ToggleGroup>("types");
    shopTypes_->options = {"Shop.Offers"};
    shopTypes_->Stretch(Vec2(0), Vec2(0.5f, 0), Vec2(0), Vec2(0, 36));
    shopPages_ = &shopPage.Add<ui::PageStack>("pages");
    shopPages_->Stretch(Vec2(0), Vec2(1), Vec2(0, 44), Vec2(0));
    shopTypes_->onChange = [this](int i) { ShowShopPage(i); };
    ui::Widget& page = shopPages_->Add<ui::Widget>("offers");
    shopMenu_ = std::make_unique<ShopMenu>(engine_, shopPages_->Add<ui::Widget>("trader"));
    shopPages_->Show("offers");
    coins_ = &AddText(page, "coins", "Menu.Coins", ui::theme::kTitleSize);
    coins_->Stretch(Vec2(0), Vec2(1, 0), Vec2(0), Vec2(0, 40));
    constexpr int kOffers = 4;
    int row = 0;
    // The record is looked up at the click, not when the shop is built, so the button works with
    // whichever record is current and does nothing without one.
    const auto offer = [&](const char* name, const char* key, std::function<void(PlayerInformationStatic&)> buy) {
        ui::Button& b = AddButton(page, name, key, [buy = std::move(buy)] {
            if (PlayerInformationStatic* pis = Core::pis.get()) buy(*pis);
        });
        b.Row(row++, kOffers, 44, 4);
        // From 0.2 to 0.8 the button takes the middle 60 percent of the page's width.
        b.anchorMin.x = 0.2f;
        b.anchorMax.x = 0.8f;
    };
    offer("RevardedVideo", "Shop.AdvertCoins", [this](PlayerInformationStatic&) {
        // The reward looks the record up again rather than keeping the one from the click, since
        // the callback may outlive it. With 120 coins the balance becomes 170.
        advertCoins_.Show([] {
            if (PlayerInformationStatic* pis = Core::pis.get()) pis->coins = pis->coins + 50;
        });
    });
    offer("BuyCoins", "Shop.Coins", Ads::BuyCoins);
    offer("BuyDefibrillator", "Shop.Defibrillator", Ads::BuyDefibrillator);
    offer("BuyBostXP", "Shop.BoostXP", Ads::BuyBostXP);
}

void HudView::BuildSettings() {
    settings_ = &AddScreen(*layer_, "setting", "Setting.Title", [this] { owner_.CloseSetting(); });
    settingPages_ = &settings_->Add<ui::PageStack>("pages");
    // A column 640 wide around the middle of the screen, whatever the screen's width.
    settingPages_->Stretch(Vec2(0.5f, 0), Vec2(0.5f, 1), Vec2(-320, 70), Vec2(320, -20));
    ui::Widget& rows = settingPages_->Add<ui::Widget>("main");
    keyPage_ = std::make_unique<KeyPage>(engine_, settingPages_->Add<ui::Widget>("keys"));
    settingPages_->Show("main");
    // Five settings, then three rows of buttons, sharing the page's height.
    constexpr int kRows = 8;
    int y = 0;
    const auto row = [&](const char* name, const char* key) -> ui::Widget& {
        ui::Widget& r = rows.Add<ui::Widget>(name);
        r.Row(y++, kRows, 0, 6);
        // The label ends at 0.38 of the width and the value widgets start at 0.4, which keeps a
        // narrow gap between them.
        AddText(r, "label", key).Stretch(Vec2(0), Vec2(0.38f, 1));
        return r;
    };
    // A button in column `column` of `columns` of a line.
    const auto cell = [&](ui::Widget& w, int line, int column, int columns) {
        w.Row(line, kRows, 0, 6);
        // Only inner edges are pulled in by 0.02; the outer ones stay flush with the page. Column
        // 1 of 3 runs from about 0.353 to 0.647, and the two halves from 0 to 0.48 and from 0.52
        // to 1.
        w.anchorMin.x = float(column) / float(columns) + (column > 0 ? 0.02f : 0);
        w.anchorMax.x = float(column + 1) / float(columns) - (column + 1 < columns ? 0.02f : 0);
    };
    const auto half = [&](ui::Widget& w, int line, bool right) { cell(w, line, right ? 1 : 0, 2); };
    language_ = &row("language", "Setting.Language").Add<ui::Dropdown>("value");
    // The options keep the order of Languages(), because the dropdown's index is what goes to and
    // from settingMenu_.language.
    for (const std::string& name : LocalizationManager::Languages()) language_->options.push_back("Language." + name);
    quality_ = &row("quality", "Setting.Quality").Add<ui::ToggleGroup>("value");
    // The order is the stored value: the selected index is written to settingMenu_.grafic as it
    // is.
    quality_->options = {"Setting.QualityLow", "Setting.QualityMedium", "Setting.QualityHigh"};
    music_ = &row("music", "Setting.Music").Add<ui::Slider>("value");
    sound_ = &row("sound", "Setting.Sound").Add<ui::Slider>("value");
    uiScale_ = &row("uiScale", "Setting.UiScale").Add<ui::Slider>("value");
    uiScale_->min = 0.75f;
    uiScale_->max = 2;
    for (ui::Widget* w : {static_cast<ui::Widget*>(language_), static_cast<ui::Widget*>(quality_),
                          static_cast<ui::Widget*>(music_), static_cast<ui::Widget*>(sound_), static_cast<ui::Widget*>(uiScale_)})
        w->Stretch(Vec2(0.4f, 0), Vec2(1));
    // The only place where the widgets are written back into settingMenu_. The values must all be
    // copied before Ok() is called. Leaving by the close button skips this, and OpenSettings
    // overwrites the widgets the next time.
    ui::Button& ok = AddButton(rows, "Ok", "Setting.Ok", [this] {
        settingMenu_.language = language_->selected;
        settingMenu_.grafic = quality_->selected;
        settingMenu_.music = music_->value;
        settingMenu_.sound = sound_->value;
        settingMenu_.uiScale = uiScale_->value;
        settingMenu_.Ok();
        owner_.CloseSetting();
    });
    half(ok, 5, true);
    // The key page is opened before it is pushed, so it is prepared by the time it shows;
    // OpenSettings goes back to "main" if it was left open.
    half(AddButton(rows, "keys", "Setting.Keys", [this] {
             keyPage_->Open();
             settingPages_->Push("keys");
         }),
         5, false);
    prompt_ = &layer_->Add<ui::ModalPrompt>("TutorialPrompt");
    // The tutorial is single-player: no button in a room.
    tutorialButton_ = &AddButton(rows, "tutorial", "Setting.Tutorial", [this] {
        prompt_->Open("Setting.TutorialPrompt", {}, [this](bool yes) {
            if (yes) owner_.GoTutorial();
        });
    });
    half(*tutorialButton_, 6, false);
    // In a room the tutorial's place holds the way back to playing alone.
    leaveRoom_ = &AddButton(rows, "leaveRoom", "Setting.LeaveRoom", [this] { owner_.ShowExitOnline(); });
    half(*leaveRoom_, 6, false);
    // Hangs on the layer rather than on the settings panel, so that ShowExitOnline can open it
    // while that panel is hidden.
    exitOnline_ = &layer_->Add<ui::ModalPrompt>("ExitOnlineMenu");
    // The game services' screens, while signed in; leaving the game on desktops.
    achievements_ = &AddButton(rows, "achievements", "Services.Achievements", [] { BrimSocialPlatforms::ShowAchievmentsUI(); });
    cell(*achievements_, 7, 0, 3);
    leaderboard_ = &AddButton(rows, "leaderboard", "Services.Leaderboard", [] { BrimSocialPlatforms::ShowLeaderboardUI(); });
    cell(*leaderboard_, 7, 1, 3);
    const GameManager* gm = Core::gameManager.get();
    if (!gm || gm->gameSetting.plarform != Plarform::Mobile)
        cell(AddButton(rows, "quit", "Setting.Quit", [this] { engine_.RequestQuit(); }), 7, 2, 3);
    // The hook is tested once, here: it has to be set before the view is constructed, or the
    // button won't exist. The click closes the settings first and then calls the hook.
    if (GameUI::showOnline)
        half(AddButton(rows, "online", "Setting.Online", [this] {
                 owner_.CloseSetting();
                 GameUI::showOnline(engine_);
             }),
             6, true);
}

void HudView::BuildPanels() {
    // Closing the map writes the shared status first and then has the owner apply it; in the other
    // order the owner would still read the old status.
    map_ = &AddScreen(*layer_, "map", "Menu.Map", [this] {
        GameUI::statusHUD = GameUI::StatusHUD::hud;
        owner_.SetStatusHUD();
    });
    // The close button and the continue button do the same thing, so this screen can't be
    // dismissed without going through ContinueGame.
    oops_ = &AddScreen(*layer_, "Oops", "Oops.Title", [this] { owner_.ContinueGame(); });
    AddText(*oops_, "text", "Oops.Text").Stretch(Vec2(0), Vec2(1), Vec2(20, 80), Vec2(-20, -90));
    // The way out of a lost connection: the start scene again, offline.
    AddButton(*oops_, "continue", "Oops.Continue", [this] { owner_.ContinueGame(); })
        .Place(Vec2(0.5f, 1), Vec2(280, 52), Vec2(0.5f, 1), Vec2(0, -24));
}

// At most one of the HUD and the screens is visible, since each is compared with the same status.
// Death hides the HUD and the touch controls but leaves the choice among the screens alone.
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
    // Runs after the visibility changes above, so it sees their result. Focus left on a hidden
    // widget, such as the name field of a closed menu, would keep receiving input.
    if (system.ui().focus() && !system.ui().focus()->Shown()) system.ui().SetFocus(nullptr);
}

void HudView::OpenMenu() {
    // Sets the index directly and then shows and opens the page by hand, whereas ShowMenuPage goes
    // through Select and leaves that work to the tabs' onChange.
    tabs_->selected = 0;
    pages_->Show("inventory");
    inventoryView_->Open();
}

void HudView::ShowMenuPage(int tab) {
    // Asking for the tab that is already selected does nothing, so its page isn't opened a second
    // time.
    if (tab == tabs_->selected) return;
    tabs_->Select(tab);
}

void HudView::OpenEquipment() {
    tabs_->selected = 1;
    pages_->Show("equipment");
    equipmentView_->Open();
}

void HudView::ChangeNickName() {
    const PlayerInformationStatic* pis = Core::pis.get();
    // The edit starts from the stored name, or from an empty field when there is no record.
    nameInput_->text = pis ? pis->nickName : "";
    nameInput_->visible = true;
    nameText_->visible = false;
    nameButton_->label().key = "Menu.SaveName";
    ui::UiSystem::Of(engine_).ui().SetFocus(nameInput_);
}

bool HudView::SaveNickName() {
    // The check below looks at the cleaned name, so input that CleanNickName reduces to nothing
    // counts as blank even if something was typed.
    const std::string name = CleanNickName(nameInput_->text);
    PlayerInformationStatic* pis = Core::pis.get();
    if (name.empty() || !pis) return false;  // a blank name is not taken; the field stays open
    pis->nickName = name;
    nameInput_->visible = false;
    nameText_->visible = true;
    nameButton_->label().key = "Menu.EditName";
    return true;
}

void HudView::CloseMenu() {
    // Closing the menu during an edit counts as saving. If the name is refused the result is
    // ignored and the header stays in edit mode for the next opening.
    if (nameInput_->visible) SaveNickName();
    // The trader is closed before ShowShopPage, which reads shopInv() to decide whether the
    // trader's tab is listed.
    shopMenu_->Close();
    ShowShopPage(0);
    inventoryView_->Close();
    blueprintsMenu_->Hide();
}

void HudView::BeginStartPanels(bool tutorial) { startPanels_->Begin(tutorial); }

// Also answers false while the constructor is still at work, as the start panels are made only
// after the other screens.
bool HudView::StartPanelShown() const { return startPanels_ && startPanels_->anyShown(); }

void HudView::ShowContainer(std::shared_ptr<OtherCombineInventory> group) {
    owner_.ShowInventory();
    // ShowInventory may leave another status in force, so the result is read back from statusHUD.
    // If the menu didn't open, the group is let go here without being shown.
    if (GameUI::statusHUD == GameUI::StatusHUD::inventoru) inventoryView_->ShowContainer(std::move(group));
}

void HudView::ShowShop(ShopInventory& shop) {
    owner_.ShowInventory();
    // As with containers, nothing more happens unless the menu really opened.
    if (GameUI::statusHUD != GameUI::StatusHUD::inventoru) return;
    tabs_->selected = 4;
    pages_->Show("shop");
    // The shop has to be set before ShowShopPage(1), which falls back to the offers when no trader
    // is open.
    shopMenu_->Show(shop);
    ShowShopPage(1);
}

void HudView::ShowShopPage(int type) {
    const bool trader = shopMenu_->shopInv() != nullptr;
    shopTypes_->options = trader ? std::vector<std::string>{"Shop.Offers", "Shop.Trader"} : std::vector<std::string>{"Shop.Offers"};
    // Type 1 gives page 1 with a trader open and page 0 without one, so a stale or out-of-range
    // request ends on a page that exists.
    const int page = trader ? std::clamp(type, 0, 1) : 0;
    shopTypes_->selected = page;
    shopPages_->Show(page == 1 ? "trader" : "offers");
    if (page == 1) shopMenu_->UpdateShop();
}

void HudView::ShowCrafting() {
    owner_.ShowInventory();
    tabs_->selected = 3;
    pages_->Show("crafting");
    blueprintsMenu_->ShowCraft();
}

void HudView::OpenSettings() {
    settingPages_->Show("main");
    // Called before the widgets are filled, because they take their values from settingMenu_
    // below. Changes that were never confirmed with Ok are dropped this way.
    settingMenu_.Show();
    const OnlineService* online = Core::online.get();
    const bool inRoom = online && online->inRoom();
    // Hidden in a room and during the tutorial itself. As leaveRoom_ shows only in a room, the two
    // buttons that share a place are never visible together.
    tutorialButton_->visible = !inRoom && !Core::tutorial;
    leaveRoom_->visible = inRoom;
    const BrimSocialPlatforms* social = Core::social.get();
    achievements_->visible = leaderboard_->visible = social && social->Authenticated();
    language_->selected = settingMenu_.language;
    quality_->selected = settingMenu_.grafic;
    music_->value = settingMenu_.music;
    sound_->value = settingMenu_.sound;
    uiScale_->value = settingMenu_.uiScale;
}

void HudView::ShowExitOnline() {
    exitOnline_->Open("Setting.LeaveRoomPrompt", {}, [this](bool yes) {
        if (yes) owner_.ExitOnlineClick();
    });
}

void HudView::CloseExitOnline() {
    // Closes the prompt by answering no, so its callback runs with false and the room isn't left.
    if (exitOnline_->isOpen()) exitOnline_->Answer(false);
}

// Shows the banner at once; from the next Refresh on, that call's levelUp argument decides whether
// it stays.
void HudView::ShowLevelUp(int level) {
    levelUp_->values = {std::to_string(level)};
    levelUp_->visible = true;
}

// Either pointer may be null, independently of the other: the readouts that depend on it then keep
// their last values, except the menu header and its badges, which go blank.
void HudView::Refresh(const Player* player, const PlayerInformationStatic* pis, bool canUse, float damage, bool levelUp) {
    // On a touch screen the level readout sits under the top row of buttons.
    const auto clear = TouchClearanceOf(ui::UiSystem::Of(engine_).ui());
    nameLevel_->Place(Vec2(1, 0), Vec2(240, 44), Vec2(1, 0), Vec2(-12, clear ? clear->levelTop : 10));
    // Maps damage from 0 to 255 onto alpha 0 to 1 and holds larger values at 1: 51 gives 0.2.
    redImage_->color.a = std::clamp(damage / 255, 0.0f, 1.0f);
    levelUp_->visible = levelUp;
    useHint_->visible = canUse;
    std::string notices;
    for (const std::string& text : PlayerNotices::Visible(engine_.time().unscaledTime))
        notices += (notices.empty() ? "" : "\n") + text;
    // With no notices the joined text is empty and the label is hidden; several are separated by
    // line breaks.
    notice_->visible = !notices.empty();
    notice_->Literal(notices);
    if (player) {
        // A maximum of zero or less shows an empty bar instead of dividing by it.
        health_->value = player->maxHealth > 0 ? player->health / player->maxHealth : 0;
        // The colour is worked out by the owner, so hpBar has to be up to date before Refresh is
        // called.
        health_->fill = owner_.hpBar.fill;  // red at 20 or less
        // Rounded to a whole number and held at zero: 19.6 reads "20", and health below zero reads
        // "0".
        static_cast<ui::Label*>(health_->Find("value"))->Literal(fmt::format("{:.0f}", std::max(player->health, 0.0f)));
        // Roll energy runs to 100, so 35 fills 0.35 of the ring.
        rolling_->amount = std::clamp(player->statusRolling / 100, 0.0f, 1.0f);
    }
    if (menu_->visible) inventoryView_->Refresh();
    const bool equipment = menu_->visible && Shown(*pages_, "equipment");
    if (equipment) equipmentView_->Refresh();
    // The equipment page lets the inventory camera's view of the character through.
    menu_->color.a = equipment ? 0.6f : ui::theme::kPanel.a;
    if (settings_->visible) keyPage_->Refresh();
    if (pis) coins_->values = {std::to_string(pis->coins.Value())};
    if (menu_->visible) {
        nameText_->Literal(pis ? pis->nickName : "");
        const int points = pis ? pis->ability.Value() : 0;
        abilitiesBadge_->visible = points > 0;
        abilitiesBadge_->Literal(std::to_string(points));
        // Every link may be missing: without a record, a mail object or an inventory on it, the
        // count is 0 and the badge is hidden.
        const ObjectInventory* mail = pis && pis->mail ? pis->mail->gameObject().GetComponent<ObjectInventory>() : nullptr;
        const int entries = mail ? int(mail->items.size()) : 0;
        mailBadge_->visible = entries > 0;
        mailBadge_->Literal(std::to_string(entries));
        if (Shown(*pages_, "crafting")) blueprintsMenu_->Refresh();
    }
    if (pis) {
        // The whole-number readouts turn red at 20 or less.
        const int food = int(pis->food.Value()), water = int(pis->water.Value());
        food_->values = {std::to_string(food)};
        water_->values = {std::to_string(water)};
        // Compares the truncated number that is displayed, so colour and text agree: 20.9 reads
        // "20" and is already red.
        food_->style.color = food <= 20 ? kWarning : ui::theme::kText;
        water_->style.color = water <= 20 ? kWarning : ui::theme::kText;
        // The touch HUD shows food and water only as warnings.
        const GameManager* gm = Core::gameManager.get();
        const bool touch = gm && gm->gameSetting.plarform == Plarform::Mobile;
        // Desktops show both readouts at all times; on touch screens the owner's hpBarTouch flags
        // decide, separately for food and water.
        food_->visible = !touch || owner_.hpBarTouch.foodShow;
        water_->visible = !touch || owner_.hpBarTouch.waterShow;
        level_->values = {std::to_string(pis->level.Value())};
        // At least 1, so the division below can't be by zero. A score of 150 towards 200 fills the
        // bar to 0.75, and a score past the goal stays at 1.
        const int next = std::max(1, pis->GetScoreNextLevel());
        levelBar_->value = std::clamp(float(pis->score.Value()) / float(next), 0.0f, 1.0f);
    }
}

}  // namespace hd
