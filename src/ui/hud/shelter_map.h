#pragma once
// The shelter floor's map: `MiniMapShelter` keeps what has been revealed (a room is drawn the
// first time it is activated or entered, with its corridors, its icon and its loot markers) in
// map units, where one floor tile is `offsetTile` units; `MapMenuShelter` is the full-screen
// map that catches up with it whenever it is shown. `ShelterMapView` draws either, cut to its
// own rectangle, centred on a map point, with the player markers.
#include "platform/ui/widget.h"

#include <optional>
#include <string>
#include <vector>

namespace hd {

namespace shelter {
class ProceduralRoom;
}

struct MapShape {
    enum class Kind { Room, Hall, Icon, Loot };
    Kind kind = Kind::Room;
    Vec2 center{0};  ///< map units, x to the right, z down the map
    Vec2 size{0};
    std::string sprite;  ///< icons
};

class MiniMapShelter {
public:
    /// Map units per floor tile.
    float offsetTile = 6;
    /// World units per floor tile (the floor's own `offsetTile`).
    float floorTile = 5;
    /// Rooms already drawn, in the order they were revealed.
    std::vector<const shelter::ProceduralRoom*> rooms;
    std::vector<MapShape> shapes;

    /// Draws a room once; false when it was drawn already.
    bool AddRoom(const shelter::ProceduralRoom& room);
    /// Where a world point lies on the map.
    Vec2 MapPoint(Vec3 world) const { return Vec2(world.x, world.z) / floorTile * offsetTile; }
    void Clear();

    /// The shapes a room adds, in map units.
    static std::vector<MapShape> RoomShapes(const shelter::ProceduralRoom& room, float offsetTile, float floorTile);
};

/// The full-screen map: draws every room of the minimap it has not drawn yet when shown.
class MapMenuShelter {
public:
    std::vector<const shelter::ProceduralRoom*> rooms;
    std::vector<MapShape> shapes;
    /// Catches up with `miniMap`; returns how many rooms were added.
    int ShowMap(const MiniMapShelter& miniMap);
    void Clear();
};

/// Draws a map's shapes with the map point `centre` in the middle, `zoom` pixels per map unit
/// per UI scale, and the players' markers (`self` and `others` in map units).
class ShelterMapView : public ui::Widget {
public:
    explicit ShelterMapView(std::string name) : ui::Widget(std::move(name)) {}
    const std::vector<MapShape>* shapes = nullptr;
    Vec2 centre{0};
    float zoom = 1;
    std::optional<Vec2> self;
    /// One entry per other player; markers are drawn only for entries with a position.
    std::vector<std::optional<Vec2>> others;

    const char* Kind() const override { return "ShelterMap"; }
    void Draw(ui::DrawList& out, const ui::Context& ctx) const override;
    /// Where a map point is drawn, in pixels.
    Vec2 Screen(Vec2 mapPoint, const ui::Context& ctx) const;
};

}  // namespace hd
