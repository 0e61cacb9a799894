/*
 * Checks how rooms are chosen and filled. The first tests draw room configurations from hand-made
 * weights, and the next two call the tile helpers of ProceduralRoom on small blocks. The rest
 * generate shipped floors from fixed seeds and inspect the rooms: free paths, loot, buffered
 * enemies and trader stalls. For the path test, Footprint turns recorded objects back into covered
 * tiles and Reachable searches the tiles that are left.
 */
#include "platform/core/log.h"
#include "shelter_test_support.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace hd::shelter {
namespace {

// Fixture that draws configurations from a generator without running a floor. Engine and settings
// are members because the generator keeps using both from one draw to the next.
class RoomConfigChoice : public ::testing::Test {
protected:
    // Returns the index into `entries` of the drawn configuration. The entries are read only when
    // the generator is built, on the first call; later calls continue with the same weights, which
    // is what lets a one-time entry be used up. To use other entries, set `generator` to null
    // first.
    int Draw(const std::vector<EnviermentRoom>& entries) {
        if (!generator) {
            generator = &engine.CreateObject("Generator").AddComponent<ProceduralGenerate>();
            generator->content = test::Content();
            // A copy of the shipped floor, so replacing its entries leaves the shared content as
            // it was.
            settings = *generator->content->Floor("Shelter1");
            settings.roomConfigs = entries;
            generator->settings = &settings;
            // The weights come from the settings, so they are reset only after the settings are in
            // place.
            generator->ResetRoomWeights();
        }
        return generator->GetRandomIndexConfig();
    }
    // An unknown name makes `at` throw, so a misspelt configuration ends the test instead of
    // passing a null on.
    const RoomConfig* Config(const char* name) { return &test::Content()->rooms.at(name); }

    Engine engine;
    FloorSettings settings;
    // Null tells the next Draw to build a new generator. The object belongs to the engine, so
    // clearing this pointer does not destroy it.
    ProceduralGenerate* generator = nullptr;
};

// Armory is entry 0, so a draw of 0 counts as 1. With equal weights, 60 draws are all but certain
// to include it, and the exact count of 1 shows both that it can be drawn and that it is not drawn
// again.
TEST_F(RoomConfigChoice, AOneTimeEntryIsDrawnAtMostOnce) {
    const std::vector<EnviermentRoom> entries = {{Config("Armory"), 100, true},
                                                 {Config("Storage"), 100, false}};
    int armories = 0;
    for (int k = 0; k < 60; ++k) armories += Draw(entries) == 0;
    EXPECT_EQ(armories, 1) << "drawn once, then never again";
}

// The zero weight stands between two others, where a pick by running total could land on it if the
// boundary were handled wrongly. Comparing the whole set also shows that both neighbours do get
// drawn.
TEST_F(RoomConfigChoice, AZeroWeightIsNeverDrawn) {
    const std::vector<EnviermentRoom> entries = {
        {Config("Storage"), 100, false}, {Config("Office"), 0, false}, {Config("Lounge"), 100, false}};
    std::set<int> seen;
    for (int k = 0; k < 200; ++k) seen.insert(Draw(entries));
    EXPECT_EQ(seen, (std::set<int>{0, 2}));
}

// The fallback is the first entry that may repeat, even at weight zero. If there is none, the
// index equals the number of entries, which stands for an empty room: with two one-time entries,
// two draws use them up and the third gives 2.
TEST_F(RoomConfigChoice, NothingLeftToDrawFallsBackAndSaysSo) {
    struct Case {
        const char* name;
        std::vector<EnviermentRoom> entries;
        int draws;
        int expected;  // index given by the last draw
    };
    const Case cases[] = {
        {"all weights zero: first entry that is not one-time",
         {{Config("Armory"), 0, true}, {Config("Storage"), 0, false}},
         1,
         1},
        {"one-time entries used up: an empty room",
         {{Config("Armory"), 100, true}, {Config("Office"), 50, true}},
         3,
         2},
        {"no entries at all: an empty room", {}, 1, 0},
    };
    for (const Case& c : cases) {
        // Forces Draw to take this case's entries instead of going on with the last case's
        // generator.
        generator = nullptr;
        log::Capture capture;
        int last = -1;
        for (int k = 0; k < c.draws; ++k) last = Draw(c.entries);
        EXPECT_EQ(last, c.expected) << c.name;
        EXPECT_TRUE(capture.Contains("no room configuration left to draw")) << c.name;
        // Drawn indices start at 0, while ConfigByIndex counts from kFirstOrdinaryConfig, hence
        // the sum. It must give null exactly when the draw meant an empty room.
        EXPECT_EQ(generator->ConfigByIndex(kFirstOrdinaryConfig + last) == nullptr,
                  size_t(last) == c.entries.size())
            << c.name;
    }
}

TEST(ShelterRoomTiles, FootprintsAreTestedAgainstTheFreeTiles) {
    // The free tiles are the nine from (1, 1) to (3, 3); CheckGrid takes the start tile as an
    // index into this list, not as a point.
    std::vector<Point> block;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) block.emplace_back(i, j);
    const auto indexOf = [&](Point p) {
        return int(std::find(block.begin(), block.end(), p) - block.begin());
    };
    struct Case {
        Point at;
        int width, height, yaw;
        bool fits;
        std::vector<Point> reserved;
    };
    // The start tile stays put and the footprint turns around it: a 1 by 2 object at (2, 2) also
    // takes (2, 3) at yaw 0, (3, 2) at 90, (2, 1) at 180 and (1, 2) at 270. From (3, 3) at yaw 0
    // it would need (3, 4), which is not free. At 45 degrees a fit is expected with no tiles
    // reserved.
    const Case cases[] = {
        {{2, 2}, 1, 2, 0, true, {{2, 2}, {2, 3}}},
        {{2, 2}, 1, 2, 90, true, {{2, 2}, {3, 2}}},
        {{2, 2}, 1, 2, 180, true, {{2, 2}, {2, 1}}},
        {{2, 2}, 1, 2, 270, true, {{2, 2}, {1, 2}}},
        {{2, 2}, 2, 2, 0, true, {{2, 2}, {2, 3}, {3, 2}, {3, 3}}},
        {{3, 3}, 1, 2, 0, false, {}},
        {{1, 1}, 1, 2, 270, false, {}},
        {{3, 3}, 3, 3, 45, true, {}},
    };
    for (const Case& c : cases) {
        // The stray tile shows that old content is discarded, both when the object fits and when
        // it does not.
        std::vector<Point> reserved{{9, 9}};
        EXPECT_EQ(ProceduralRoom::CheckGrid(indexOf(c.at), c.width, c.height, c.yaw, block, reserved), c.fits)
            << c.at.x << "," << c.at.y << " yaw " << c.yaw;
        EXPECT_EQ(reserved, (c.reserved)) << c.at.x << "," << c.at.y << " yaw " << c.yaw;
    }
}

TEST(ShelterRoomTiles, EdgeTilesFaceIntoTheRoomAndSkipTheMouths) {
    // A room of 5 by 5 has 16 edge tiles; one is the mouth, which leaves 15, and the 3 by 3 inside
    // gives the 9 centre tiles. Each corner counts for a single side: (0, 0) and (0, 4) go with
    // column 0, (4, 0) with row 0 and (4, 4) with column 4.
    Leaf room(5, 5, {0, 0});
    room.halls().push_back({2, 5, 1, 9, Direction::Up});  // mouth at (2, 4)
    std::map<std::pair<int, int>, Direction> edge;
    for (const Point& p : ProceduralRoom::GetPointsEdge(room)) edge[{p.x, p.y}] = p.direction;
    EXPECT_EQ(edge.count({2, 4}), 0u) << "the mouth stays free";
    EXPECT_EQ(edge.size(), 15u);
    const std::pair<Point, Direction> cases[] = {
        {{0, 0}, Direction::Up},    {{0, 4}, Direction::Up},    {{0, 2}, Direction::Up},
        {{1, 0}, Direction::Right}, {{4, 0}, Direction::Right}, {{4, 2}, Direction::Down},
        {{4, 4}, Direction::Down},  {{1, 4}, Direction::Left},  {{3, 4}, Direction::Left},
    };
    for (const auto& [tile, direction] : cases)
        EXPECT_EQ(edge[std::make_pair(tile.x, tile.y)], direction) << tile.x << "," << tile.y;
    EXPECT_EQ(ProceduralRoom::GetPointsCenter(room).size(), 9u);
}

/// Tiles an object recorded at `record` covers, by its catalogue footprint.
std::vector<Point> Footprint(const ProceduralObject& record, const ObjectRoom& entry) {
    // Records hold positions in world units with 5 to a tile, so x = 85 is tile 17.
    const Point p(record.position.x / 5, record.position.z / 5);
    // In C++ the remainder of a negative number is negative, so 360 is added before the second
    // remainder: -90 becomes 270.
    const int yaw = ((record.rotation.y % 360) + 360) % 360;
    std::vector<Point> out;
    // A quarter turn swaps width and height. At 270 the columns run toward lower x and at 180 the
    // rows run toward lower y, matching the tiles CheckGrid reserves: a 1 by 2 object at (17, 32)
    // with yaw 270 covers (17, 32) and (16, 32).
    const bool turned = yaw == 90 || yaw == 270;
    const int columns = turned ? entry.height : entry.width, rows = turned ? entry.width : entry.height;
    for (int dx = 0; dx < columns; ++dx)
        for (int dy = 0; dy < rows; ++dy)
            out.emplace_back(p.x + (yaw == 270 ? -dx : dx), p.y + (yaw == 180 ? -dy : dy));
    return out;
}

// Breadth-first search over the four neighbours of a tile, kept inside the leaf. A tile enters
// `seen` when it is queued, so it is queued once and the search ends. The start is not tested
// against `blocked`, but any other target must be free to be found.
bool Reachable(const Leaf& leaf, const std::set<std::pair<int, int>>& blocked, Point from, Point to) {
    std::set<std::pair<int, int>> seen{{from.x, from.y}};
    std::deque<Point> queue{from};
    while (!queue.empty()) {
        const Point p = queue.front();
        queue.pop_front();
        if (p == to) return true;
        for (const Point n :
             {Point(p.x + 1, p.y), Point(p.x - 1, p.y), Point(p.x, p.y + 1), Point(p.x, p.y - 1)})
            if (leaf.Contains(n.x, n.y) && !blocked.count({n.x, n.y}) && seen.insert({n.x, n.y}).second)
                queue.push_back(n);
    }
    return false;
}

// Whatever a room holds, its corridor mouths stay joined, the start room's centre stays free
// for the player, and the exit's way down can be walked up to.
TEST(ShelterRoomContents, RoomsStayWalkableOnEveryShippedFloor) {
    auto content = test::Content();
    for (const auto& [name, floor] : content->floors)
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            // Every floor and seed gets its own host and engine, so rooms of an earlier run cannot
            // mix in.
            test::RecordingHost host;
            Engine engine;
            ProceduralGenerate& generator = test::RunFloor(engine, name, seed, &host);
            ASSERT_TRUE(generator.ready()) << name;
            for (ProceduralRoom* room : generator.rooms) {
                const std::string at =
                    name + " seed " + std::to_string(seed) + " " + room->gameObject().name();
                const RoomConfig* config = room->config;
                std::set<std::string> garbage;
                // Garbage does not block the way, so its names are collected to skip those records
                // below. A room without a configuration has none.
                if (config) garbage.insert(config->nameGarbagePrefs.begin(), config->nameGarbagePrefs.end());
                std::set<std::pair<int, int>> blocked;
                std::optional<Point> wayDown;
                for (const ProceduralObject& record : room->leaf->roomContainer.roomObjects) {
                    const ObjectRoom& entry = *content->catalogue.GetObjectRoom(record.index);
                    if (garbage.count(entry.name)) continue;
                    if (config && config->endRoom && entry.name == config->nameCenterPref)
                        wayDown = Point(record.position.x / 5, record.position.z / 5);
                    // Tiles are rebuilt from the saved records and the catalogue rather than taken
                    // from the generator's own bookkeeping, so an error there would show up here.
                    for (const Point& t : Footprint(record, entry)) {
                        EXPECT_TRUE(room->leaf->Contains(t.x, t.y))
                            << at << ": " << entry.name << " pokes out";
                        blocked.insert({t.x, t.y});
                    }
                }
                const auto mouths = room->Mouths();
                // It is enough to reach each mouth from the first one: paths work both ways, so
                // all mouths are then joined to each other.
                for (const Point& m : mouths) {
                    EXPECT_FALSE(blocked.count({m.x, m.y})) << at;
                    EXPECT_TRUE(Reachable(*room->leaf, blocked, mouths.front(), m))
                        << at << ": mouth cut off";
                }
                const Point centre = room->leaf->CenterTile();
                if (config && config->startRoom) {
                    EXPECT_FALSE(blocked.count({centre.x, centre.y})) << at << ": start centre taken";
                    EXPECT_TRUE(Reachable(*room->leaf, blocked, mouths.front(), centre)) << at;
                }
                if (config && config->endRoom && !floor.bossFloor) {
                    ASSERT_TRUE(wayDown.has_value()) << at << ": no way down";
                    EXPECT_EQ(*wayDown, centre) << at;
                    // The way down covers the centre itself, and a blocked target is never
                    // reached. Freeing that one tile lets the search end on it, while the rest of
                    // its footprint stays in the way.
                    blocked.erase({centre.x, centre.y});
                    EXPECT_TRUE(Reachable(*room->leaf, blocked, mouths.front(), centre)) << at;
                }
            }
        }
}

TEST(ShelterRoomContents, ContainersAreLootOnTheirOwnLayerAndEnemiesWaitForTheirRoom) {
    test::RecordingHost host;
    Engine engine;
    ProceduralGenerate& generator = test::RunFloor(engine, "Shelter3", 4, &host);
    ASSERT_TRUE(generator.ready());
    int containers = 0;
    bool bossBuffered = false;
    for (ProceduralRoom* room : generator.rooms) {
        for (const Ref<GameObject>& loot : room->lootObject) {
            ASSERT_TRUE(loot);
            EXPECT_EQ(loot->layer(), kContainerLayer);
            auto* container = loot->GetComponent<ShelterContainer>();
            ASSERT_NE(container, nullptr);
            EXPECT_FALSE(container->lootTable.empty());
            ++containers;
        }
        // The two buffers are parallel, entry k of one belonging to entry k of the other, so their
        // sizes must agree before they are indexed together.
        ASSERT_EQ(room->enemiesBuffer.size(), room->enemiesPosBuffer.size());
        for (size_t k = 0; k < room->enemiesBuffer.size(); ++k) {
            // Tile centres lie at multiples of 5, so adding 0.5 and taking the floor gives the
            // nearest tile: 83 becomes 16.6 and then tile 17. A plain cast would cut it to 16.
            const Vec3 p = room->enemiesPosBuffer[k] / 5.0f;
            EXPECT_TRUE(room->leaf->Contains(int(std::floor(p.x + 0.5f)), int(std::floor(p.z + 0.5f))));
            bossBuffered |= room->enemiesBuffer[k] == generator.settings->boss;
        }
        if (room->config && room->config->withEnemy) {
            EXPECT_FALSE(room->enemiesBuffer.empty());
        }
        EXPECT_FALSE(room->enemiesGenerated) << "no room has woken yet";
    }
    EXPECT_GT(containers, 0);
    EXPECT_TRUE(bossBuffered) << "the boss waits in the exit room of a boss floor";
}

// The second floor may have one trader room: the stall on its centre, TVs among its wall objects.
TEST(ShelterRoomContents, TheTraderRoomHoldsTheStallOnItsCentreAndTVsOnItsWalls) {
    // Totals over all seeds. A single floor may have no trader room, so only the sum must be above
    // zero, which also proves that the checks in the loop had something to test.
    int traderRooms = 0, tvs = 0;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        test::RecordingHost host;
        Engine engine;
        ProceduralGenerate& generator = test::RunFloor(engine, "Shelter2", seed, &host);
        ASSERT_TRUE(generator.ready());
        std::vector<ProceduralRoom*> shops;
        for (ProceduralRoom* room : generator.rooms)
            if (room->config && room->config->shopRoom) shops.push_back(room);
        ASSERT_LE(shops.size(), 1u) << "seed " << seed << ": a trader room at most once a floor";
        int traders = 0;
        std::vector<ShelterOffer*> offers;
        // Passing true includes inactive objects, which matters because sleeping rooms keep their
        // contents switched off.
        for (ProceduralRoom* room : generator.rooms)
            for (ShelterOffer* offer : room->gameObject().GetComponentsInChildren<ShelterOffer>(true)) offers.push_back(offer);
        for (ShelterOffer* offer : offers) {
            EXPECT_NE(offer->gameObject().layer(), kMergeLayer) << "merged away, it could not be used";
            if (offer->kind == ShelterOffer::Kind::Workbench) continue;  // a workshop's bench
            EXPECT_EQ(offer->lootTable, "Trader");
            if (offer->kind == ShelterOffer::Kind::TV) {
                ++tvs;
                continue;
            }
            // What is neither workbench nor TV is counted as the stall. It needs a trader room to
            // stand in, so the size is asserted before the first shop is used.
            ++traders;
            ASSERT_EQ(shops.size(), 1u);
            const Point centre = shops[0]->leaf->CenterTile();
            const Vec3 at = offer->transform().position() / 5.0f;
            EXPECT_EQ(int(std::floor(at.x + 0.5f)), centre.x) << "seed " << seed;
            EXPECT_EQ(int(std::floor(at.z + 0.5f)), centre.y) << "seed " << seed;
        }
        // Ties stalls to rooms in both directions: one stall where there is a trader room, none
        // where there is not.
        EXPECT_EQ(traders, int(shops.size())) << "seed " << seed;
        traderRooms += int(shops.size());
    }
    EXPECT_GT(traderRooms, 0);
    EXPECT_GT(tvs, 0);
}

TEST(ShelterRoomContents, BufferedEnemiesAppearOnceWhenTheRoomFirstWakes) {
    test::EnemyHost host;
    Engine engine;
    ProceduralGenerate& generator = test::RunFloor(engine, "Shelter2", 8, &host);
    ASSERT_TRUE(generator.ready());
    ProceduralRoom* sleeping = nullptr;
    // Skips the first room and takes the next one that has enemies waiting.
    for (size_t k = 1; k < generator.rooms.size() && !sleeping; ++k)
        if (!generator.rooms[k]->enemiesBuffer.empty()) sleeping = generator.rooms[k];
    ASSERT_NE(sleeping, nullptr);
    EXPECT_FALSE(sleeping->Content->activeSelf()) << "only the start room is awake after loading";
    EXPECT_TRUE(host.created.empty());
    sleeping->SetActive(true);
    // The enemies must exist as soon as SetActive returns, with no frame in between, and in the
    // buffer's order. The buffer is not emptied by waking, so it can still serve as the expected
    // list.
    EXPECT_EQ(host.created, sleeping->enemiesBuffer);
    EXPECT_EQ(sleeping->enemyOnRoom.size(), sleeping->enemiesBuffer.size());
    for (const Ref<GameObject>& e : sleeping->enemyOnRoom)
        EXPECT_EQ(e->GetComponent<test::FakeEnemy>()->room, sleeping) << "the enemy knows its room";
    // Sleeping and waking again must leave the count alone; enemies created per wake would double
    // it.
    sleeping->SetActive(false);
    sleeping->SetActive(true);
    EXPECT_EQ(host.created.size(), sleeping->enemiesBuffer.size()) << "later wakes create nothing";
}

}  // namespace
}  // namespace hd::shelter
