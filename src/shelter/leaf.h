#pragma once
// A room of the layout while the floor is built: its published record plus the world objects
// made for it, and the corridor rules between two rooms.
#include "platform/core/object.h"
#include "shelter/layout_records.h"

#include <optional>
#include <vector>

namespace hd::shelter {

class Leaf {
public:
    /// A new room of this size at this lower-left tile.
    Leaf(int width, int height, Point position);
    /// A room rebuilt from a received record.
    explicit Leaf(RoomContainer container);

    RoomContainer roomContainer;
    Ref<GameObject> roomGO;
    std::vector<Ref<GameObject>> hallsGo;
    bool completed = false;

    int width() const { return roomContainer.width; }
    int height() const { return roomContainer.height; }
    Point position() const { return roomContainer.position; }
    std::vector<Rectangle>& halls() { return roomContainer.halls; }
    const std::vector<Rectangle>& halls() const { return roomContainer.halls; }

    /// Joins this room to `other`, which lies in the cell above (`Up`) or to the right (`Right`):
    /// the corridor goes to this room's halls, its last tile (the entry piece) to `other`'s.
    /// Nothing is made when `other` is completed or the gap has no length.
    void CreateHall(Leaf& other, Direction direction);
    /// The rectangle, or nothing when it has no area.
    static std::optional<Rectangle> CreateRectangle(int x, int y, int width, int height, Direction direction);
    /// True when tile (i, j) of this room is where one of its corridors starts or enters.
    bool IsStartHall(int i, int j) const;
    /// True when (i, j) is a tile of this room.
    bool Contains(int i, int j) const;
    /// Centre tile: (x + (w - 1) / 2, y + (h - 1) / 2), rounded down.
    Point CenterTile() const;
};

}  // namespace hd::shelter
