#include "app/game/shelter_loot.h"
#include "items/catalogue.h"
#include "items/container.h"
#include "platform/resources/resources.h"
#include "shelter/shelter_objects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace hd::app {
namespace {

namespace fs = std::filesystem;

TEST(ShelterLoot, EveryShippedContainerNamesAnExistingTable) { EXPECT_EQ(CheckContainerTables(), std::vector<std::string>{}); }

TEST(ShelterLoot, AMissingTableIsReported) {
    const auto roots = resources::Roots();
    const fs::path copy = fs::temp_directory_path() / ("hd-loot-" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(roots.front(), copy, fs::copy_options::recursive);
    fs::remove(copy / "Loot" / "ShelterFood.json");
    resources::SetRoots({copy});
    const auto errors = CheckContainerTables();
    resources::SetRoots(roots);
    fs::remove_all(copy);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Loot/ShelterFood"), std::string::npos) << errors[0];
}

TEST(ShelterLoot, ContainersFillFromTheirTablesOnce) {
    Engine engine;
    auto& catalogue = engine.CreateObject("InventoryScript").AddComponent<InventoryScript>();
    ASSERT_TRUE(catalogue.Load());
    const auto container = [&](const char* name, const char* table) -> GameObject& {
        GameObject& o = engine.CreateObject(name);
        o.AddComponent<shelter::ShelterContainer>().lootTable = table;
        return o;
    };
    GameObject& medical = container("Cabinet", "ShelterMedical");
    GameObject& unknown = container("Odd", "NoSuchTable");
    GameObject& authored = container("Authored", "ShelterFood");
    authored.AddComponent<ObjectInventory>().items.push_back(catalogue.GetFastItem(0, engine.random()));
    FillShelterContainers(engine);
    FillShelterContainers(engine);  // a second pass adds nothing
    engine.Frame();
    auto* filled = medical.GetComponent<ObjectInventory>();
    ASSERT_NE(filled, nullptr);
    EXPECT_FALSE(filled->items.empty());
    EXPECT_EQ(medical.GetComponents<ObjectInventory>().size(), 1u);
    // Only kinds of the medical table, besides the coins every container gets.
    for (const FastItem& item : filled->items) {
        const Item* kind = catalogue.GetItem(item);
        ASSERT_NE(kind, nullptr);
        EXPECT_TRUE(kind->GetTypeItem() == TypeItem::health || kind->GetTypeItem() == TypeItem::coin ||
                    kind->GetTypeItem() == TypeItem::defibrillator || kind->GetTypeItem() == TypeItem::recipe)
            << kind->name;
    }
    ASSERT_NE(unknown.GetComponent<ObjectInventory>(), nullptr);
    EXPECT_TRUE(unknown.GetComponent<ObjectInventory>()->items.empty());
    EXPECT_EQ(authored.GetComponent<ObjectInventory>()->items.size(), 1u);
}

}  // namespace
}  // namespace hd::app
