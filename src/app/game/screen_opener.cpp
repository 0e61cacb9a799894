#include "app/game/screen_opener.h"

#include "core/core.h"
#include "core/player_information_static.h"
#include "items/catalogue.h"
#include "items/container.h"
#include "items/inventory.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "shelter/shelter_objects.h"
#include "ui/hud/game_ui.h"
#include "ui/hud/hud_view.h"
#include "core/seved_object_inventory.h"

namespace hd::app {
namespace {

/// Puts one of every `step` kinds of the catalogue, from `first` on, into `inventory`.
void GiveSampleItems(Engine& engine, BaseInventory& inventory, size_t first, size_t step) {
    const InventoryScript& catalogue = Catalogue();
    for (size_t i = first; i < catalogue.allItems.size(); i += step) {
        FastItem item = catalogue.GetFastItem(catalogue.allItems[i]->ID, engine.random());
        if (!item.IsNone()) inventory.AddItem(item, true);
    }
}

}  // namespace

const std::vector<std::string>& ScreenNames() {
    static const std::vector<std::string> names = {"hud",  "inventory", "equipment", "abilities", "crafting", "trader",
                                                   "mail", "container", "setting",   "map",       "oops"};
    return names;
}

void ScreenOpener::Update() {
    auto* hud = dynamic_cast<GameUI*>(Core::hud.get());
    if (done_ || !hud || !Core::player) return;
    done_ = true;
    if (screen == "hud") return;
    PlayerInformationStatic* pis = Core::pis.get();
    auto* inventory = pis ? pis->gameObject().GetComponent<PlayerInventory>() : nullptr;
    if (inventory) GiveSampleItems(engine(), *inventory, 0, 3);
    if (pis) pis->ability = 2;
    if (screen == "inventory") {
        hud->ShowInventory();
    } else if (screen == "equipment") {
        hud->ShowInventory();
        if (hud->view()) hud->view()->OpenEquipment();
    } else if (screen == "abilities") {
        hud->ShowInventory();
        hud->view()->ShowMenuPage(2);
    } else if (screen == "crafting") {
        for (const auto& kind : Catalogue().allItems)
            if (inventory && kind->GetTypeItem() == TypeItem::recipe) inventory->AddRecipe(kind->GetFastItem(engine().random()));
        hud->view()->ShowCrafting();
    } else if (screen == "trader") {
        GameObject& trader = engine().CreateObject("Trader");
        auto& shop = trader.AddComponent<ShopInventory>();
        shop.nameShow = "Shop.Trader";
        GiveSampleItems(engine(), shop, 1, 4);
        hud->view()->ShowShop(shop);
    } else if (screen == "mail") {
        if (pis && pis->mail)
            if (auto* mail = pis->mail->gameObject().GetComponent<ObjectInventory>()) GiveSampleItems(engine(), *mail, 2, 7);
        hud->ShowInventory();
        hud->view()->ShowMenuPage(5);
    } else if (screen == "container") {
        // A shelter crate, locker or bag rather than the mail box.
        for (ObjectInventory* container : engine().FindComponents<ObjectInventory>())
            if (container->gameObject().GetComponent<shelter::ShelterContainer>()) {
                container->ShowObjectInventory();
                return;
            }
        log::Error("--open-screen container: this level has no container");
    } else if (screen == "setting") {
        hud->ShowSetting();
    } else if (screen == "map") {
        GameUI::statusHUD = GameUI::StatusHUD::map;
        hud->SetStatusHUD();
    } else if (screen == "oops") {
        hud->ShowOops();
    }
}

}  // namespace hd::app
