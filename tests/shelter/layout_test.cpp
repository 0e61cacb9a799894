#include "platform/core/log.h"
#include "shelter/dungeon.h"
#include "shelter_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace hd::shelter {
namespace {

Dungeon HandMadeGrid(const std::vector<Point>& occupied, Random& random, Point inner = {5, 5}) {
    Dungeon d(inner, 1, 15, random);
    for (const Point& p : occupied) d.grid[p].number = 1;
    return d;
}

TEST(ShelterLayout, BossIsTheRoomFarthestFromStartWithTiesInXMajorOrder) {
    struct Case {
        const char* name;
        std::vector<Point> cells;
        Point start, boss;
    };
    const Case cases[] = {
        {"straight line", {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, {1, 1}, {4, 1}},
        {"tie across columns goes to the lower column", {{1, 2}, {2, 2}, {3, 2}}, {2, 2}, {1, 2}},
        {"tie in one column goes to the lower row", {{2, 1}, {2, 2}, {2, 3}}, {2, 2}, {2, 1}},
        {"a detour counts corridor steps, not straight distance",
         {{1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}, {3, 2}, {3, 1}},
         {1, 1},
         {3, 1}},
        {"an unreachable group is never the boss", {{1, 1}, {2, 1}, {4, 4}, {5, 4}, {5, 5}}, {1, 1}, {2, 1}},
    };
    for (const Case& c : cases) {
        Random random(1);
        Dungeon d = HandMadeGrid(c.cells, random);
        const IntMatrix distances = d.FindWay(c.start);
        EXPECT_EQ(Dungeon::GetMaxValue(distances), c.boss) << c.name;
    }
}

TEST(ShelterLayout, FindWayMarksUnreachableAndEmptyCells) {
    Random random(1);
    Dungeon d = HandMadeGrid({{1, 1}, {2, 1}, {4, 4}}, random);
    const IntMatrix distances = d.FindWay({1, 1});
    EXPECT_EQ(distances[1][1], 0);
    EXPECT_EQ(distances[2][1], 1);
    EXPECT_EQ(distances[4][4], -1) << "occupied but cut off";
    EXPECT_EQ(distances[3][3], -2) << "empty";
}

TEST(ShelterLayout, ExitIsAnEmptyNeighbourTouchingOnlyTheBoss) {
    struct Case {
        const char* name;
        std::vector<Point> cells;
        Point boss;
        std::optional<Point> exit;
    };
    const Case cases[] = {
        {"left neighbour is tried first", {{2, 2}, {3, 2}}, {2, 2}, Point(1, 2)},
        {"a neighbour touching a second room is skipped", {{2, 2}, {3, 2}, {1, 3}}, {2, 2}, Point(2, 1)},
        {"all four sides occupied", {{2, 2}, {1, 2}, {3, 2}, {2, 1}, {2, 3}}, {2, 2}, std::nullopt},
        {"every empty side touches another room",
         {{2, 2}, {3, 2}, {1, 1}, {1, 3}, {3, 1}, {3, 3}},
         {2, 2},
         std::nullopt},
        {"the exit may lie in the border column", {{1, 3}, {2, 3}}, {1, 3}, Point(0, 3)},
    };
    for (const Case& c : cases) {
        Random random(1);
        Dungeon d = HandMadeGrid(c.cells, random);
        MapCell* exit = d.GetFinish(c.boss);
        ASSERT_EQ(exit != nullptr, c.exit.has_value()) << c.name;
        if (exit) {
            EXPECT_EQ(exit->point, *c.exit) << c.name;
        }
    }
}

TEST(ShelterLayout, CorridorCoversTheGapAndMarksBothMouths) {
    struct Case {
        const char* name;
        Leaf a, r;
        Direction direction;
        Rectangle hall, entry;
        Point mouthA, mouthR;
    };
    const Case cases[] = {
        {"upward",
         Leaf(5, 5, {0, 0}),
         Leaf(6, 5, {0, 15}),
         Direction::Up,
         {2, 5, 1, 9, Direction::Up},
         {2, 14, 1, 1, Direction::Down},
         {2, 4},
         {2, 15}},
        {"rightward",
         Leaf(5, 6, {0, 0}),
         Leaf(5, 5, {15, 0}),
         Direction::Right,
         {5, 3, 9, 1, Direction::Right},
         {14, 3, 1, 1, Direction::Left},
         {4, 3},
         {15, 3}},
    };
    for (Case c : cases) {
        c.a.CreateHall(c.r, c.direction);
        ASSERT_EQ(c.a.halls().size(), 1u) << c.name;
        ASSERT_EQ(c.r.halls().size(), 1u) << c.name;
        EXPECT_EQ(c.a.halls()[0], c.hall) << c.name;
        EXPECT_EQ(c.r.halls()[0], c.entry) << c.name;
        // Every tile strictly between the rooms belongs to the corridor or its entry piece.
        const bool up = c.direction == Direction::Up;
        const int from = up ? c.a.position().y + c.a.height() : c.a.position().x + c.a.width();
        const int to = up ? c.r.position().y : c.r.position().x;
        for (int k = from; k < to; ++k) {
            const int i = up ? c.hall.left : k, j = up ? k : c.hall.top;
            EXPECT_TRUE(c.hall.Contains(i, j) || c.entry.Contains(i, j)) << c.name << " gap tile " << k;
        }
        for (const Leaf* leaf : {&c.a, &c.r}) {
            const Point mouth = leaf == &c.a ? c.mouthA : c.mouthR;
            for (int i = leaf->position().x; i < leaf->position().x + leaf->width(); ++i)
                for (int j = leaf->position().y; j < leaf->position().y + leaf->height(); ++j)
                    EXPECT_EQ(leaf->IsStartHall(i, j), Point(i, j) == mouth)
                        << c.name << " tile " << i << "," << j;
        }
    }
}

TEST(ShelterLayout, NoCorridorWithoutLengthOrToACompletedRoom) {
    Leaf touching(5, 5, {0, 0}), above(5, 5, {0, 6});
    touching.CreateHall(above, Direction::Up);
    EXPECT_TRUE(touching.halls().empty());
    EXPECT_TRUE(above.halls().empty());

    Leaf a(5, 5, {0, 0}), done(5, 5, {15, 0});
    done.completed = true;
    a.CreateHall(done, Direction::Right);
    EXPECT_TRUE(a.halls().empty());
    EXPECT_TRUE(done.halls().empty());
}

TEST(ShelterLayout, DiagonalNeighboursAreNotJoined) {
    Random random(3);
    Dungeon d = HandMadeGrid({{1, 1}, {2, 2}}, random);
    d.CalculateLeafs(Count{5, 5});
    d.CalculateHalls();
    for (const auto& leaf : d.GetLeafs()) EXPECT_TRUE(leaf->halls().empty());
}

TEST(ShelterLayout, AGroupTheStartCannotReachIsBuiltAndJoinedOnlyWithinItself) {
    Random random(3);
    Dungeon d = HandMadeGrid({{1, 1}, {1, 2}, {4, 4}, {5, 4}}, random);
    d.CalculateLeafs(Count{5, 5});
    d.CalculateHalls();
    ASSERT_EQ(d.GetLeafs().size(), 4u);
    const Leaf &near = *d.grid(1, 1).leaf, &above = *d.grid(1, 2).leaf;
    const Leaf &far = *d.grid(4, 4).leaf, &right = *d.grid(5, 4).leaf;
    EXPECT_EQ(near.halls().size(), 1u);
    EXPECT_EQ(above.halls().size(), 1u) << "the entry piece only";
    ASSERT_EQ(far.halls().size(), 1u);
    EXPECT_EQ(far.halls()[0].direction, Direction::Right);
    EXPECT_EQ(right.halls().size(), 1u);
    EXPECT_EQ(d.FindWay({1, 1})[4][4], -1);
}

// Every generated layout of every shipped floor keeps the layout's promises.
TEST(ShelterLayout, GeneratedLayoutsKeepTheirInvariants) {
    auto content = test::Content();
    for (const auto& [name, floor] : content->floors)
        for (uint64_t seed = 1; seed <= 25; ++seed) {
            Random random(seed);
            Dungeon d(floor.size, floor.roomsCount.GetInt(random), floor.offsetLeafs, random);
            ASSERT_TRUE(d.Calculate(floor.iteration, floor.leafSize).ok()) << name << " seed " << seed;
            const std::string at = name + " seed " + std::to_string(seed);
            Point startCell, bossCell, exitCell;
            for (int x = 0; x < d.size.x; ++x)
                for (int y = 0; y < d.size.y; ++y) {
                    const MapCell& cell = d.grid(x, y);
                    if (cell.cellType == CellType::Start) startCell = cell.point;
                    if (cell.cellType == CellType::Boss) bossCell = cell.point;
                    if (cell.cellType == CellType::Finish) exitCell = cell.point;
                }
            // The boss lies in the start's group, at its greatest distance.
            const IntMatrix distances = d.FindWay(startCell);
            const int bossDistance = distances[size_t(bossCell.x)][size_t(bossCell.y)];
            EXPECT_GT(bossDistance, 0) << at;
            for (int x = 0; x < d.size.x; ++x)
                for (int y = 0; y < d.size.y; ++y)
                    if (Point(x, y) != exitCell) {
                        EXPECT_LE(distances[size_t(x)][size_t(y)], bossDistance) << at;
                    }
            // The exit's only occupied neighbour is the boss, and only the boss has a corridor to it.
            EXPECT_EQ(d.GetCountNear(exitCell), 1) << at;
            EXPECT_EQ(std::abs(exitCell.x - bossCell.x) + std::abs(exitCell.y - bossCell.y), 1) << at;
            const auto& exitHalls = d.finish->halls();
            EXPECT_EQ(exitHalls.size(), 1u) << at;
            // Sides come from the range with its upper bound excluded, and rooms never overlap.
            const auto leafs = d.GetLeafs();
            for (size_t i = 0; i < leafs.size(); ++i) {
                EXPECT_GE(leafs[i]->width(), floor.leafSize.SmallestInt()) << at;
                EXPECT_LE(leafs[i]->width(), floor.leafSize.LargestInt()) << at;
                EXPECT_GE(leafs[i]->position().x, 0) << at;
                EXPECT_LE(leafs[i]->position().x + leafs[i]->width(), floor.GridTiles()) << at;
                for (size_t k = i + 1; k < leafs.size(); ++k) {
                    const Leaf& a = *leafs[i];
                    const Leaf& b = *leafs[k];
                    const bool apart = a.position().x + a.width() <= b.position().x ||
                                       b.position().x + b.width() <= a.position().x ||
                                       a.position().y + a.height() <= b.position().y ||
                                       b.position().y + b.height() <= a.position().y;
                    EXPECT_TRUE(apart) << at;
                }
                // Every corridor ends in a mouth of a room on each side.
                for (const Rectangle& hall : leafs[i]->halls()) {
                    if (hall.right == 1 && hall.bottom == 1) continue;  // entry piece
                    const bool up = hall.direction == Direction::Up;
                    const int ei = up ? hall.left : hall.left + hall.right,
                              ej = up ? hall.top + hall.bottom : hall.top;
                    const Leaf* target = nullptr;
                    for (const auto& other : leafs)
                        if (other->Contains(up ? ei : ei + 1, up ? ej + 1 : ej)) target = other.get();
                    ASSERT_NE(target, nullptr) << at << ": corridor leads nowhere";
                    EXPECT_TRUE(target->IsStartHall(up ? ei : ei + 1, up ? ej + 1 : ej)) << at;
                }
            }
        }
}

TEST(ShelterLayout, HopelessSettingsFailWithAClearErrorInsteadOfLooping) {
    struct Case {
        const char* name;
        Point size;
        int rooms;
        const char* message;
    };
    const Case cases[] = {
        {"a lone seed is always cleared", {1, 1}, 1, "after 10000 attempts"},
        {"more rooms than cells", {2, 2}, 5, "do not fit"},
        {"no rooms", {3, 3}, 0, "do not fit"},
    };
    for (const Case& c : cases) {
        Random random(5);
        Dungeon d(c.size, c.rooms, 15, random);
        const Result<void> result = d.Calculate(20, Count{5, 7});
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_NE(result.error().find(c.message), std::string::npos) << c.name << ": " << result.error();
    }
}

TEST(ShelterLayout, CountDrawsWholeNumbersWithTheUpperBoundExcluded) {
    struct Case {
        Count count;
        std::set<int> values;
    };
    const Case cases[] = {{{5, 7}, {5, 6}}, {{9, 9}, {9}}, {{5.9f, 7.2f}, {5, 6}}, {{0, 1}, {0}}};
    for (const Case& c : cases) {
        Random random(11);
        std::set<int> seen;
        for (int k = 0; k < 200; ++k) seen.insert(c.count.GetInt(random));
        EXPECT_EQ(seen, c.values) << c.count.min << ".." << c.count.max;
    }
}

TEST(ShelterLayout, PointsCompareByPositionAndTurnByDirection) {
    EXPECT_EQ(Point(2, 3, Direction::Up), Point(2, 3, Direction::Left));
    EXPECT_NE(Point(2, 3), Point(3, 2));
    EXPECT_EQ(Point(2.9f, -1.7f), Point(2, -1));
    const std::pair<Direction, float> yaws[] = {
        {Direction::Up, 180}, {Direction::Down, 0}, {Direction::Left, 270}, {Direction::Right, 90}};
    for (auto [direction, yaw] : yaws) EXPECT_EQ(Point(0, 0, direction).Yaw(), yaw);
    log::Capture capture;
    EXPECT_EQ(Point(4, 5).Yaw(), 0);
    EXPECT_TRUE(capture.Contains("(4, 5)"));
}

}  // namespace
}  // namespace hd::shelter
