// The content loaders on hostile files: the item catalogue, a loot table (against the
// shipped catalogue) and the localisation table. The first byte picks the loader.
#include "core/localization.h"
#include "fuzz_target.h"
#include "items/catalogue.h"
#include "items/loot.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/resources/resources.h"

#include <cstdlib>
#include <string_view>

using namespace hd;

namespace {
Engine* engine = nullptr;
InventoryScript* shipped = nullptr;
InventoryScript* scratch = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    log::SetStderr(false);
    engine = new Engine();
    shipped = &engine->CreateObject("Shipped").AddComponent<InventoryScript>();
    if (!shipped->Load()) std::abort();  // the fuzz target needs the game's own catalogue
    scratch = &engine->CreateObject("Scratch").AddComponent<InventoryScript>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0:
            if (auto doc = resources::ParseJson(text, "Catalogue/Items")) (void)scratch->FromJson(*doc, "Catalogue/Items");
            break;
        case 1:
            if (auto doc = resources::ParseJson(text, "Loot/Fuzz")) {
                if (auto table = LootTable::FromJson(*doc, "Loot/Fuzz", *shipped)) (void)GetSum(table->items);
            }
            break;
        default:
            LocalizationManager::Clear();
            LocalizationManager::ReadText(text);
            (void)LocalizationManager::Localize("Item.Axe");
            break;
    }
    return 0;
}
