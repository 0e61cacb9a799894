/*
 * Turns revealed shelter rooms into flat shapes in map units and draws them inside a widget.
 * `RoomShapes` does the conversion for both maps: the minimap calls it when a room is revealed,
 * the full map when it is shown and finds rooms it lacks. The view only reads the finished shapes
 * through a pointer and scales them around its centre point, so zooming or scrolling never
 * rebuilds them.
 */
#include "ui/hud/shelter_map.h"

#include "platform/ui/draw_list.h"
#include "platform/ui/theme.h"
#include "shelter/shelter.h"

#include <algorithm>

namespace hd {
namespace {

constexpr Color kRoomColor{0.32f, 0.36f, 0.4f, 0.95f};
constexpr Color kHallColor{0.26f, 0.29f, 0.33f, 0.95f};
constexpr Color kLootColor{0.95f, 0.75f, 0.2f, 1};
constexpr Color kSelfColor{0.3f, 0.85f, 0.4f, 1};
constexpr Color kOtherColor{0.3f, 0.6f, 1.0f, 1};
// Loot and icon sizes are map units and grow with the zoom; the marker size follows only the UI
// scale, so players stay equally visible at any zoom.
constexpr float kLootSize = 1.2f;
constexpr float kIconSize = 6;
constexpr float kMarkerSize = 8;  // reference units

/// `r` cut to `clip`; nothing when they do not meet.
std::optional<ui::Rect> Cut(ui::Rect r, const ui::Rect& clip) {
    r.min = glm::max(r.min, clip.min);
    r.max = glm::min(r.max, clip.max);
    // Rectangles that merely touch along an edge leave no area and count as not meeting.
    if (r.max.x <= r.min.x || r.max.y <= r.min.y) return std::nullopt;
    return r;
}

}  // namespace

std::vector<MapShape> MiniMapShelter::RoomShapes(const shelter::ProceduralRoom& room, float offsetTile, float floorTile) {
    std::vector<MapShape> out;
    const shelter::Leaf* leaf = room.leaf;
    if (!leaf) return out;
    const shelter::Point at = leaf->position();
    const Vec2 size(float(leaf->width()), float(leaf->height()));
    // Tile i covers i − ½ … i + ½, so a room of w tiles from x is centred at x + (w − 1) / 2.
    const Vec2 centre = (Vec2(float(at.x), float(at.y)) + (size - 1.0f) * 0.5f) * offsetTile;
    // Four tiles from x = 10 at 6 units a tile give centre (10 + 1.5) * 6 = 69 and width 24, so
    // the room spans 57 to 81.
    out.push_back({MapShape::Kind::Room, centre, size * offsetTile, {}});
    if (room.config && !room.config->spriteOnMap.empty())
        out.push_back({MapShape::Kind::Icon, centre, Vec2(kIconSize), room.config->spriteOnMap});
    // A hall's `right` and `bottom` are used as its width and height in tiles, not as edge
    // positions.
    for (const shelter::Rectangle& hall : leaf->halls()) {
        const Vec3 c = hall.GetCenter();
        out.push_back({MapShape::Kind::Hall, Vec2(c.x, c.z) * offsetTile,
                       Vec2(float(hall.right), float(hall.bottom)) * offsetTile, {}});
    }
    for (const Ref<GameObject>& loot : room.lootObject) {
        if (!loot) continue;
        // World units become tiles, then map units, as in `MapPoint`: 50 / 5 * 6 = 60. The
        // position is read once, so a marker stays put if the loot later moves.
        const Vec3 p = loot->transform().position() / floorTile * offsetTile;
        out.push_back({MapShape::Kind::Loot, Vec2(p.x, p.z), Vec2(kLootSize), {}});
    }
    return out;
}

bool MiniMapShelter::AddRoom(const shelter::ProceduralRoom& room) {
    // Rooms are told apart by address and are not owned. `ShowMap` reads through these pointers
    // later, so call `Clear` before the rooms are destroyed.
    if (std::find(rooms.begin(), rooms.end(), &room) != rooms.end()) return false;
    rooms.push_back(&room);
    for (MapShape& s : RoomShapes(room, offsetTile, floorTile)) shapes.push_back(std::move(s));
    return true;
}

void MiniMapShelter::Clear() {
    rooms.clear();
    shapes.clear();
}

int MapMenuShelter::ShowMap(const MiniMapShelter& miniMap) {
    int added = 0;
    for (const shelter::ProceduralRoom* room : miniMap.rooms) {
        if (std::find(rooms.begin(), rooms.end(), room) != rooms.end()) continue;
        rooms.push_back(room);
        // The shapes are made afresh from the room instead of copied from the minimap, so loot
        // that is gone by now gets no marker here.
        for (MapShape& s : MiniMapShelter::RoomShapes(*room, miniMap.offsetTile, miniMap.floorTile))
            shapes.push_back(std::move(s));
        ++added;
    }
    return added;
}

void MapMenuShelter::Clear() {
    rooms.clear();
    shapes.clear();
}

Vec2 ShelterMapView::Screen(Vec2 mapPoint, const ui::Context& ctx) const {
    // With zoom 1 and scale 2, a point 9 map units right of `centre` lands 18 pixels right of the
    // middle of the widget.
    return rect().center() + (mapPoint - centre) * zoom * ctx.scale;
}

void ShelterMapView::Draw(ui::DrawList& out, const ui::Context& ctx) const {
    const ui::Rect& frame = rect();
    out.FillRect(frame, ui::theme::kPanel, ui::theme::kRounding * ctx.scale);
    const auto box = [&](Vec2 mapCentre, Vec2 mapSize) {
        const Vec2 c = Screen(mapCentre, ctx), half = mapSize * 0.5f * zoom * ctx.scale;
        return ui::Rect{c - half, c + half};
    };
    if (shapes) {
        // Rooms and corridors first, then what sits on them.
        for (const MapShape::Kind kind : {MapShape::Kind::Hall, MapShape::Kind::Room, MapShape::Kind::Loot, MapShape::Kind::Icon})
            for (const MapShape& s : *shapes) {
                if (s.kind != kind) continue;
                const ui::Rect r = box(s.center, s.size);
                if (kind == MapShape::Kind::Icon) {
                    // An icon is not cut like the other shapes: it is drawn whole or, when the
                    // frame does not hold it, left out.
                    if (frame.Holds(r, 0)) out.Image(r, s.sprite, Color{1, 1, 1, 1});
                    continue;
                }
                const auto cut = Cut(r, frame);
                if (!cut) continue;
                if (kind == MapShape::Kind::Loot) out.Circle(*cut, kLootColor);
                else out.FillRect(*cut, kind == MapShape::Kind::Room ? kRoomColor : kHallColor);
            }
    }
    const auto marker = [&](Vec2 at, Color c) {
        const Vec2 p = Screen(at, ctx), half(kMarkerSize * 0.5f * ctx.scale);
        const ui::Rect r{p - half, p + half};
        if (frame.Holds(r, 0)) out.Circle(r, c);
    };
    // Other players come first so that the player's own marker lies on top where they overlap.
    for (const auto& other : others)
        if (other) marker(*other, kOtherColor);
    if (self) marker(*self, kSelfColor);
    out.Frame(frame, ui::theme::kPanelBorder, ctx.scale);
}

}  // namespace hd
