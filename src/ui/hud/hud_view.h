#pragma once
// The HUD's widgets on the UI toolkit: the play-time readouts (bars, the hunger and thirst
// texts, roll energy, the use hint, level and experience, the level-up banner, the hurt flash,
// key hints on desktops) and the screens GameUI switches between (game menu, settings, map,
// network error). The touch sticks are hidden while a screen covers the HUD.
#include "core/setting.h"
#include "items/container.h"
#include "ui/ads/ads.h"
#include "ui/hud/game_ui.h"

#include <memory>

namespace hd {

class Engine;
class Player;
class PlayerInformationStatic;
namespace ui {
class Widget;
class Label;
class ProgressBar;
class Image;
class Panel;
class PageStack;
class ScrollList;
class Dropdown;
class ToggleGroup;
class Slider;
class Button;
class ModalPrompt;
class TextInput;
}  // namespace ui

class InventoryView;
class AbilitiesMenu;
class BlueprintsMenu;
class ShopMenu;
class EquipmentView;
class KeyPage;
class StartPanels;
class ServicesPanels;
class MailPage;

class HudView final : public InventoryScreens {
public:
    HudView(Engine& engine, GameUI& owner);
    ~HudView() override;
    HudView(const HudView&) = delete;
    HudView& operator=(const HudView&) = delete;

    void ShowStatus(GameUI::StatusHUD status, bool dead);
    void OpenMenu();
    /// The menu's equipment page (the menu must be open).
    void OpenEquipment();
    void OpenSettings();
    void ShowLevelUp(int level);
    void CloseMenu();
    void ShowExitOnline();
    void CloseExitOnline();
    /// A page of the open game menu by its tab (0 inventory .. 5 mail).
    void ShowMenuPage(int tab);
    /// The name in the menu's header becomes editable.
    void ChangeNickName();
    /// The edited name becomes the record's; false (and the field stays open) for a blank one.
    bool SaveNickName();
    /// The name prompt, daily gift or rating prompt of the HUD's start.
    void BeginStartPanels(bool tutorial);
    bool StartPanelShown() const;
    StartPanels& startPanels() { return *startPanels_; }

    // What containers, traders and the workbench open.
    void ShowContainer(std::shared_ptr<OtherCombineInventory> group) override;
    void ShowShop(ShopInventory& shop) override;
    void ShowCrafting() override;
    InventoryView& inventory() { return *inventoryView_; }
    ShopMenu& shop() { return *shopMenu_; }
    EquipmentView& equipment() { return *equipmentView_; }
    void Refresh(const Player* player, const PlayerInformationStatic* pis, bool canUse, float damage, bool levelUp);

    ui::Widget& layer() { return *layer_; }

private:
    void BuildHud();
    void BuildMenu();
    void BuildShop(ui::Widget& page);
    /// 0 the offers, 1 the trader (only while one is open).
    void ShowShopPage(int type);
    void BuildSettings();
    void BuildPanels();

    Engine& engine_;
    GameUI& owner_;
    ui::Widget* layer_ = nullptr;
    ui::Widget* hud_ = nullptr;
    ui::ProgressBar* health_ = nullptr;
    ui::ProgressBar* levelBar_ = nullptr;
    ui::Widget* nameLevel_ = nullptr;
    ui::Label* food_ = nullptr;
    ui::Label* water_ = nullptr;
    ui::Label* level_ = nullptr;
    ui::Image* rolling_ = nullptr;
    ui::Label* useHint_ = nullptr;
    ui::Label* levelUp_ = nullptr;
    ui::Label* notice_ = nullptr;
    ui::Panel* redImage_ = nullptr;
    ui::Panel* menu_ = nullptr;
    ui::PageStack* pages_ = nullptr;
    std::unique_ptr<InventoryView> inventoryView_;
    std::unique_ptr<EquipmentView> equipmentView_;
    ui::Panel* settings_ = nullptr;
    ui::PageStack* settingPages_ = nullptr;
    std::unique_ptr<KeyPage> keyPage_;
    std::unique_ptr<StartPanels> startPanels_;
    std::unique_ptr<ServicesPanels> servicesPanels_;
    std::unique_ptr<MailPage> mailPage_;
    std::unique_ptr<AbilitiesMenu> abilitiesMenu_;
    std::unique_ptr<BlueprintsMenu> blueprintsMenu_;
    ui::ToggleGroup* tabs_ = nullptr;
    std::unique_ptr<ShopMenu> shopMenu_;
    ui::ToggleGroup* shopTypes_ = nullptr;
    ui::PageStack* shopPages_ = nullptr;
    ui::Label* abilitiesBadge_ = nullptr;
    ui::Label* mailBadge_ = nullptr;
    ui::Label* nameText_ = nullptr;
    ui::TextInput* nameInput_ = nullptr;
    ui::Button* nameButton_ = nullptr;
    ui::Dropdown* language_ = nullptr;
    ui::ToggleGroup* quality_ = nullptr;
    ui::Slider* music_ = nullptr;
    ui::Slider* sound_ = nullptr;
    ui::Slider* uiScale_ = nullptr;
    ui::Button* tutorialButton_ = nullptr;
    ui::Button* leaveRoom_ = nullptr;
    ui::ModalPrompt* exitOnline_ = nullptr;
    ui::Button* achievements_ = nullptr;
    ui::Button* leaderboard_ = nullptr;
    ui::ModalPrompt* prompt_ = nullptr;
    ui::Panel* map_ = nullptr;
    ui::Panel* oops_ = nullptr;
    SettingMenu settingMenu_;
    ui::Label* coins_ = nullptr;
    RevardedVideo advertCoins_;
};

}  // namespace hd
