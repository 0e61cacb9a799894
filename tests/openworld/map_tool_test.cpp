// The map tool's output as the loader relies on it: same seed same bytes, the grid's chunk rule,
// closed cells whose ground faces up, objects under the chunk the grid names.
#include "openworld/chunk.h"
#include "openworld/map_decode.h"
#include "openworld/map_sidecar.h"
#include "platform/crypto/crypto.h"
#include "tiny_world.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>

namespace hd {
namespace {

using test::MakeTinyWorld;
using test::ReadText;

// A failed decode is recorded but does not stop the caller, which goes on with an empty map;
// callers that index into the result check its sizes first or fail on their own comparisons.
MapSerializable Decode(const std::filesystem::path& file) {
    auto map = DecodeMap(ReadText(file), file.string());
    EXPECT_TRUE(map) << map.error();
    return map ? std::move(*map) : MapSerializable{};
}

/// The chunk of every site by the loader's rule.
std::vector<int> SiteChunks(const MapSerializable& map) {
    // Sites lie in a plane whose second axis is y, while chunks lie on the ground, so a site's y
    // is compared with a chunk's z. A map without chunks would give -1 for every site, and the
    // results are used as indexes, so the map needs at least one chunk.
    std::vector<int> result;
    for (const SiteSerializable& s : map.voronoi.sites)
        result.push_back(NearestIndex(map.chunks, s.center.x, s.center.y, [](const ChunkSerializable& c) {
            return std::pair<double, double>(c.position.x, c.position.z);
        }));
    return result;
}

/// Ground of every chunk: each triangle faces up, and together they cover the world once.
void ExpectGroundCoversTheWorldFacingUp(const MapSerializable& map, int size, int materialSize) {
    const std::vector<int> siteChunk = SiteChunks(map);
    std::vector<std::vector<const SiteSerializable*>> perChunk(map.chunks.size());
    for (size_t s = 0; s < map.voronoi.sites.size(); ++s) perChunk[size_t(siteChunk[s])].push_back(&map.voronoi.sites[s]);
    // Area and direction are tallied apart: a triangle facing down still adds its area, so a wrong
    // winding and a gap in the ground show up as different failures.
    double area = 0;
    int down = 0;
    for (const auto& sites : perChunk) {
        auto mesh = BuildChunkMesh(sites, materialSize);
        const auto& t = mesh->subMeshes[0];
        // Adding 2 to the index, not subtracting it from the unsigned size, keeps an empty index
        // list from wrapping round to a huge bound.
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            const Vec3 a = mesh->vertices[t[i]], b = mesh->vertices[t[i + 1]], c = mesh->vertices[t[i + 2]];
            // The winding decides the sign: a (0,0,0), b (0,0,1), c (1,0,0) gives n = (0,1,0),
            // which faces up, and half of its length, 0.5, is the triangle's area. Swapping b and
            // c turns it down.
            const Vec3 n = glm::cross(b - a, c - a);
            area += std::abs(n.y) / 2;
            if (n.y < 0) ++down;
        }
        // The stored normals are checked as well as the winding, since the two are separate data
        // in the mesh; 0.99 allows a tilt of about 8 degrees.
        for (const Vec3& normal : mesh->normals) EXPECT_GT(normal.y, 0.99f);
    }
    EXPECT_EQ(down, 0) << "triangles facing down";
    // Overlapping cells push the sum up and holes pull it down. For size 96 it must be 9216 within
    // about 9.2.
    EXPECT_NEAR(area, double(size) * size, double(size) * size * 1e-3) << "cells must be clipped and closed";
}

TEST(NearestPoint, ATieKeepsTheEarlierPointForTheToolAndTheLoaderAlike) {
    // The tool's grid and chunk choices and the loader's site-to-chunk choice share this rule.
    struct Case { const char* name; std::vector<std::pair<double, double>> points; double x, z; int nearest; };
    // In the first row both points are 1 away from (1, 0), so index 0 wins; in the fourth the
    // later point is only 0.5 away and wins with index 1. An empty list gives -1, which callers
    // must not use as an index.
    const Case cases[] = {
        {"tie between two: the first", {{0, 0}, {2, 0}}, 1, 0, 0},
        {"tie, listed the other way round: still the first", {{2, 0}, {0, 0}}, 1, 0, 0},
        {"tie of four round the middle", {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}, 0, 0, 0},
        {"strictly nearer later point wins", {{0, 0}, {1.5, 0}}, 1, 0, 1},
        {"no points", {}, 0, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestIndex(c.points, c.x, c.z, [](const std::pair<double, double>& p) { return p; }), c.nearest) << c.name;
}

TEST(MapTool, SameSeedGivesTheSameBytesAndAnotherSeedAnotherMap) {
    // The first two worlds differ only in their folder name, so equal bytes also show that the
    // output path does not leak into the map.
    auto a = MakeTinyWorld("seedA", 96, 60, 24, 5);
    auto b = MakeTinyWorld("seedB", 96, 60, 24, 5);
    auto c = MakeTinyWorld("seedC", 96, 60, 24, 6);
    const std::string ta = ReadText(a.folder / "Maps/Tiny.json");
    // A missing file reads as empty text, and two failed runs would then compare equal.
    ASSERT_FALSE(ta.empty());
    EXPECT_EQ(ta, ReadText(b.folder / "Maps/Tiny.json"));
    EXPECT_NE(ta, ReadText(c.folder / "Maps/Tiny.json"));
}

TEST(MapTool, RefusesBadArguments) {
    // Exactly 2 is asked for, so that a tool the shell cannot find (status 127) or a run that did
    // not exit normally (-1) does not pass for a refusal.
    for (const char* args : {"", "--content", "--content /no/such/file --out /tmp/x", "--size 3 --content a --out b",
                             "--frobnicate 1"})
        EXPECT_EQ(test::RunMapTool(args), 2) << args;
}

TEST(MapTool, TinyMapFollowsTheLoaderRulesAndItsGroundFacesUp) {
    constexpr int kSize = 96;
    auto world = MakeTinyWorld("rules", kSize, 60, 24);
    const MapSerializable map = Decode(world.folder / "Maps/Tiny.json");
    ASSERT_EQ(map.grid.size(), size_t(kSize * kSize));
    std::vector<KindCounts> kinds;
    for (const auto& k : world.content["chunkObjects"])
        kinds.push_back({int(k["enviromentObjects"].size()), int(k["monumentObjects"].size())});
    // This has to pass before the loops below, which use chunk indexes and object positions as
    // array indexes without checking them again.
    ASSERT_TRUE(ValidateMap(map, kSize, kinds, "Tiny"));

    // Grid entry x × size + z: the chunk of the site nearest the square's middle.
    const std::vector<int> siteChunk = SiteChunks(map);
    auto xy = [](const SiteSerializable& s) { return std::pair<double, double>(s.center.x, s.center.y); };
    for (int x = 0; x < kSize; ++x)
        for (int z = 0; z < kSize; ++z) {
            // The square's middle is used, so square (0, 0) is measured from (0.5, 0.5). The
            // choice takes two steps, nearest site and then that site's chunk; going straight to
            // the nearest chunk could differ where a cell reaches across.
            const int site = NearestIndex(map.voronoi.sites, x + 0.5, z + 0.5, xy);
            ASSERT_EQ(map.grid[size_t(x * kSize + z)].indexChunk, siteChunk[size_t(site)]) << x << ", " << z;
        }
    // Every object is listed under the chunk the grid names for its place, on an occupied square.
    for (size_t c = 0; c < map.chunks.size(); ++c)
        for (const auto* list : {&map.chunks[c].enviromentObjects, &map.chunks[c].monumentObjects})
            for (const EnviromentSerializable& e : *list) {
                // An object at x 10, z 3 is looked up at 10 × 96 + 3 = 963.
                const auto& cell = map.grid[size_t(e.position.x * kSize + e.position.z)];
                EXPECT_EQ(cell.indexChunk, int(c));
                EXPECT_TRUE(cell.occupation);
            }
    // The middle square is entry 48 × 96 + 48 = 4656, the same point MakeTinyWorld sets as the
    // spawn centre.
    EXPECT_TRUE(map.grid[size_t(kSize / 2 * kSize + kSize / 2)].occupation) << "the spawn area stays clear";
    ExpectGroundCoversTheWorldFacingUp(map, kSize, 6);
}

TEST(MapTool, ShippedMapsHaveChunksMonumentsAndUpwardGround) {
    auto world = nlohmann::json::parse(ReadText(std::filesystem::path(HD_CONTENT_DIR) / "World/world.json"));
    const int size = world["setting"]["worldSize"];
    const std::string name = world["setting"]["maps"][0];
    const std::filesystem::path file = std::filesystem::path(HD_GENERATED_DIR) / "Maps" / (name + ".json");
    const MapSerializable map = Decode(file);
    // The build's binary copy is this JSON's: the same records.
    const std::string sidecar = ReadText(std::filesystem::path(file).replace_extension(".records.bin"));
    // The reader is given only the JSON's size, not its text, so agreement of the contents has to
    // be shown by comparing all the records with the decoded map.
    auto copy = ReadMapSidecar(crypto::AsBytes(sidecar), std::filesystem::file_size(file), name);
    ASSERT_TRUE(copy) << copy.error();
    EXPECT_TRUE(*copy == map) << "the sidecar's records differ from the JSON's";
    EXPECT_EQ(map.voronoi.sites.size(), size_t(world["setting"]["polygonNumber"]));
    EXPECT_GE(map.chunks.size(), 200u);
    EXPECT_LE(map.chunks.size(), 320u);
    // Sets count distinct values: twelve monuments of one kind would satisfy the total below but
    // not the number of kinds.
    std::set<int> types, monumentKinds;
    size_t monuments = 0;
    for (const auto& c : map.chunks) {
        types.insert(c.type);
        for (const auto& m : c.monumentObjects) monumentKinds.insert(m.index);
        monuments += c.monumentObjects.size();
    }
    EXPECT_GE(types.size(), 5u);
    EXPECT_GE(monuments, 12u);
    EXPECT_GE(monumentKinds.size(), 4u);
    ExpectGroundCoversTheWorldFacingUp(map, size, world["setting"]["materialSize"]);
}

}  // namespace
}  // namespace hd
