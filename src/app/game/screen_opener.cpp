/*
 * Opens named game screens over a running HUD, with enough sample content that their lists are not
 * empty. A table pairs each screen's name with a function that opens it. Update waits for the HUD
 * and the player, stocks the backpack, then opens either the one screen asked for or, for "all",
 * starts a routine that walks the table. For each row that routine opens the screen, lets a few
 * frames pass, writes its files and returns to the plain HUD. The rows act on shared state (Core,
 * GameUI::statusHUD, the inventories) and do not undo what they give or set, so their order
 * matters.
 */
#include "app/game/screen_opener.h"

#include "core/core.h"
#include "core/game_services.h"
#include "core/player_information_static.h"
#include "core/seved_object_inventory.h"
#include "core/time_manager.h"
#include "items/catalogue.h"
#include "items/container.h"
#include "items/inventory.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "shelter/shelter_objects.h"
#include "ui/controls/controls.h"
#include "ui/hud/game_ui.h"
#include "ui/hud/hud_view.h"
#include "ui/hud/shelter_panels.h"
#include "ui/hud/start_panels.h"
#include "ui/online/lobby_screens.h"

#include <fmt/format.h>

#include <fstream>
#include <functional>

namespace hd::app {
namespace {

/// Puts one of every `step` kinds of the catalogue, from `first` on, into `inventory`.
void GiveSampleItems(Engine& engine, BaseInventory& inventory, size_t first, size_t step) {
    // Callers pass different starts and steps so the stocks differ: 0 and 3 gives indexes 0, 3, 6
    // for the backpack, 1 and 4 gives 1, 5, 9 for the trader. The step must be above 0, or the
    // loop would not advance.
    const InventoryScript& catalogue = Catalogue();
    for (size_t i = first; i < catalogue.allItems.size(); i += step) {
        FastItem item = catalogue.GetFastItem(catalogue.allItems[i]->ID, engine.random());
        // Kinds that yield no item are skipped, so fewer items than indexes may arrive.
        if (!item.IsNone()) inventory.AddItem(item, true);
    }
}

PlayerInventory* Backpack() {
    // Null until the player's information exists, so callers check the result.
    PlayerInformationStatic* pis = Core::pis.get();
    return pis ? pis->gameObject().GetComponent<PlayerInventory>() : nullptr;
}

/// Presses a button of the HUD's layer by its path.
void Press(Engine& engine, const std::string& path) {
    // The cast gives null both for a path that finds nothing and for a widget that is not a
    // button; a button without a handler ends in the same error. The handler is called directly,
    // so whatever covers the button plays no part.
    auto* button = dynamic_cast<ui::Button*>(ui::UiSystem::Of(engine).ui().root().Find("GameUI/" + path));
    if (button && button->onClick) button->onClick();
    else log::Error("--open-screen: there is no button {}", path);
}

// One row of the table. The name is both the value matched against the requested screen and the
// suffix of the files written, so it must be unique and fit in a file name.
struct Screen {
    const char* name;
    std::function<void(Engine&, GameUI&)> open;
};

// In the order "all" opens them: the network-error panel ends the level's HUD work and the
// death menu starts a new life, so they come last.
const std::vector<Screen>& Screens() {
    // Built once on the first call. The functions capture nothing and get the engine and HUD as
    // arguments, so the table stays valid when the HUD is replaced.
    static const std::vector<Screen> screens = {
        {"hud", [](Engine&, GameUI&) {}},
        {"inventory", [](Engine&, GameUI& hud) { hud.ShowInventory(); }},
        {"equipment",
         [](Engine&, GameUI& hud) {
             hud.ShowInventory();
             hud.view()->OpenEquipment();
         }},
        {"abilities",
         [](Engine&, GameUI& hud) {
             hud.ShowInventory();
             // Abilities, shop and mail are pages 2, 4 and 5 of the same menu, so each of these
             // rows shows the inventory first.
             hud.view()->ShowMenuPage(2);
         }},
        {"crafting",
         [](Engine& engine, GameUI& hud) {
             PlayerInventory* inventory = Backpack();
             // Teaches every recipe in the catalogue before the page opens, so the list has
             // content. Without a backpack the page still opens.
             for (const auto& kind : Catalogue().allItems)
                 if (inventory && kind->GetTypeItem() == TypeItem::recipe)
                     inventory->AddRecipe(kind->GetFastItem(engine.random()));
             hud.view()->ShowCrafting();
         }},
        {"shop",
         [](Engine&, GameUI& hud) {
             hud.ShowInventory();
             hud.view()->ShowMenuPage(4);
         }},
        {"trader",
         [](Engine& engine, GameUI& hud) {
             GameObject* trader = engine.Find("Trader");
             if (!trader) {
                 trader = &engine.CreateObject("Trader");
                 auto& shop = trader->AddComponent<ShopInventory>();
                 shop.nameShow = "Shop.Trader";
                 // Only a trader made here gets sample stock; one already in the level keeps its
                 // own.
                 GiveSampleItems(engine, shop, 1, 4);
             }
             hud.view()->ShowShop(*trader->GetComponent<ShopInventory>());
         }},
        {"mail",
         [](Engine& engine, GameUI& hud) {
             PlayerInformationStatic* pis = Core::pis.get();
             // Sample mail (indexes 2, 9, 16 and so on) goes in only while the box is empty, so
             // existing mail is left alone.
             if (pis && pis->mail)
                 if (auto* mail = pis->mail->gameObject().GetComponent<ObjectInventory>(); mail && mail->items.empty())
                     GiveSampleItems(engine, *mail, 2, 7);
             hud.ShowInventory();
             hud.view()->ShowMenuPage(5);
         }},
        {"container",
         [](Engine& engine, GameUI&) {
             // A shelter crate, locker or bag rather than the mail box.
             for (ObjectInventory* container : engine.FindComponents<ObjectInventory>())
                 if (container->gameObject().GetComponent<shelter::ShelterContainer>()) {
                     container->ShowObjectInventory();
                     return;
                 }
             // Reached only when no container matched, because the loop returns after the first.
             // In an "all" run the plain HUD is then captured under this name, and the exit code
             // does not change.
             log::Error("--open-screen container: this level has no container");
         }},
        {"name", [](Engine&, GameUI& hud) { hud.view()->startPanels().ShowName(); }},
        {"gift",
         [](Engine&, GameUI& hud) {
             // A first start on a known day: pack 1 of 7.
             using namespace std::chrono;
             // Must be set before ShowGift. Nothing here puts the date back, so later screens run
             // with it too.
             TimeManager::DataNet = local_days{year{2026} / December / 22} + hours{12};
             if (!hud.view()->startPanels().ShowGift()) log::Error("--open-screen gift: no gift is due");
         }},
        {"rating", [](Engine&, GameUI& hud) { hud.view()->startPanels().ShowRating(); }},
        {"setting", [](Engine&, GameUI& hud) { hud.ShowSetting(); }},
        {"keys",
         [](Engine& engine, GameUI& hud) {
             hud.ShowSetting();
             Press(engine, "setting/pages/main/keys");
         }},
        {"tutorialPrompt",
         [](Engine& engine, GameUI& hud) {
             hud.ShowSetting();
             Press(engine, "setting/pages/main/tutorial");
         }},
        {"leaveRoom", [](Engine&, GameUI& hud) { hud.ShowExitOnline(); }},
        {"map",
         [](Engine&, GameUI& hud) {
             // The status is assigned first and SetStatusHUD then applies it; BackToHud relies on
             // the same order.
             GameUI::statusHUD = GameUI::StatusHUD::map;
             hud.SetStatusHUD();
         }},
        {"nextFloor", [](Engine&, GameUI& hud) { hud.ShowNextFloorMenu("Shelter2"); }},
        {"advert",
         [](Engine&, GameUI&) {
             // Static, so the object outlives this call while the advert is still showing.
             static RevardedVideo video;
             video.Show([] {});
         }},
        {"achievements",
         [](Engine&, GameUI&) {
             // The hook may be unset, and then nothing opens. The sample has one unlocked entry
             // and one at 40 percent, to show both states.
             if (BrimSocialPlatforms::openAchievements)
                 BrimSocialPlatforms::openAchievements(
                     {{"list", {{{"id", "achievement_zombie_boss"}, {"unlocked", true}},
                                {{"id", "achievement_mutant_boss"}, {"percent", 40}}}}});
         }},
        {"leaderboard",
         [](Engine&, GameUI&) {
             // The player's own row, rank 7, lies outside the two top rows, so it has to be shown
             // apart from them.
             if (BrimSocialPlatforms::openLeaderboard)
                 BrimSocialPlatforms::openLeaderboard({{"top", {{{"rank", 1}, {"nickname", "Ada"}, {"best", 31}},
                                                                {{"rank", 2}, {"nickname", "Bohdan"}, {"best", 12}}}},
                                                       {"own", {{"rank", 7}, {"best", 4}}}});
         }},
        {"online", [](Engine& engine, GameUI&) { OnlineLobby::Open(engine); }},
        {"revival", [](Engine&, GameUI& hud) { hud.ShowDead(); }},
        {"oops", [](Engine&, GameUI& hud) { hud.ShowOops(); }},
        {"dead", [](Engine&, GameUI& hud) { hud.ShowDeadMenu(); }},
    };
    return screens;
}

/// Back to the plain HUD between screens: modals answered no, pages popped, screens closed.
void BackToHud(Engine& engine, GameUI& hud) {
    ui::Ui& toolkit = ui::UiSystem::Of(engine).ui();
    // Repeats while Cancel reports true, but at most eight times, so a layer that keeps accepting
    // it cannot hang the run.
    for (int i = 0; i < 8 && toolkit.Cancel(); ++i) {
    }
    if (OnlineLobby* lobby = OnlineLobby::Find(engine)) lobby->Close();
    if (hud.dead) hud.CloseDead();
    // These checks read statusHUD to choose what to close, so they must come before it is
    // overwritten below.
    if (GameUI::statusHUD == GameUI::StatusHUD::inventoru) hud.CloseInventory();
    if (GameUI::statusHUD == GameUI::StatusHUD::setting) hud.CloseSetting();
    GameUI::isWrong = false;
    GameUI::statusHUD = GameUI::StatusHUD::hud;
    hud.SetStatusHUD();
}

}  // namespace

const std::vector<std::string>& ScreenNames() {
    // Taken from the table in its order, so a new row is listed without further work. "all" is not
    // among the names.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Screen& s : Screens()) out.push_back(s.name);
        return out;
    }();
    return names;
}

std::string LayoutDump(Engine& engine) {
    const ui::Ui& toolkit = ui::UiSystem::Of(engine).ui();
    // Touch buttons have their centre measured from the bottom of the screen, while the dump gives
    // the top left corner. On a screen 720 high, a centre at 200,100 with radius 40 becomes
    // 160,580 and 80x80.
    std::string out = toolkit.DumpLayout();
    // The touch buttons are drawn beside the toolkit: listed so overlaps can be found.
    if (const auto* touch = engine.FindComponent<TouchControls>(); touch && touch->isActiveAndEnabled())
        for (const TouchControls::ButtonShape& b : touch->Buttons())
            out += fmt::format("TouchButton \"{}\" [{:.0f},{:.0f} {:.0f}x{:.0f}]\n", b.label, b.center.x - b.radius,
                               toolkit.screenSize().y - b.center.y - b.radius, 2 * b.radius, 2 * b.radius);
    return out;
}

std::filesystem::path NamedFile(const std::filesystem::path& file, const std::string& name) {
    std::filesystem::path named = file;
    // Only the last extension is split off, so "shot.b.png" with "mail" becomes "shot.b-mail.png".
    // The folder is kept.
    named.replace_filename(file.stem().string() + "-" + name + file.extension().string());
    return named;
}

void ScreenOpener::Update() {
    auto* hud = dynamic_cast<GameUI*>(Core::hud.get());
    // Tries again on each update until the HUD, its view and the player are all there; after that
    // started_ keeps the setup from running twice, even if a new HUD appears.
    if (started_ || !hud || !Core::player || !hud->view()) return;
    started_ = true;
    if (PlayerInventory* inventory = Backpack()) GiveSampleItems(engine(), *inventory, 0, 3);
    if (PlayerInformationStatic* pis = Core::pis.get()) pis->ability = 2;
    // The floor's name and a downed team-mate's marker in the middle of the screen stay up
    // under every screen, so the layout dump shows what lies over what.
    if (ShelterPanels* floor = hud->shelter()) {
        floor->ShowBanner(1e9);
        floor->PlaceHelpMarker(floor->AddHelpMarker(), ui::UiSystem::Of(engine()).ui().screenSize() * 0.5f);
    }
    if (screen == "all") {
        // Runs as a routine because each screen needs frames between opening and capture. A single
        // screen is opened at once below and not captured here.
        StartRoutine(OpenEach());
        return;
    }
    for (const Screen& s : Screens())
        if (s.name == screen) s.open(engine(), *hud);
}

void ScreenOpener::Capture(const std::string& name) {
    // An empty path turns that output off. The layout is written first, so it does not depend on a
    // renderer being present.
    if (!layout.empty()) {
        std::ofstream out(NamedFile(layout, name));
        out << LayoutDump(engine());
        // Checked after writing, which also catches a file that could not be opened. A failure
        // sets the exit code but the run goes on with the next screen.
        if (!out) {
            log::Error("cannot write the UI layout of {}", name);
            exitCode = 1;
        }
    }
    Renderer* renderer = engine().FindSystem<Renderer>();
    if (screenshot.empty() || !renderer) return;
    if (auto saved = renderer->SaveScreenshot(NamedFile(screenshot, name)); !saved) {
        log::Error("{}", saved.error());
        exitCode = 1;
    }
}

Routine ScreenOpener::OpenEach() {
    for (const Screen& s : Screens()) {
        // Looked up afresh for each row, and again after the waits, because a screen may replace
        // the HUD and leave an old pointer dangling.
        auto* hud = dynamic_cast<GameUI*>(Core::hud.get());
        if (!hud) break;
        s.open(engine(), *hud);
        // A frame to lay the screen out, one to draw it.
        for (int frame = 0; frame < 3; ++frame) co_await Wait::Frame();
        Capture(s.name);
        if (auto* now = dynamic_cast<GameUI*>(Core::hud.get())) BackToHud(engine(), *now);
        // Gives the closed screen a frame to go before the next one opens.
        co_await Wait::Frame();
    }
    log::Info("--open-screen all: {} screens written", Screens().size());
    // Also reached when the loop stops early for lack of a HUD, so the run still ends.
    engine().RequestQuit();
}

}  // namespace hd::app
