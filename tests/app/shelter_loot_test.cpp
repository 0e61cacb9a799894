/*
 * Checks how shelter objects get their contents from loot tables. CheckContainerTables reports
 * pieces that name a missing table, and FillShelterContainers turns marked objects into
 * containers, shops, televisions or workbenches. The filling tests call it twice, since a repeated
 * pass must add nothing, and those that need items load the catalogue first. One test redirects
 * the resource roots, which the whole process shares, and has to put them back.
 */
#include "app/game/shelter_loot.h"
#include "items/catalogue.h"
#include "items/container.h"
#include "items/crafting.h"
#include "platform/resources/resources.h"
#include "shelter/shelter_objects.h"
#include "ui/ads/watch_tv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace hd::app {
namespace {

namespace fs = std::filesystem;

TEST(ShelterLoot, EveryShippedContainerNamesAnExistingTable) { EXPECT_EQ(CheckContainerTables(), std::vector<std::string>{}); }

TEST(ShelterLoot, AMissingTableIsReported) {
    // Kept so that the shared roots can be restored once the damaged copy has been checked.
    const auto roots = resources::Roots();
    const fs::path copy = fs::temp_directory_path() / ("hd-loot-" + std::to_string(::getpid()));
    // A leftover directory would make the copy fail, since it does not overwrite existing files.
    fs::remove_all(copy);
    fs::copy(roots.front(), copy, fs::copy_options::recursive);
    fs::remove(copy / "Loot" / "ShelterFood.json");
    fs::remove(copy / "Loot" / "Trader.json");  // the trader's stock and the TV's gifts
    resources::SetRoots({copy});
    auto errors = CheckContainerTables();
    // Restored before the first ASSERT, which would leave the test at once and let later tests
    // look for resources in the deleted copy.
    resources::SetRoots(roots);
    fs::remove_all(copy);
    std::sort(errors.begin(), errors.end());
    // Two missing files give three errors, because both TVStand and TraderStall name the Trader
    // table. Sorting makes the indexes below fixed; "TVStand" comes before "TraderStall" because
    // capital V precedes small r in byte order.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("\"Fridge\": there is no loot table \"Loot/ShelterFood\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("\"TVStand\": there is no loot table \"Loot/Trader\""), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("\"TraderStall\": there is no loot table \"Loot/Trader\""), std::string::npos) << errors[2];
}

TEST(ShelterLoot, ContainersFillFromTheirTablesOnce) {
    Engine engine;
    auto& catalogue = engine.CreateObject("InventoryScript").AddComponent<InventoryScript>();
    ASSERT_TRUE(catalogue.Load());
    // The table is named without its directory: "ShelterFood" stands for "Loot/ShelterFood".
    const auto container = [&](const char* name, const char* table) -> GameObject& {
        GameObject& o = engine.CreateObject(name);
        o.AddComponent<shelter::ShelterContainer>().lootTable = table;
        return o;
    };
    GameObject& medical = container("Cabinet", "ShelterMedical");
    GameObject& unknown = container("Odd", "NoSuchTable");
    GameObject& authored = container("Authored", "ShelterFood");
    // This object already has its one item before the first pass, so a count of 1 at the end shows
    // that neither pass added anything from ShelterFood.
    authored.AddComponent<ObjectInventory>().items.push_back(catalogue.GetFastItem(0, engine.random()));
    FillShelterContainers(engine);
    FillShelterContainers(engine);  // a second pass adds nothing
    engine.Frame();
    auto* filled = medical.GetComponent<ObjectInventory>();
    ASSERT_NE(filled, nullptr);
    EXPECT_FALSE(filled->items.empty());
    // A second pass that did not notice the first would leave two inventories here.
    EXPECT_EQ(medical.GetComponents<ObjectInventory>().size(), 1u);
    // Only kinds of the medical table, besides the coins every container gets.
    for (const FastItem& item : filled->items) {
        const Item* kind = catalogue.GetItem(item);
        ASSERT_NE(kind, nullptr);
        EXPECT_TRUE(kind->GetTypeItem() == TypeItem::health || kind->GetTypeItem() == TypeItem::coin ||
                    kind->GetTypeItem() == TypeItem::defibrillator || kind->GetTypeItem() == TypeItem::recipe)
            << kind->name;
    }
    // An unknown table still makes the object a container, only an empty one.
    ASSERT_NE(unknown.GetComponent<ObjectInventory>(), nullptr);
    EXPECT_TRUE(unknown.GetComponent<ObjectInventory>()->items.empty());
    EXPECT_EQ(authored.GetComponent<ObjectInventory>()->items.size(), 1u);
}

TEST(ShelterLoot, TradersAndTVsBecomeUsableWithTheirTables) {
    Engine engine;
    auto& catalogue = engine.CreateObject("InventoryScript").AddComponent<InventoryScript>();
    ASSERT_TRUE(catalogue.Load());
    const auto offer = [&](const char* name, shelter::ShelterOffer::Kind kind, const char* table) -> GameObject& {
        GameObject& o = engine.CreateObject(name);
        auto& c = o.AddComponent<shelter::ShelterOffer>();
        c.kind = kind;
        c.lootTable = table;
        return o;
    };
    using Kind = shelter::ShelterOffer::Kind;
    GameObject& trader = offer("TraderStall", Kind::Trader, "Trader");
    GameObject& tv = offer("TVStand", Kind::TV, "Trader");
    // Shares the name of the working TV and differs only in its table, so the missing table alone
    // explains the empty gift.
    GameObject& brokenTv = offer("TVStand", Kind::TV, "NoSuchTable");
    FillShelterContainers(engine);
    FillShelterContainers(engine);  // a second pass adds nothing
    // The trader draws its stock when it wakes, so a frame has to run before the items are
    // checked.
    engine.Frame();
    ASSERT_EQ(trader.GetComponents<ShopInventory>().size(), 1u);
    EXPECT_FALSE(trader.GetComponent<ShopInventory>()->items.empty()) << "the stock is drawn when the trader wakes";
    EXPECT_FALSE(trader.GetComponent<ShopInventory>()->CombineWithOther()) << "using a trader opens the shop alone";
    ASSERT_EQ(tv.GetComponents<WatchTV>().size(), 1u);
    EXPECT_FALSE(tv.GetComponent<WatchTV>()->itemConfig.empty());
    EXPECT_FALSE(tv.GetComponent<WatchTV>()->GetItems(engine.random()).empty());
    ASSERT_NE(brokenTv.GetComponent<WatchTV>(), nullptr);
    EXPECT_TRUE(brokenTv.GetComponent<WatchTV>()->GetItems(engine.random()).empty()) << "no table, no gift";
}

TEST(ShelterLoot, TheWorkshopsWorkbenchPieceBecomesAUsableWorkbench) {
    Engine engine;
    auto content = shelter::LoadShelterContent("Shelter");
    ASSERT_TRUE(content) << content.error();
    // The iterator points into `content`, which therefore has to stay alive while the piece is
    // used.
    const auto piece = (*content)->pieces.find("Workbench");
    ASSERT_NE(piece, (*content)->pieces.end());
    // Built from the shipped piece and not by hand, so the test also covers what marks that piece
    // as a workbench.
    GameObject& bench = shelter::CreatePieceObject(engine, piece->second, Vec3(0), Quat(1, 0, 0, 0));
    FillShelterContainers(engine);
    FillShelterContainers(engine);
    EXPECT_EQ(bench.GetComponents<Workbench>().size(), 1u);
    EXPECT_EQ(bench.GetComponent<ObjectInventory>(), nullptr) << "a workbench holds nothing";
}

}  // namespace
}  // namespace hd::app
