/*
 * Plays through the menus with injected input, from the intro to a purchase from the tutorial's
 * trader, then quits the engine. Play is one long coroutine: Begin names a step and restarts its
 * clock, and the HD_ macros press keys, move the focus and wait for a result. Each wait for a
 * condition has a time limit, and a result that is still missing then leads to Fail, which sets
 * the exit code and asks for the quit. Success is read from the game's own state, such as the HUD
 * status, the bag and the coins, not from the fact that a key was sent.
 */
#include "app/game/menus_bot.h"

#include "app/game/bot_keys.h"
#include "app/game/bot_steering.h"
#include "core/core.h"
#include "core/player_information_static.h"
#include "items/actions.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/lists.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "tutorial/tutorial_controller.h"
#include "ui/hud/game_ui.h"
#include "ui/hud/hud_view.h"
#include "ui/hud/inventory_menu.h"
#include "ui/hud/inventory_view.h"
#include "ui/hud/shop_menu.h"
#include "ui/intro/store.h"

#include <algorithm>

namespace hd::app {
namespace {

// Gives null both for no HUD and for one of another type. It is looked up anew at each use, so no
// pointer is held across a level change.
GameUI* CurrentHud() { return dynamic_cast<GameUI*>(Core::hud.get()); }

// What the tutorial's crate holds, and what its recipe makes.
constexpr const char* kRecipe = "Item.RecipeBandage";
constexpr const char* kPart = "Item.Cloth";
constexpr const char* kProduct = "Item.Bandage";
// The path is relative to "GameUI/", which Hud puts in front. It serves as the page to wait for
// and, with "/takeAll" added, as the way to the button.
constexpr const char* kContainerSide = "inventory/pages/inventory/right/otherInventory";

// The bag is a component on the same object as Core::pis, so there is none until that is set.
PlayerInventory* Bag() { return Core::pis ? Core::pis->gameObject().GetComponent<PlayerInventory>() : nullptr; }

// An unknown kind gives an empty name, which equals none of the item names used here.
std::string KindName(const FastItem& entry) {
    const Item* kind = Catalogue().GetItem(entry);
    return kind ? kind->name : std::string();
}

/// Units of the kind named `name` in the player's bag.
int InBag(const char* name) {
    // Zero also stands for a missing bag or an unknown name. A wait for a higher count therefore
    // runs on until the step stalls, with no separate error.
    const PlayerInventory* bag = Bag();
    const Item* kind = Catalogue().FindByName(name);
    return bag && kind ? bag->GetCountItem(*kind) : 0;
}

bool KnowsRecipe(const char* name) {
    const PlayerInventory* bag = Bag();
    return bag && std::any_of(bag->blueprints.begin(), bag->blueprints.end(),
                              [&](const FastItem& e) { return KindName(e) == name; });
}

// Accepts null, so the result of Hud can be passed straight in while the widget does not exist
// yet.
bool Shown(const ui::Widget* w) { return w && w->Shown(); }

}  // namespace

// Restarting the clock gives each step the full kStallSeconds. Unscaled time is used because
// panels can set timeScale to 0, and a scaled clock would then stand still and never report a
// stall.
void MenusBot::Begin(std::string step) {
    step_ = std::move(step);
    stepStart_ = engine().time().unscaledTime;
    log::Info("Menus bot: {}", step_);
}

// Once true, this stays true until the next Begin, so later waits in the same step fall through at
// once.
bool MenusBot::Stalled() const { return engine().time().unscaledTime - stepStart_ > kStallSeconds; }

// This only asks the engine to quit and does not stop the coroutine. Callers write co_return
// Fail() so that no further keys are sent.
void MenusBot::Fail() {
    log::Error("Menus bot: the step \"{}\" stalled for {} s", step_, kStallSeconds);
    exitCode = 1;
    engine().RequestQuit();
}

ui::Widget* MenusBot::Hud(std::string_view path) const {
    return ui::UiSystem::Of(const_cast<Engine&>(engine())).ui().root().Find("GameUI/" + std::string(path));
}

// Gives one key at a time, or nothing once the target has the focus. The caller presses the key
// and asks again, because the toolkit decides where the focus really lands.
std::optional<Key> MenusBot::StepToward(const ui::Widget& target) const {
    const ui::Widget* focus = ui::UiSystem::Of(const_cast<Engine&>(engine())).ui().focus();
    if (focus == &target) return std::nullopt;
    if (!focus || !focus->Shown()) return Key::DownArrow;  // the first press focuses the screen's first control
    // Row first: sliders and toggle groups take left and right for their values.
    const Vec2 d = target.rect().center() - focus->rect().center();
    // Half of the smaller height is the tolerance for "the same row". With heights 40 and 24 it is
    // 12: a target 15 lower gives DownArrow, while one 10 lower counts as level and is approached
    // sideways.
    if (std::abs(d.y) > 0.5f * std::min(focus->rect().size().y, target.rect().size().y))
        return d.y > 0 ? Key::DownArrow : Key::UpArrow;
    return d.x > 0 ? Key::RightArrow : Key::LeftArrow;
}

// The script is written in keyboard keys, and only this step turns them into buttons. A key
// without a case is passed on unchanged even with pad set.
Key MenusBot::Press(Key keyboard) const {
    if (!pad) return keyboard;
    switch (keyboard) {
        case Key::UpArrow: return Key::PadDpadUp;
        case Key::DownArrow: return Key::PadDpadDown;
        case Key::LeftArrow: return Key::PadDpadLeft;
        case Key::RightArrow: return Key::PadDpadRight;
        case Key::Return: return Key::PadA;
        case Key::Tab: return Key::PadY;      // "Inventory"
        case Key::Escape: return Key::PadB;   // "Cancel"
        case Key::M: return Key::PadBack;     // "Map"
        case Key::E: return Key::PadX;        // "Use"
        default: return keyboard;
    }
}

// The last direction stays in force until another call changes it, so a walk has to end with
// Steer(Vec2(0)).
void MenusBot::Steer(Vec2 stick) {
    Input* input = engine().FindSystem<Input>();
    if (!input) return;
    if (pad) {
        input->InjectPadAxis(PadAxis::LeftX, stick.x);
        input->InjectPadAxis(PadAxis::LeftY, stick.y);
        return;
    }
    constexpr float kPress = 0.38f;  // a direction about 22 degrees off an axis still presses its key
    // Each axis is judged alone, so diagonals hold two keys: (0.7, 0.7) wants W and D, while
    // (0.95, 0.3) wants D only.
    const std::array<bool, 4> want{stick.y > kPress, stick.x < -kPress, stick.y < -kPress, stick.x > kPress};
    const std::array<Key, 4> keys{Key::W, Key::A, Key::S, Key::D};
    for (size_t i = 0; i < keys.size(); ++i)
        if (want[i] != held_[i]) {
            // Only changes are sent, so held_ must match what the input system was last told;
            // otherwise a key could stay down or never be pressed.
            input->InjectKey(keys[i], want[i]);
            held_[i] = want[i];
        }
}

bool MenusBot::Near(const GameObject& target) const {
    const auto* player = dynamic_cast<const Player*>(Core::player.get());
    return player && Flat(target.transform().position(), player->transform().position()) < kReach;
}

// The outcome is left in used_, because the awaited routine hands back no value. After a failure
// Fail has already been called, and the caller only has to leave. The page is taken by value so
// that it lives in the coroutine's own frame across the waits.
Routine MenusBot::WalkUpAndUse(const char* object, const char* step, std::string page) {
    used_ = false;
    Begin(std::string("walk to the ") + object);
    const GameObject* target = engine().Find(object);
    if (!target) co_return Fail();
    for (;;) {
        const auto* player = dynamic_cast<const Player*>(Core::player.get());
        if (!player || Stalled() || Near(*target)) break;
        Steer(StickFor(*player, target->transform().position() - player->transform().position()));
        co_await Wait::Frame();
    }
    // The keys or the stick must be let go whatever ended the loop. The Near test below then tells
    // an arrival from a stall or a missing player.
    Steer(Vec2(0));
    co_await Wait::Frame();
    if (!Near(*target)) co_return Fail();
    Begin(step);
    BotKeys::Of(engine()).Tap(Press(Key::E));
    // Both parts are needed: the crate, the workbench and the trader all open the inventory
    // screen, and only the page shows that the right object answered.
    const auto opened = [&] { return GameUI::statusHUD == GameUI::StatusHUD::inventoru && Shown(Hud(page)); };
    co_await Wait::Until([&] { return opened() || Stalled(); });
    if (!opened()) co_return Fail();
    used_ = true;
}

// The helpers below are macros because co_await and co_return have to stand in the coroutine
// itself; a function or lambda could not end Play.
Routine MenusBot::Play() {
    BotKeys& keys = BotKeys::Of(engine());
    // A stall counts as idle too, so a key that is never finished cannot hang the run; the next
    // check of a result then fails.
    const auto idle = [&] { return keys.idle() || Stalled(); };
    // Presses `key` and waits for the frames it takes.
#define HD_TAP(key)                      \
    keys.Tap(Press(key));                \
    co_await Wait::Until(idle);          \
    co_await Wait::Frame();
    // Waits for `cond`, or ends the run when the step stalls.
#define HD_AWAIT(cond)                                          \
    co_await Wait::Until([&] { return (cond) || Stalled(); }); \
    if (!(cond)) co_return Fail();
    // Moves the focus to `widget` with the arrow keys.
#define HD_FOCUS(widget)                                                                     \
    if (!(widget)) co_return Fail();                                                         \
    for (int moves = 0; moves < 60; ++moves) {                                               \
        auto key = StepToward(*(widget));                                                    \
        if (!key) break;                                                                     \
        HD_TAP(*key);                                                                        \
    }                                                                                        \
    if (StepToward(*(widget))) co_return Fail();
    // With the focus on a grid, selects its cell `index` with the arrow keys.
#define HD_PICK(grid, index)                                                                                   \
    HD_TAP(Key::DownArrow); /* the first cell */                                                              \
    for (int moves = 0; moves < 60 && (grid)->selected != (index); ++moves) {                                  \
        HD_TAP((grid)->selected % (grid)->columns < (index) % (grid)->columns   ? Key::RightArrow              \
               : (grid)->selected % (grid)->columns > (index) % (grid)->columns ? Key::LeftArrow               \
                                                                                : Key::DownArrow);             \
    }                                                                                                         \
    if ((grid)->selected != (index)) co_return Fail();

    Begin("intro");
    // The run may open on the Store or go straight to the HUD, and either one ends this wait.
    HD_AWAIT(engine().FindComponent<Store>() || CurrentHud());
    if (engine().FindComponent<Store>()) {
        keys.Hold(Press(Key::Return), true);  // the 3 s hold skips the slides
        HD_AWAIT(!engine().FindComponent<Store>());
        // The key is released only after the Store is gone. Letting go earlier would cut the hold
        // short, and not letting go would leave it pressed in the name panel.
        keys.Hold(Press(Key::Return), false);
    }

    // Building the open world takes its frames: the level's own loading is not a stalled step.
    Begin("loading the start level");
    // Reaching this limit is not a failure in itself. If the HUD is still missing, the next wait
    // fails under the step "name".
    co_await Wait::Until([&] { return CurrentHud() || engine().time().unscaledTime - stepStart_ > kLoadingSeconds; });
    Begin("name");
    HD_AWAIT(CurrentHud() && Shown(Hud("NameInput")));
    const std::string offered = Core::pis ? Core::pis->nickName : "";
    if (pad) {
        // Nothing to type with: the name offered is taken.
        HD_FOCUS(Hud("NameInput/ok"));
        HD_TAP(Key::Return);
        HD_AWAIT(!Shown(Hud("NameInput")) && Core::pis && !Core::pis->nickName.empty());
    } else {
        HD_FOCUS(Hud("NameInput/name"));
        // The typed letter has to make the name differ from the one offered. That proves the text
        // arrived, which the closing of the panel alone would not.
        if (Input* input = engine().FindSystem<Input>()) input->InjectText("B");
        co_await Wait::Frame();
        HD_TAP(Key::Return);
        HD_AWAIT(!Shown(Hud("NameInput")) && Core::pis && Core::pis->nickName != offered);
    }
    // A daily gift or the rating prompt may follow: each is answered by its first control.
    Begin("start panels");
    // The number of panels is not known beforehand, so the loop runs until none is shown. A stall
    // ends it as well, and the wait after it turns a panel left open into a failure.
    while (CurrentHud() && CurrentHud()->view() && CurrentHud()->view()->StartPanelShown() && !Stalled()) {
        HD_TAP(Key::DownArrow);
        HD_TAP(Key::Return);
    }
    HD_AWAIT(CurrentHud() && CurrentHud()->view() && !CurrentHud()->view()->StartPanelShown());

    Begin("settings");
    HD_TAP(Key::Escape);
    HD_AWAIT(GameUI::statusHUD == GameUI::StatusHUD::setting);
    // A missing widget gives null here, and HD_FOCUS fails on that before the value is read.
    auto* music = static_cast<ui::Slider*>(Hud("setting/pages/main/music/value"));
    HD_FOCUS(music);
    const float before = music->value;
    HD_TAP(Key::RightArrow);
    HD_AWAIT(music->value != before);
    HD_FOCUS(Hud("setting/pages/main/Ok"));
    HD_TAP(Key::Return);
    // Closing the page is not enough: the settings must be stored and the pause lifted.
    HD_AWAIT(GameUI::statusHUD == GameUI::StatusHUD::hud && Prefs().HasKey("Setting") && !GameUI::pause);

    Begin("inventory");
    HD_TAP(Key::Tab);
    HD_AWAIT(GameUI::statusHUD == GameUI::StatusHUD::inventoru && Shown(Hud("inventory/pages/inventory")));
    auto* tabs = static_cast<ui::ToggleGroup*>(Hud("inventory/tabs"));
    HD_FOCUS(tabs);
    // The list has to keep the order of the tabs, since each page is one press to the right of the
    // one before, starting from "inventory". The shop step moves the focus into its page and must
    // return it to the tabs, or the press for "mail" would go elsewhere.
    for (const char* page : {"equipment", "abilities", "crafting", "shop", "mail"}) {
        Begin(std::string("page ") + page);
        HD_TAP(Key::RightArrow);
        HD_AWAIT(Shown(Hud(std::string("inventory/pages/") + page)));
        if (std::string_view(page) != "shop") continue;
        Begin("advert coins");
        const int coins = Core::pis ? Core::pis->coins.Value() : 0;
        HD_FOCUS(Hud("inventory/pages/shop/pages/offers/RevardedVideo"));
        HD_TAP(Key::Return);
        HD_AWAIT(Core::pis && Core::pis->coins.Value() > coins);
        HD_FOCUS(tabs);
    }
    Begin("close the menu");
    HD_TAP(Key::Tab);
    HD_AWAIT(GameUI::statusHUD == GameUI::StatusHUD::hud && !GameUI::pause);

    Begin("map");
    HD_TAP(Key::M);
    HD_AWAIT(GameUI::statusHUD == GameUI::StatusHUD::map);
    HD_TAP(Key::M);
    HD_AWAIT(GameUI::statusHUD == GameUI::StatusHUD::hud);

    Begin("tutorial");
    HD_TAP(Key::Escape);
    HD_AWAIT(GameUI::statusHUD == GameUI::StatusHUD::setting);
    Begin("tutorial button");
    HD_FOCUS(Hud("setting/pages/main/tutorial"));
    HD_TAP(Key::Return);
    Begin("tutorial prompt");
    auto* prompt = static_cast<ui::ModalPrompt*>(Hud("TutorialPrompt"));
    HD_AWAIT(prompt && prompt->isOpen());
    HD_FOCUS(&prompt->yes());
    HD_TAP(Key::Return);
    Begin("tutorial level");
    HD_AWAIT(Core::tutorial && Core::player && CurrentHud());

    Begin("tutorial sign");
    HD_TAP(Key::E);  // the sign stands beside the start
    // The sign's panel stops the game's time, so both ends are checked: timeScale is 0 while it is
    // open and 1 after "ok". The walk to the crate needs time to run again.
    HD_AWAIT(Core::tutorial && Core::tutorial->hud.shown(TutorialHUD::LootObject) && engine().time().timeScale == 0);
    HD_FOCUS(Hud("LootObject/ok"));
    HD_TAP(Key::Return);
    HD_AWAIT(Core::tutorial && !Core::tutorial->hud.anyShown() && engine().time().timeScale == 1);

    // The crate by the start holds a recipe and its parts: take them, learn the recipe.
    co_await WalkUpAndUse("Crate", "crate", kContainerSide);
    if (!used_) co_return;
    HD_FOCUS(Hud(std::string(kContainerSide) + "/takeAll"));
    HD_TAP(Key::Return);
    HD_AWAIT(InBag(kRecipe) > 0 && InBag(kPart) >= 2);
    HD_TAP(Key::Tab);
    HD_AWAIT(GameUI::statusHUD == GameUI::StatusHUD::hud);
    Begin("learn the recipe");
    HD_TAP(Key::Tab);
    HD_AWAIT(GameUI::statusHUD == GameUI::StatusHUD::inventoru && Shown(Hud("inventory/pages/inventory")));
    {
        auto* bag = static_cast<ui::ScrollList*>(Hud("inventory/pages/inventory/player/GridSlotsSystem"));
        const std::vector<FastItem>& cells = CurrentHud()->view()->inventory().menu().slots();
        const auto at = std::find_if(cells.begin(), cells.end(), [&](const FastItem& e) { return KindName(e) == kRecipe; });
        if (!bag || at == cells.end()) co_return Fail();
        // The position in slots() is used as the grid's cell index, so the third entry is cell 2.
        const int cell = int(at - cells.begin());
        HD_FOCUS(bag);
        // HD_PICK starts on the first cell, goes right to the wanted column and then down. In a
        // grid of 5 columns, cell 7 is reached as 0, 1, 2, 7.
        HD_PICK(bag, cell);
        HD_TAP(Key::Return);
        HD_FOCUS(Hud("inventory/pages/inventory/right/InfoItem/buttons/useBtn"));
        HD_TAP(Key::Return);
        // Both halves matter: the recipe could leave the bag without being learned.
        HD_AWAIT(InBag(kRecipe) == 0 && KnowsRecipe(kRecipe));
    }
    HD_TAP(Key::Tab);
    HD_AWAIT(GameUI::statusHUD == GameUI::StatusHUD::hud);

    // The workbench opens the crafting page on the recipe learned.
    co_await WalkUpAndUse("Workbench", "craft", "inventory/pages/crafting/infoRecipe");
    if (!used_) co_return;
    // The bag may already hold some of the product, so the craft is proved by a rise over this
    // count.
    const int products = InBag(kProduct);
    HD_FOCUS(Hud("inventory/pages/crafting/infoRecipe/craft"));
    HD_TAP(Key::Return);
    HD_AWAIT(InBag(kProduct) > products);
    log::Info("Menus bot: crafted {} at the workbench", kProduct);
    HD_TAP(Key::Tab);
    HD_AWAIT(GameUI::statusHUD == GameUI::StatusHUD::hud);

    // The trader stands by the start: walk up to it, use it, buy the cheapest entry.
    co_await WalkUpAndUse("Trader", "trader", "inventory/pages/shop/pages/trader");
    if (!used_) co_return;
    Begin("trader purchase");
    auto* stock = static_cast<ui::ScrollList*>(Hud("inventory/pages/shop/pages/trader/otherSlots"));
    // The grid and the shop's stock must have the same size before an index into one is used as a
    // cell of the other.
    HD_AWAIT(stock && stock->count > 0 && CurrentHud()->view()->shop().stock().size() == size_t(stock->count));
    const std::vector<FastItem>& entries = CurrentHud()->view()->shop().stock();
    // The strict comparison keeps the first of equal prices: 30, 10, 10 gives entry 1. The
    // cheapest entry is the one that the coins at hand are likeliest to cover.
    int cheapest = 0;
    for (int i = 1; i < int(entries.size()); ++i)
        if (InventoryActions::BuyPrice(entries[size_t(i)]) < InventoryActions::BuyPrice(entries[size_t(cheapest)])) cheapest = i;
    const int coinsBefore = Core::pis ? Core::pis->coins.Value() : 0;
    HD_FOCUS(stock);
    HD_PICK(stock, cheapest);
    HD_TAP(Key::Return);
    HD_FOCUS(Hud("inventory/pages/shop/pages/trader/infoItem/trade"));
    HD_TAP(Key::Return);
    HD_AWAIT(Core::pis && Core::pis->coins.Value() < coinsBefore);
    log::Info("Menus bot: bought stock entry {} for {} coins", cheapest, coinsBefore - Core::pis->coins.Value());
    HD_TAP(Key::Tab);
    HD_AWAIT(GameUI::statusHUD == GameUI::StatusHUD::hud);
#undef HD_TAP
#undef HD_AWAIT
#undef HD_FOCUS
#undef HD_PICK

    // This point is reached only when no check has failed, as each Fail ends the routine, so
    // exitCode is left as it was.
    log::Info("Menus bot: every screen reached");
    engine().RequestQuit();
}

}  // namespace hd::app
