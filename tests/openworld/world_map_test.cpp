// The map pictures: terrain colours by kind, fog from the record, the cleared square clipped at
// both edges, and a fog record of the wrong length never indexed; the markers' two layers.
#include "openworld/monument_object.h"
#include "openworld/world_map.h"
#include "platform/ui/widgets.h"
#include "platform/ui/widget.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

// The grid is 40 by 40 and split down the middle: x 0 to 19 is kind 0 in red, x 20 to 39 is kind 1
// in blue. A pixel at x 5 and one at x 25 therefore tell whether a cell's type picks its colour.
struct Fixture {
    MapGrid grid{40};
    std::vector<ChunkKind> kinds{2};
    std::vector<Chunk> chunks{2};
    WorldMapPictures pictures;

    Fixture() {
        kinds[0].colorOnMap = {1, 0, 0, 1};
        kinds[1].colorOnMap = {0, 0, 1, 1};
        for (int x = 0; x < 40; ++x)
            for (int z = 0; z < 40; ++z) {
                MapCell& cell = grid.At(x, z);
                cell.cellType = x < 20 ? 0 : 1;
                // The cell keeps a pointer into the chunks vector, so that vector must keep its
                // size once the grid is filled.
                cell.chunk = &chunks[size_t(cell.cellType)];
            }
        // A cleared square is 10 by 10, or 100 entries when nothing cuts it, and reaches 5 squares
        // below the position it is made for.
        pictures.sizeFog = 10;
    }
    // In the record 1 means cleared and 0 means fogged; only an exact 1 is counted.
    int Cleared(const std::vector<int>& fog) const {
        int n = 0;
        for (int v : fog) n += v == 1;
        return n;
    }
};

TEST(WorldMapPictures, TerrainTakesTheKindsColoursAndFogTheRecord) {
    Fixture f;
    std::vector<int> fog;  // a new record: all fogged
    // The empty record does not fit the grid, so DrawSprite has to size it to 40 * 40 = 1600
    // entries and fill them as fogged.
    f.pictures.DrawSprite(f.grid, f.kinds, fog);
    ASSERT_EQ(fog.size(), 1600u);
    EXPECT_EQ(f.Cleared(fog), 0);
    EXPECT_EQ(f.pictures.terrain->GetPixel(5, 7), (Color{1, 0, 0, 1}));
    EXPECT_EQ(f.pictures.terrain->GetPixel(25, 7), (Color{0, 0, 1, 1}));
    // The fog colour is compared with a tolerance because it may be any fraction, while the 0 and
    // 1 of the terrain colours and of the alpha are compared exactly.
    EXPECT_NEAR(f.pictures.fog->GetPixel(5, 7).r, f.pictures.colorFog.r, 0.01f);
    EXPECT_EQ(f.pictures.fog->GetPixel(5, 7).a, 1);
    // The record is laid out by x first: square (3, 4) is entry 3 * 40 + 4 = 124. With x and z
    // swapped in the drawing, pixel (4, 3) would clear instead and the check below would fail.
    fog[size_t(3 * 40 + 4)] = 1;
    f.pictures.DrawSprite(f.grid, f.kinds, fog);
    EXPECT_EQ(f.pictures.fog->GetPixel(3, 4).a, 0);
}

TEST(WorldMapPictures, TheClearedSquareIsClippedAtBothEdges) {
    // x0 and z0 name the lowest cleared square; -1 means that nothing is cleared and there is no
    // square to look at.
    struct Case { Vec3 at; int cleared; int x0, z0; };
    // For x = 20 the square starts at 20 - 5 = 15. For x = 1 the start of -4 is moved up to 0 and
    // ten columns still follow. For x = 39.5 it starts at 34 and only columns 34 to 39 exist, so 6
    // * 10 = 60 are cleared. Past the upper edge, or with NaN, no column is left.
    const Case cases[] = {
        {{20, 0, 20}, 100, 15, 15},
        {{1, 0, 1}, 100, 0, 0},      // the lower edge still clears sizeFog squares
        {{39.5f, 0, 20}, 60, 34, 15},  // the upper edge is cut
        {{-30, 0, 20}, 100, 0, 15},
        {{90, 0, 20}, 0, -1, -1},
        {{NAN, 0, 20}, 0, -1, -1},
    };
    for (const Case& c : cases) {
        // A new fixture and record for each case keep the count free of squares cleared by the
        // case before.
        Fixture f;
        std::vector<int> fog;
        f.pictures.DrawSprite(f.grid, f.kinds, fog);
        f.pictures.UpdateFog(c.at, fog);
        EXPECT_EQ(f.Cleared(fog), c.cleared) << c.at.x;
        // UpdateFog has to change the record and the picture together, so the same corner is
        // looked up in both.
        if (c.x0 >= 0) {
            EXPECT_EQ(fog[size_t(c.x0 * 40 + c.z0)], 1) << c.at.x;
            EXPECT_EQ(f.pictures.fog->GetPixel(c.x0, c.z0).a, 0) << c.at.x;
        }
    }
}

TEST(WorldMapPictures, AFogRecordOfTheWrongLengthStartsFoggedAndIsNeverOverrun) {
    Fixture f;
    // The 17 entries are all 1, so a record that was merely lengthened would still count 17
    // cleared squares; zero shows that the old values were dropped.
    std::vector<int> fog(17, 1);
    f.pictures.DrawSprite(f.grid, f.kinds, fog);
    EXPECT_EQ(fog.size(), 1600u);
    EXPECT_EQ(f.Cleared(fog), 0);
    // UpdateFog, unlike DrawSprite, does not resize the record. The square around (20, 20) starts
    // at entry 15 * 40 + 15 = 615, far past these five.
    std::vector<int> shorter(5, 0);
    f.pictures.UpdateFog({20, 0, 20}, shorter);  // not this world's record: left alone
    EXPECT_EQ(shorter, std::vector<int>(5, 0));
}

TEST(WorldMapPictures, MarkersShowWhereTheTurnedMapShowsTheirPoint) {
    // Map points are (x, 1 - z) / size; the camera's yaw turns the map so ahead is up.
    const ui::Rect whole{Vec2(0), Vec2(1)};
    struct Case { const char* name; Vec2 uv; ui::Rect shown; float turn; Vec2 at; };
    // Looking along +x, the point (1, 0.5) lies (0.5, 0) from the middle and turns to (0, -0.5),
    // which is the top edge at (0.5, 0). A shown part is stretched to the whole view: (0.55 - 0.4)
    // / 0.2 = 0.75, and a quarter turn then carries that offset of 0.25 to straight above the
    // middle.
    const Case cases[] = {
        {"unturned", {0.25f, 0.75f}, whole, 0, {0.25f, 0.75f}},
        {"the middle stays", {0.5f, 0.5f}, whole, 73, {0.5f, 0.5f}},
        {"looking along +x: east is up", {1, 0.5f}, whole, 90, {0.5f, 0}},
        {"looking along -x: east is down", {1, 0.5f}, whole, -90, {0.5f, 1}},
        {"looking along -z: north is down", {0.5f, 0}, whole, 180, {0.5f, 1}},
        {"a minimap's part, unturned", {0.55f, 0.5f}, {{0.4f, 0.4f}, {0.6f, 0.6f}}, 0, {0.75f, 0.5f}},
        {"a minimap's part, turned", {0.55f, 0.5f}, {{0.4f, 0.4f}, {0.6f, 0.6f}}, 90, {0.5f, 0.25f}},
    };
    for (const Case& c : cases) {
        const Vec2 at = TurnedMapAnchor(c.uv, c.shown, c.turn);
        // Sine and cosine of a right angle are not exact in floats, hence the tolerance.
        EXPECT_NEAR(at.x, c.at.x, 1e-4f) << c.name;
        EXPECT_NEAR(at.y, c.at.y, 1e-4f) << c.name;
    }
}

// A point with a fixed place and fog type. AddPointOnMap does nothing because the test hands its
// points to InitMonument itself.
struct Point final : IPointOnMap {
    TypeOnFog type;
    Vec2 at;
    Point(TypeOnFog type, Vec2 at) : type(type), at(at) {}
    TypeOnFog typeOnFog() const override { return type; }
    Vec2 position() const override { return at; }
    std::string sprite() const override { return "Camp"; }
    std::string textName() const override { return "Camp"; }
    void AddPointOnMap() override {}
};

TEST(MapMarkers, PointsUnderAndOverTheFogGoToTheirOwnLayerAndKeepTheirMarker) {
    ui::Widget view("map");
    // The order of these calls is the order of the children, and so what covers what: terrain,
    // lower layer, fog, upper layer.
    view.Add<ui::Picture>("terrain");
    MapMarkers markers;
    markers.downFogMonuments = &MapMarkers::AddLayer(view, "downFogMonuments");
    view.Add<ui::Picture>("fog");
    markers.upFogMonuments = &MapMarkers::AddLayer(view, "upFogMonuments");
    // Markers are looked up by the address of their point, so these objects must outlive each use
    // of the map.
    Point under(TypeOnFog::downFog, {10, 10}), over(TypeOnFog::upFog, {10, 10}), hidden(TypeOnFog::none, {10, 10}),
        far(TypeOnFog::upFog, {39, 1});
    std::vector<IPointOnMap*> points{&under, &over, &hidden, &far};
    // On the map (10, 10) is (10 / 40, 1 - 10 / 40) = (0.25, 0.75), inside this part; (39, 1) is
    // (0.975, 0.975), past its right edge.
    const ui::Rect nearCorner{{0, 0.5f}, {0.5f, 1}};  // the part of a 40-square map around (10, 10)
    markers.InitMonument(points, 40, nearCorner, 0);
    ASSERT_EQ(markers.downFogMonuments->children().size(), 1u);
    // The far point still gets a marker in its layer; it is only made invisible, which is why two
    // are counted here.
    ASSERT_EQ(markers.upFogMonuments->children().size(), 2u);
    EXPECT_EQ(markers.miniMapMonuments.count(&hidden), 0u) << "a point not on the map has no marker";
    EXPECT_EQ(markers.miniMapMonuments.at(&under)->text->literal, "Camp");
    EXPECT_EQ(markers.miniMapMonuments.at(&under)->image->sprite, "Camp");
    EXPECT_TRUE(markers.miniMapMonuments.at(&over)->visible);
    EXPECT_FALSE(markers.miniMapMonuments.at(&far)->visible) << "beyond the part shown";
    // The layers sit under and over the fog picture.
    const auto& order = view.children();
    EXPECT_EQ(order[1].get(), markers.downFogMonuments);
    EXPECT_EQ(order[2]->name, "fog");
    EXPECT_EQ(order[3].get(), markers.upFogMonuments);
    // Markers are made once and kept; a point that is gone takes its marker along.
    MiniMapMonument* kept = markers.miniMapMonuments.at(&over);
    // Dropping the far point takes the upper layer from two markers to one. The changed turn shows
    // that a marker is moved rather than made anew.
    points = {&under, &over};
    markers.InitMonument(points, 40, nearCorner, 30);
    EXPECT_EQ(markers.miniMapMonuments.at(&over), kept);
    EXPECT_EQ(markers.upFogMonuments->children().size(), 1u);
    EXPECT_EQ(markers.miniMapMonuments.size(), 2u);
}

TEST(MapMarkers, OtherPlayersShowInsideThePartShownAndSpareMarkersHide) {
    ui::Widget view("map");
    MapMarkers markers;
    markers.players = &MapMarkers::AddLayer(view, "otherPlayers");
    const ui::Rect whole{Vec2(0), Vec2(1)};
    markers.UpdatePlayers({{10, 0, 30}, {20, 0, 20}}, 40, whole, 0, 9);
    ASSERT_EQ(markers.otherPlayers.size(), 2u);
    EXPECT_TRUE(markers.otherPlayers[0]->visible);
    // The player at (10, 30) lands at 10 / 40 = 0.25 across and 1 - 30 / 40 = 0.25 down.
    EXPECT_NEAR(markers.otherPlayers[0]->anchorMin.x, 0.25f, 1e-4f);
    EXPECT_NEAR(markers.otherPlayers[0]->anchorMin.y, 0.25f, 1e-4f);
    markers.UpdatePlayers({{20, 0, 20}}, 40, whole, 0, 9);
    // The list does not shrink with the number of players: the second marker stays in it, hidden.
    EXPECT_EQ(markers.otherPlayers.size(), 2u);
    EXPECT_FALSE(markers.otherPlayers[1]->visible) << "one player left the room";
}

}  // namespace
}  // namespace hd
