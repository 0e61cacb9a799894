// Reading map files: a good file fills every record; a bad one is refused naming the file and
// the entry, never trusted.
#include "openworld/map_decode.h"

#include <gtest/gtest.h>

#include <string>

namespace hd {
namespace {

// A 2 × 2 world with one site, two chunks of kinds 0 and 1 and one placed object.
std::string GoodMap() {
    // The bad cases further down edit this text by exact match, so a change of spelling or key
    // order here breaks their patterns. The grid has 2 × 2 = 4 entries in the order x × size + z.
    // The second edge has no ends at all, which is still a good file.
    return R"({"voronoi":{"sites":[{"center":{"x":1,"y":1,"z":0},"edges":[{"edges":[{"LR":0,"position":{"x":0,"y":0,"z":0}},{"LR":1,"position":{"x":2,"y":0,"z":0}}]},{"edges":[]}]}]},)"
           R"("chunks":[{"type":0,"position":{"x":0,"y":0,"z":0},"enviromentObjects":[{"index":1,"position":{"x":1,"y":0,"z":1}}],"enviromentObjectsNonCollider":[],"monumentObjects":[]},)"
           R"({"type":1,"position":{"x":1,"y":0,"z":1},"enviromentObjects":[],"enviromentObjectsNonCollider":[],"monumentObjects":[{"index":0,"position":{"x":0,"y":0,"z":1}}]}],)"
           R"("grid":[{"full":false,"occupation":true,"indexChunk":0},{"full":false,"occupation":false,"indexChunk":1},{"full":true,"occupation":false,"indexChunk":1},{"full":false,"occupation":false,"indexChunk":0}],)"
           R"("gridFog":[0,0,0,0],"playerPosition":{"x":1,"y":0,"z":1}})";
}

// Each pair says how many environment objects and how many monuments a kind offers, and a chunk's
// type is the position in this list. Chunk 0 has type 0 with 2 environment objects, so its object
// index 1 is the highest allowed and 2 is refused.
const std::vector<KindCounts> kKinds = {{2, 1}, {1, 1}};

// Changes only the first match, so a pattern must carry enough of its surroundings to hit the
// intended entry. A pattern that is not found fails the test; otherwise the case would run on the
// unchanged good map.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(MapDecode, AGoodFileFillsEveryRecord) {
    auto map = DecodeMap(GoodMap(), "Maps/Good");
    ASSERT_TRUE(map) << map.error();
    ASSERT_EQ(map->voronoi.sites.size(), 1u);
    const SiteSerializable& site = map->voronoi.sites[0];
    EXPECT_EQ(site.center, (MapPoint{1, 1, 0}));
    ASSERT_EQ(site.edges.size(), 2u);
    EXPECT_EQ(site.edges[0].Find(Type::RIGHT)->position, (MapPoint{2, 0, 0}));
    EXPECT_TRUE(site.edges[1].edges.empty());
    ASSERT_EQ(map->chunks.size(), 2u);
    EXPECT_EQ(map->chunks[1].type, 1);
    EXPECT_EQ(map->chunks[0].enviromentObjects[0].index, 1);
    EXPECT_EQ(map->chunks[1].monumentObjects[0].position, (MapPoint{0, 0, 1}));
    ASSERT_EQ(map->grid.size(), 4u);
    EXPECT_TRUE(map->grid[0].occupation);
    EXPECT_TRUE(map->grid[2].full);
    EXPECT_EQ(map->grid[2].indexChunk, 1);
    EXPECT_EQ(map->playerPosition, (MapPoint{1, 0, 1}));
    // Decoding sees only the text. The checks that need the world's size and the kinds' counts
    // belong to this second step.
    EXPECT_TRUE(ValidateMap(*map, 2, kKinds, "Maps/Good"));
}

TEST(MapDecode, BadFilesAreRefusedNamingTheFileAndEntry) {
    struct Case { std::string name, text, expected; };
    const std::string good = GoodMap();
    // Each pattern pins one entry: an indexChunk of 1 followed by a full square occurs only at
    // grid[1], because only grid[2] is full. The huge type, 99999999999, is beyond the 2147483647
    // a 32-bit int can hold, so it must be refused and not cut down to some other number.
    const Case cases[] = {
        {"not json", "{\"voronoi\":", "malformed"},
        {"grid too short", Replace(good, R"(,{"full":false,"occupation":false,"indexChunk":0}])", "]"), "grid has 3 entries"},
        {"chunk index out of range", Replace(good, R"("indexChunk":1},{"full":true)", R"("indexChunk":5},{"full":true)"), "grid[1].indexChunk 5"},
        {"negative chunk index", Replace(good, R"("occupation":true,"indexChunk":0)", R"("occupation":true,"indexChunk":-1)"), "grid[0].indexChunk -1"},
        {"chunk index not a number", Replace(good, R"("occupation":true,"indexChunk":0)", R"("occupation":true,"indexChunk":"0")"), "grid[0].indexChunk"},
        {"unknown kind", Replace(good, R"({"type":1,)", R"({"type":9,)"), "chunks[1].type 9"},
        {"object index out of range", Replace(good, R"([{"index":1,)", R"([{"index":2,)"), "chunks[0].enviromentObjects[0].index 2"},
        {"monument index out of range", Replace(good, R"("monumentObjects":[{"index":0)", R"("monumentObjects":[{"index":3)"), "chunks[1].monumentObjects[0].index 3"},
        {"object outside", Replace(good, R"("index":1,"position":{"x":1)", R"("index":1,"position":{"x":-4)"), "chunks[0].enviromentObjects[0].position lies outside"},
        {"edge end outside", Replace(good, R"("LR":1,"position":{"x":2)", R"("LR":1,"position":{"x":900)"), "voronoi.sites[0].edges[0] has an end outside"},
        {"huge number", Replace(good, R"("type":0)", R"("type":99999999999)"), "chunks[0].type"},
    };
    for (const Case& c : cases) {
        auto map = DecodeMap(c.text, "Maps/Bad");
        std::string error;
        // Either step may refuse, and validation runs only on a map that decoded. A text still
        // empty after both means the bad file was accepted.
        if (!map) error = map.error();
        else if (auto valid = ValidateMap(*map, 2, kKinds, "Maps/Bad"); !valid) error = valid.error();
        ASSERT_FALSE(error.empty()) << c.name << " was accepted";
        EXPECT_NE(error.find("Maps/Bad"), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace
}  // namespace hd
