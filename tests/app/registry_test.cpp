// The registry entries later parts of the game read, on the assembled game once a shelter
// floor has loaded.
#include "loaded_floor.h"

#include "items/catalogue.h"
#include "shelter/shelter.h"

namespace hd::app {
namespace {

TEST(Registry, CataloguesAndTheFloorGeneratorAreSetOnceAFloorLoads) {
    LoadedFloor game("hd-registry-profile", 3);
    ASSERT_TRUE(game.ready()) << game.failure();

    EXPECT_EQ(Core::inventory.get(), &Catalogue());
    EXPECT_FALSE(Catalogue().allItems.empty());
    ASSERT_NE(Core::assetObjectsRoom, nullptr);
    EXPECT_EQ(Core::assetObjectsRoom, &(*shelter::DefaultShelterContent())->catalogue);
    ASSERT_TRUE(Core::proceduralGenerate);
    EXPECT_TRUE(Core::proceduralGenerate->ready());
    game.End();
    EXPECT_FALSE(Core::proceduralGenerate) << "cleared with its floor";
}

}  // namespace
}  // namespace hd::app
