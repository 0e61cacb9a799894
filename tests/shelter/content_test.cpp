/*
 * Checks the shelter's content from two sides: that the shipped files keep the rules the generator
 * needs, and that content breaking a rule is refused with a useful message. Rules for one floor
 * are tested by changing a FloorSettings in memory and validating it. Errors in the files
 * themselves are tested by editing a scratch copy on disk and loading it through redirected
 * resource roots. In both tables a case passes only if the error text contains the expected words.
 */
#include "platform/core/log.h"
#include "platform/resources/resources.h"
#include "shelter_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <unistd.h>

namespace hd::shelter {
namespace {

namespace fs = std::filesystem;

TEST(ShelterContentData, ShippedFloorsDifferAndOnlyBossFloorsNameABoss) {
    auto content = test::Content();
    ASSERT_NE(content, nullptr);
    bool withBoss = false, withoutBoss = false;
    std::set<std::pair<int, int>> sizes;
    for (const auto& [name, floor] : content->floors) {
        EXPECT_TRUE(ValidateFloorSettings(floor).ok()) << name;
        (floor.bossFloor ? withBoss : withoutBoss) = true;
        EXPECT_EQ(floor.bossFloor, !floor.boss.empty()) << name;
        // The set drops duplicates, so two floors with the same width and the same largest room
        // count would make it smaller than the number of floors.
        sizes.insert({floor.size.x, int(floor.roomsCount.max)});
    }
    EXPECT_TRUE(withBoss && withoutBoss);
    EXPECT_EQ(sizes.size(), content->floors.size()) << "every floor has its own size and room count";
}

TEST(ShelterContentData, PiecesSitOnTheLayersTheMergeExpects) {
    auto content = test::Content();
    const FloorSettings& floor = *content->Floor("Shelter1");
    std::vector<const Piece*> tiles = {floor.pieces.planePref, floor.pieces.planeOnWallPref,
                                       floor.pieces.planeOnAnglePref, floor.pieces.doorPref,
                                       floor.pieces.groundPref};
    tiles.insert(tiles.end(), floor.pieces.wallPrefs.begin(), floor.pieces.wallPrefs.end());
    for (const Piece* p : tiles) EXPECT_EQ(p->layer, kMergeLayer) << p->name;
    for (const auto& [name, piece] : content->pieces) {
        // Materials are matched to sub-meshes by count, one for each.
        EXPECT_EQ(piece.mesh->subMeshes.size(), piece.materials.size()) << name;
        if (!piece.lootTable.empty()) {
            EXPECT_EQ(piece.layer, kContainerLayer) << name;
        }
    }
}

TEST(ShelterContentData, RoomsMustFitBetweenCellsAndCorridorsMustReachTheirNeighbour) {
    struct Case {
        const char* name;
        std::function<void(FloorSettings&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"rooms as wide as the spacing",
         [](FloorSettings& f) {
             // The spacing must be at least the largest room plus one. Rooms of up to 15 would
             // need 16, so 15 is refused.
             f.leafSize = {5, 15};
             f.offsetLeafs = 15;
         },
         "offsetLeafs"},
        {"spacing one short",
         [](FloorSettings& f) {
             // The largest room is 7, so 8 is the smallest spacing allowed and 7.9 falls just
             // short.
             f.leafSize = {5, 7};
             f.offsetLeafs = 7.9f;
         },
         "needs at least 8"},
        {"a corridor from a wide room misses a narrow one",
         [](FloorSettings& f) {
             // The largest room of 8 fits the spacing easily; what fails is the difference between
             // wide and narrow rooms, since a corridor leaving a room of 8 can pass beside one of
             // 3.
             f.leafSize = {3, 8};
         },
         "misses"},
        {"more seeds than cells",
         [](FloorSettings& f) {
             f.roomsCount = {30, 30};
         },
         "roomsCount"},
        {"no rooms",
         [](FloorSettings& f) {
             f.roomsCount = {0, 0};
         },
         "roomsCount"},
        {"tiny rooms",
         [](FloorSettings& f) {
             f.leafSize = {2, 3};
         },
         "under 3"},
        {"boss floor without a boss",
         [](FloorSettings& f) {
             // The flag and the name depend on each other, so both are set here: a floor marked as
             // a boss floor with nobody named.
             f.bossFloor = true;
             f.boss.clear();
         },
         "no boss"},
        {"enemies but no groups", [](FloorSettings& f) { f.enemySet.clear(); }, "enemySet"},
        {"an empty enemy group", [](FloorSettings& f) { f.enemySet.push_back({}); }, "empty group"},
        {"no tile spacing", [](FloorSettings& f) { f.offsetTile = 0; }, "offsetTile"},
    };
    const FloorSettings good = *test::Content()->Floor("Shelter1");
    // The unchanged floor has to pass first. Only then can a failure below be put down to the one
    // change each case makes.
    ASSERT_TRUE(ValidateFloorSettings(good).ok());
    for (const Case& c : cases) {
        // Every case starts from a new copy, so the changes do not add up.
        FloorSettings floor = good;
        c.change(floor);
        const Result<void> result = ValidateFloorSettings(floor);
        // Stops here on success, because the next line reads the error of a failed result.
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_NE(result.error().find(c.message), std::string::npos) << c.name << ": " << result.error();
    }
}

/// A copy of the shipped content in a scratch folder, with one file replaced.
class BrokenContent : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folders.
        root = fs::temp_directory_path() / ("hd_shelter_content_" + std::to_string(::getpid()));
        folder = root / "Shelter";
        // The roots are global to the process, so the old ones are saved before they are replaced
        // and given back in TearDown.
        savedRoots = resources::Roots();
        resources::SetRoots({root});
    }
    /// A fresh copy of the shipped files.
    void Fresh() {
        // The folder is deleted first, so an edit made for the previous case cannot survive into
        // the next one.
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(fs::path(HD_CONTENT_DIR) / "Shelter", folder, fs::copy_options::recursive);
    }
    void TearDown() override {
        // The roots are restored before the folder goes, so they do not point at a deleted place.
        resources::SetRoots(savedRoots);
        fs::remove_all(root);
    }
    // Changes only the first occurrence of the text. If the shipped file no longer contains it,
    // the assertion reports that, instead of letting a case run on an unedited file.
    void Replace(const std::string& file, const std::string& from, const std::string& to) {
        std::ifstream in(folder / file);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the loader opens the file.
        std::ofstream(folder / file) << text;
    }
    fs::path root, folder;
    std::vector<fs::path> savedRoots;
};

TEST_F(BrokenContent, LoadErrorsNameTheFileAndTheField) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    };
    // Each row makes one edit, and the message shows which check should catch it: a value out of
    // range, a name that refers to nothing, a wrong type, a layer conflict, or JSON that no longer
    // parses. The row that turns the first "{" into "[" is the parsing case.
    const Case cases[] = {
        {"Floors/Shelter1.json", "\"offsetLeafs\": 15", "\"offsetLeafs\": 6",
         "Floors/Shelter1: offsetLeafs 6"},
        {"Floors/Shelter2.json", "\"config\": \"Storage\"", "\"config\": \"Cellar\"", "\"Cellar\""},
        {"Floors/Shelter1.json", "\"groundPref\": \"Ground\"", "\"groundPref\": \"Lava\"", "groundPref"},
        {"rooms.json", "\"nameLootPrefs\": [\n      \"Locker\"", "\"nameLootPrefs\": [\n      \"Lockr\"",
         "Lockr"},
        {"objects.json", "\"width\": 1", "\"width\": \"wide\"", "whole number"},
        {"pieces.json", "\"lootTable\": \"ShelterCrate\"", "\"layer\": 12, \"lootTable\": \"ShelterCrate\"",
         "must be 13"},
        {"pieces.json", "\"layer\": 0,\n    \"stock\"", "\"layer\": 12,\n    \"stock\"", "must not be the merged layer"},
        {"materials.json", "{", "[", "Shelter/materials"},
        {"materials.json", "\"surface\": \"wood\"", "\"surface\": \"marble\"", "\"surface\" names no surface kind"},
        {"materials.json", "\"surface\": \"fabric\"", "\"surface\": \"fabric\", \"unitsPerRepeat\": 0",
         "\"unitsPerRepeat\" must be above 0"},
        {"Floors/Shelter3.json", "\"boss\": \"BossRaider\",", "", "no boss"},
        {"rooms.json", "\"endRoom\": true,",
         "\"endRoom\": true, \"centerObjects\": true, \"nameCenterPrefs\": \"Table\",",
         "room Exit: \"endRoom\" cannot also place"},
    };
    for (const Case& c : cases) {
        Fresh();
        Replace(c.file, c.from, c.to);
        // The name is looked up under the redirected roots, so this loads the edited copy and not
        // the shipped folder.
        auto content = LoadShelterContent("Shelter");
        ASSERT_FALSE(content.ok()) << c.file << " " << c.to;
        EXPECT_NE(content.error().find(c.message), std::string::npos) << content.error();
    }
}

TEST(ShelterContentData, UnknownCatalogueNamesAreReported) {
    // The capture must exist before the lookup, as it is there to collect the message that the
    // lookup logs.
    log::Capture capture;
    EXPECT_EQ(test::Content()->catalogue.GetEntry("Piano"), nullptr);
    EXPECT_TRUE(capture.Contains("ERROR! Item with name Piano no found"));
}

}  // namespace
}  // namespace hd::shelter
