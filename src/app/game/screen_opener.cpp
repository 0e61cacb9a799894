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

namespace hd::app {
namespace {

/// Puts one of every few kinds of the catalogue into the player's inventory.
void GiveSampleItems(Engine& engine) {
    PlayerInformationStatic* pis = Core::pis.get();
    const InventoryScript& catalogue = Catalogue();
    auto* inventory = pis ? pis->gameObject().GetComponent<PlayerInventory>() : nullptr;
    if (!inventory) return;
    for (size_t i = 0; i < catalogue.allItems.size(); i += 3) {
        FastItem item = catalogue.GetFastItem(catalogue.allItems[i]->ID, engine.random());
        if (!item.IsNone()) inventory->AddItem(item, true);
    }
}

}  // namespace

const std::vector<std::string>& ScreenNames() {
    static const std::vector<std::string> names = {"hud", "inventory", "equipment", "container", "setting", "map", "oops"};
    return names;
}

void ScreenOpener::Update() {
    auto* hud = dynamic_cast<GameUI*>(Core::hud.get());
    if (done_ || !hud || !Core::player) return;
    done_ = true;
    if (screen == "hud") return;
    GiveSampleItems(engine());
    if (screen == "inventory") {
        hud->ShowInventory();
    } else if (screen == "equipment") {
        hud->ShowInventory();
        if (hud->view()) hud->view()->OpenEquipment();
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
