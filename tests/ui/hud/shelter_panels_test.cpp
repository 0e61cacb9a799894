// The shelter floor's prompt and maps, without drawing.
#include "core/core.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/ui_system.h"
#include "shelter/shelter.h"
#include "ui/hud/game_ui.h"
#include "ui/hud/shelter_panels.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

// The menu reaches the game only through its two callbacks and the static pause flag, so recording
// the callbacks is enough to follow a whole visit to the prompt.
TEST(NextFloorMenu, CancellingResumesWithoutLoadingAndConfirmingLoads) {
    NextFloorMenu menu;
    bool hudShown = true;
    std::vector<std::string> loaded;
    menu.showHud = [&](bool show) { hudShown = show; };
    menu.loadLevel = [&](const std::string& level) { loaded.push_back(level); };

    menu.ShowMenu("Shelter2");
    EXPECT_TRUE(menu.shown);
    EXPECT_FALSE(hudShown);
    EXPECT_TRUE(GameUI::pause);
    menu.Exit();
    EXPECT_FALSE(menu.shown);
    EXPECT_TRUE(hudShown);
    EXPECT_FALSE(GameUI::pause);
    EXPECT_TRUE(loaded.empty());

    // The same menu is used again after Exit, which must leave it ready for another prompt. Since
    // loaded was empty so far, the single entry below can only come from Move.
    menu.ShowMenu("Shelter2");
    menu.Move();
    EXPECT_EQ(loaded, std::vector<std::string>{"Shelter2"});
    EXPECT_FALSE(menu.shown);
    EXPECT_TRUE(hudShown);
    EXPECT_FALSE(GameUI::pause);
}

// Builds rooms by hand, so the maps can be tested without generating a floor. A room keeps raw
// pointers to its leaf and its config. The leaves therefore live in the fixture behind unique_ptr:
// when the vector grows, the pointers move but the leaves stay where they are.
class ShelterMapTest : public ::testing::Test {
protected:
    Engine engine;
    shelter::RoomConfig withIcon, plain;
    std::vector<std::unique_ptr<shelter::Leaf>> leaves;

    // Position and size are in tiles, and the size is narrowed to uint8_t, so w and h must stay
    // within 0 to 255. The config is not copied here and has to outlive the room, as the two
    // fixture members do.
    shelter::ProceduralRoom& Room(shelter::Point at, int w, int h, const shelter::RoomConfig* config,
                                  std::vector<shelter::Rectangle> halls = {}) {
        shelter::RoomContainer c;
        c.width = uint8_t(w);
        c.height = uint8_t(h);
        c.position = at;
        c.halls = std::move(halls);
        leaves.push_back(std::make_unique<shelter::Leaf>(std::move(c)));
        auto& room = engine.CreateObject("Room").AddComponent<shelter::ProceduralRoom>();
        room.leaf = leaves.back().get();
        room.config = config;
        return room;
    }
    static int Count(const std::vector<MapShape>& shapes, MapShape::Kind kind) {
        return int(std::count_if(shapes.begin(), shapes.end(), [kind](const MapShape& s) { return s.kind == kind; }));
    }
};

TEST_F(ShelterMapTest, ARoomIsDrawnOnceWithItsCorridorsIconAndLoot) {
    withIcon.spriteOnMap = "MapIcons/Boss";
    MiniMapShelter map;
    // A tile is 6 units wide on the map and 5 in the world, so a world coordinate is divided by 5
    // and multiplied by 6 to reach the map.
    map.offsetTile = 6;
    map.floorTile = 5;
    shelter::Rectangle hall;
    hall.left = 10;
    hall.top = 3;
    // In this hall right and bottom act as width and height, not as far edges: 4 by 1 tiles at 6
    // units each give the size of 24 by 6 expected below.
    hall.right = 4;
    hall.bottom = 1;
    auto& boss = Room({2, 3}, 5, 3, &withIcon, {hall});
    GameObject& crate = engine.CreateObject("Crate");
    crate.transform().SetPosition({20, 0, 25});
    // The room refers to its loot by pointer, and the map takes the position from the crate's
    // transform.
    boss.lootObject.push_back(&crate);

    EXPECT_TRUE(map.AddRoom(boss));
    EXPECT_FALSE(map.AddRoom(boss)) << "a room entered again is drawn again";
    // One room, one icon, one hall and one loot shape, in that order. The refused second call must
    // not have added to them, and the checks below rely on the order.
    ASSERT_EQ(map.shapes.size(), 4u);
    const MapShape& r = map.shapes[0];
    EXPECT_EQ(r.kind, MapShape::Kind::Room);
    EXPECT_EQ(r.size, Vec2(30, 18));
    EXPECT_EQ(r.center, Vec2(4 * 6, 4 * 6));  // tiles 2..6 and 3..5
    EXPECT_EQ(map.shapes[1].kind, MapShape::Kind::Icon);
    EXPECT_EQ(map.shapes[1].sprite, "MapIcons/Boss");
    EXPECT_EQ(map.shapes[2].kind, MapShape::Kind::Hall);
    // The hall covers tiles 10 to 13, whose middle is 11.5. It is one tile high, so its vertical
    // centre is simply row 3.
    EXPECT_EQ(map.shapes[2].center, Vec2(11.5f * 6, 3 * 6));
    EXPECT_EQ(map.shapes[2].size, Vec2(24, 6));
    EXPECT_EQ(map.shapes[3].kind, MapShape::Kind::Loot);
    // World x 20 becomes 20 / 5 * 6 = 24 and world z 25 becomes 30; the height y plays no part.
    EXPECT_EQ(map.shapes[3].center, Vec2(24, 30)) << "loot sits where it stands, at the map's scale";
    EXPECT_EQ(map.MapPoint({20, 0, 25}), map.shapes[3].center);

    // A room without an icon is only its rectangle; one never entered is not on the map.
    auto& store = Room({12, 3}, 3, 3, &plain);
    // This room exists in the engine but is never passed to AddRoom, so the count of two rooms
    // below shows that the map does not look for rooms by itself.
    Room({20, 20}, 3, 3, &plain);
    map.AddRoom(store);
    EXPECT_EQ(Count(map.shapes, MapShape::Kind::Icon), 1);
    EXPECT_EQ(Count(map.shapes, MapShape::Kind::Room), 2);
}

// A plain room without halls or loot adds a single shape, so the result of 1 is exactly what was
// added since the previous call, and 0 means there was nothing new to take over.
TEST_F(ShelterMapTest, TheFullMapCatchesUpWithTheMinimapEachTimeItIsShown) {
    MiniMapShelter mini;
    MapMenuShelter full;
    auto& a = Room({0, 0}, 3, 3, &plain);
    auto& b = Room({6, 0}, 3, 3, &plain);
    mini.AddRoom(a);
    EXPECT_EQ(full.ShowMap(mini), 1);
    EXPECT_EQ(full.ShowMap(mini), 0);
    mini.AddRoom(b);
    EXPECT_EQ(full.ShowMap(mini), 1);
    EXPECT_EQ(full.shapes.size(), mini.shapes.size());
    for (size_t i = 0; i < full.shapes.size(); ++i) {
        EXPECT_EQ(full.shapes[i].center, mini.shapes[i].center);
        EXPECT_EQ(full.shapes[i].size, mini.shapes[i].size);
    }
}

TEST_F(ShelterMapTest, TheMapViewCutsWhatLiesOutsideItAndKeepsThePlayerInTheMiddle) {
    std::vector<MapShape> shapes = {
        {MapShape::Kind::Room, Vec2(0), Vec2(20), {}},       // around the player
        {MapShape::Kind::Room, Vec2(60, 0), Vec2(40), {}},   // half outside on the right
        {MapShape::Kind::Room, Vec2(500, 0), Vec2(20), {}},  // far away
    };
    ShelterMapView view("map");
    view.shapes = &shapes;
    view.centre = Vec2(0);
    view.self = Vec2(0);
    // The others are optional because a player may have no known position; such an entry is
    // skipped rather than drawn at the origin.
    view.others = {Vec2(10, 0), std::nullopt, Vec2(900, 0)};
    ui::Context ctx;
    // Place sets the area of 160 by 160 and Layout resolves it into the rectangle that Draw works
    // in, so both have to come before Draw.
    view.Place(Vec2(0), Vec2(160, 160), Vec2(0));
    view.Layout(ui::Rect{Vec2(0), Vec2(1000)}, ctx);
    ui::DrawList out;
    view.Draw(out, ctx);
    std::vector<ui::Rect> rooms, markers;
    for (const ui::DrawCmd& c : out.cmds()) {
        // A rectangle as large as the view itself is not a room. No room in this test is 160 wide,
        // so the size is enough to tell them apart.
        if (c.type == ui::DrawCmd::Type::Rect && c.rect.size() != Vec2(160)) rooms.push_back(c.rect);
        if (c.type == ui::DrawCmd::Type::Circle) markers.push_back(c.rect);
    }
    ASSERT_EQ(rooms.size(), 2u);
    // The map point in centre lands in the middle of the view, and 160 / 2 is 80.
    EXPECT_EQ(rooms[0].center(), Vec2(80));
    // One map unit is one pixel here: the room's left edge at 60 - 20 = 40 lands at 80 + 40 = 120,
    // and its edge at -20 lands at 80 - 20 = 60.
    EXPECT_EQ(rooms[1].min, Vec2(120, 60));
    EXPECT_EQ(rooms[1].max, Vec2(160, 100)) << "cut at the view's edge";
    EXPECT_EQ(markers.size(), 2u) << "the other player far away and the one without a position are not drawn";
}

TEST(HelpMarkers, SitOnTheirScreenPointWhileOnTheScreenAndHideWithThePlayTimeHud) {
    Engine engine;
    engine.AddSystem<Input>();
    // Headless, so no window is needed, but the size still counts: the marker points below are
    // judged against 1280 by 720.
    ASSERT_TRUE(Renderer::Create(engine, {.width = 1280, .height = 720, .headless = true}));
    auto& hud = engine.CreateObject("GameUI").AddComponent<GameUI>();
    ui::Widget& root = ui::UiSystem::Of(engine).ui().root();
    const int id = hud.AddHelpMarker();
    ASSERT_NE(id, 0);
    const std::string path = "GameUI/HUD/HelpMarkers/HelpMarker" + std::to_string(id);
    // Runs a frame first, because a change to a marker reaches its widget during the frame. The
    // widget is looked up anew each time, since it may not exist yet or may be gone.
    auto shown = [&] {
        engine.Frame();
        ui::Widget* marker = root.Find(path);
        return marker && marker->Shown();
    };
    EXPECT_FALSE(shown()) << "not placed yet";
    struct Case {
        Vec2 point;
        bool shown;
    };
    // Covers a point beyond the left, right and top edges, and one just inside at 719 of 720.
    for (const Case& c : {Case{{100, 50}, true}, Case{{-30, 50}, false}, Case{{1300, 50}, false}, Case{{640, 719}, true},
                          Case{{640, 800}, false}}) {
        hud.PlaceHelpMarker(id, c.point);
        EXPECT_EQ(shown(), c.shown) << c.point.x << "," << c.point.y;
        if (c.shown) {
            // Marker points count up from the bottom and widget rectangles count down from the
            // top: y 50 gives 670, and y 719 gives 1.
            EXPECT_EQ(root.Find(path)->rect().center(), Vec2(c.point.x, 720 - c.point.y)) << "counted from the bottom";
        }
    }
    // The last case left the marker off the screen. It is put back first, or its being hidden
    // under the inventory would prove nothing.
    hud.PlaceHelpMarker(id, {100, 50});
    hud.ShowInventory();
    EXPECT_FALSE(shown()) << "a screen hides the play-time HUD and its markers";
    hud.CloseInventory();
    EXPECT_TRUE(shown());
    hud.RemoveHelpMarker(id);
    // Removing the same id twice must do no harm.
    hud.RemoveHelpMarker(id);
    engine.Frame();
    EXPECT_EQ(root.Find(path), nullptr);
    // Core's state is static and would outlast the local engine.
    Core::Clear();
}

}  // namespace
}  // namespace hd
