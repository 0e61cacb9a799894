// Ground meshes from cells, the angle helper and the chunk square around a position.
#include "openworld/chunk.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hd {
namespace {

MapPoint AtAngle(MapPoint c, float a) {
    // SignedAngleBetween(v, right, up) is atan2(v.z, v.x) + 180, so an end at `a` lies at a − 180.
    const float t = glm::radians(a - 180);
    return {c.x + int(std::lround(1000 * std::cos(t))), 0, c.y + int(std::lround(1000 * std::sin(t)))};
}

EdgesSerializable Group(MapPoint l, MapPoint r) {
    return {{{Type::LEFT, l}, {Type::RIGHT, r}}};
}

TEST(ChunkMesh, SignedAngleBetweenMatchesTheAtanForm) {
    struct Case { Vec3 v; float expected; };
    const Case cases[] = {{{1, 0, 0}, 180}, {{0, 0, 1}, 270}, {{-1, 0, 0}, 0}, {{0, 0, -1}, 90}, {{1, 0, 1}, 225}};
    for (const Case& c : cases) {
        const float a = SignedAngleBetween(c.v, {1, 0, 0}, {0, 1, 0});
        EXPECT_NEAR(std::fmod(a + 360, 360), c.expected, 0.01f) << c.v.x << ", " << c.v.z;
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 360);
    }
    EXPECT_EQ(UVPoint({12, 5, -3}, 6), Vec2(2, -0.5f));
}

TEST(ChunkMesh, EdgeEndsAreOrderedByTheirAnglesAroundTheSite) {
    // (a, b, R first?): the wrap at 0/360 is handled by the threshold pairs; otherwise the larger
    // angle comes first.
    struct Case { float a, b; bool rightFirst; };
    const Case cases[] = {{350, 100, true}, {100, 350, false}, {300, 100, false}, {200, 160, false}, {160, 200, true},
                          {280, 10, true}, {10, 280, false}};
    const MapPoint c{5000, 5000, 0};
    for (const Case& k : cases) {
        SiteSerializable site{c, {Group(AtAngle(c, k.a), AtAngle(c, k.b))}};
        auto mesh = BuildChunkMesh({&site}, 6);
        ASSERT_EQ(mesh->vertices.size(), 3u);
        const auto& t = mesh->subMeshes[0];
        ASSERT_EQ(t.size(), 3u);
        EXPECT_EQ(t[0], 0u);
        // Vertex 1 is L, vertex 2 is R.
        EXPECT_EQ(t[1], k.rightFirst ? 2u : 1u) << "a = " << k.a << ", b = " << k.b;
    }
}

TEST(ChunkMesh, SharedCornersAreStoredOnceButEveryCentreIsAppended) {
    const MapPoint c{0, 0, 0};
    const MapPoint p1{10, 0, 0}, p2{0, 0, 10}, p3{-10, 0, 0};
    SiteSerializable first{c, {Group(p1, p2), Group(p2, p3)}};
    SiteSerializable same{c, {Group(p1, p2)}};
    SiteSerializable oneEnded{{20, 20, 0}, {{{{Type::LEFT, p1}}}, {}}};  // no R end, and an empty group
    auto mesh = BuildChunkMesh({&first}, 6);
    EXPECT_EQ(mesh->vertices.size(), 4u);
    EXPECT_EQ(mesh->triangleCount(), 2u);
    mesh = BuildChunkMesh({&first, &same, &oneEnded}, 6);
    EXPECT_EQ(mesh->vertices.size(), 6u) << "two more centres, corners shared";
    EXPECT_EQ(mesh->triangleCount(), 3u) << "a group without both ends adds no triangle";
    // The second site's triangle fans from the first vertex equal to its centre.
    EXPECT_EQ(mesh->subMeshes[0][6], 0u);
    EXPECT_EQ(mesh->uvs.size(), mesh->vertices.size());
}

TEST(ChunkGrid, ChunksOnRadiusAreClippedRoundedToEvenAndSkipTheLastRow) {
    constexpr int kSize = 8;
    MapGrid grid(kSize);
    std::vector<Chunk> columns(kSize);
    for (int x = 0; x < kSize; ++x)
        for (int z = 0; z < kSize; ++z) grid.At(x, z).chunk = &columns[size_t(x)];
    auto columnsOf = [&](Vec3 p, int side) {
        std::vector<int> out;
        for (Chunk* c : GetChunkOnRadius(grid, p, side)) out.push_back(int(c - columns.data()));
        return out;
    };
    struct Case { Vec3 position; int side; std::vector<int> expected; };
    const Case cases[] = {
        {{4, 0, 4}, 4, {2, 3, 4, 5}},
        {{0, 0, 0}, 4, {0, 1, 2, 3}},        // clipped at the lower edge, still `side` wide
        {{7, 0, 7}, 4, {5, 6}},              // the last column is never included
        {{2.5f, 0, 4}, 4, {0, 1, 2, 3}},     // 0.5 rounds to 0
        {{3.5f, 0, 4}, 4, {2, 3, 4, 5}},     // 1.5 rounds to 2
        {{4, 0, 4}, 100, {0, 1, 2, 3, 4, 5, 6}},
        {{NAN, 0, 4}, 4, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(columnsOf(c.position, c.side), c.expected) << c.position.x << " side " << c.side;
}

TEST(ChunkGrid, FindTruncatesAndStaysInside) {
    MapGrid grid(4);
    EXPECT_EQ(grid.Find({3.99f, 0, 0}), &grid.At(3, 0));
    EXPECT_EQ(grid.Find({4, 0, 0}), nullptr);
    EXPECT_EQ(grid.Find({-0.5f, 0, 0}), nullptr);
    EXPECT_EQ(grid.Find({1, 0, 2.7f}), &grid.At(1, 2));
}

}  // namespace
}  // namespace hd
