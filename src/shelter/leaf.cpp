/*
 * Holds the tile arithmetic of one room: which tiles it covers, where a corridor to a neighbour
 * runs and which room tiles that corridor touches. CreateHall writes the corridor into the hall
 * lists of both rooms, and IsStartHall reads those lists back to find the mouths. Halls must
 * therefore be made before mouths are asked for.
 */
#include "shelter/leaf.h"

namespace hd::shelter {

Leaf::Leaf(int width, int height, Point position) {
    roomContainer.width = uint8_t(width);
    roomContainer.height = uint8_t(height);
    roomContainer.position = Point(position.x, position.y);
}

Leaf::Leaf(RoomContainer container) : roomContainer(std::move(container)) {}

void Leaf::CreateHall(Leaf& other, Direction direction) {
    if (other.completed) return;
    const Point a = position(), r = other.position();
    if (direction == Direction::Up) {
        // The corridor stops one tile short of the other room, and that last tile becomes the
        // other room's entry piece. With a 5×5 room at (0, 0) and the other at (0, 8), column is
        // 2, start is 5 and the length is 2: tiles y 5 and 6 go here, (2, 7) goes there.
        const int column = a.x + width() / 2;
        const int start = a.y + height();
        if (auto hall = CreateRectangle(column, start, 1, r.y - start - 1, Direction::Up)) {
            halls().push_back(*hall);
            other.halls().push_back({column, r.y - 1, 1, 1, Direction::Down});
        }
    } else if (direction == Direction::Right) {
        const int row = a.y + height() / 2;
        const int start = a.x + width();
        if (auto hall = CreateRectangle(start, row, r.x - start - 1, 1, Direction::Right)) {
            halls().push_back(*hall);
            other.halls().push_back({r.x - 1, row, 1, 1, Direction::Left});
        }
    }
}

std::optional<Rectangle> Leaf::CreateRectangle(int x, int y, int width, int height, Direction direction) {
    Rectangle rect{x, y, width, height, direction};
    if (!rect.TrueRectangle()) return std::nullopt;
    return rect;
}

bool Leaf::IsStartHall(int i, int j) const {
    for (const Rectangle& hall : halls()) {
        if (!hall.TrueRectangle()) continue;
        int dx = 0, dy = 0;
        switch (hall.direction) {
            case Direction::Up:
                dy = 1;
                break;
            case Direction::Down:
                dy = -1;
                break;
            case Direction::Left:
                dx = -1;
                break;
            case Direction::Right:
                dx = 1;
                break;
            case Direction::none:
                break;
        }
        // Stepping back against the hall's direction lands on the room tile: an Up hall at (2, 5)
        // gives (2, 4).
        if (hall.left - dx == i && hall.top - dy == j) return true;
    }
    return false;
}

bool Leaf::Contains(int i, int j) const {
    const Point p = position();
    return i >= p.x && i < p.x + width() && j >= p.y && j < p.y + height();
}

Point Leaf::CenterTile() const {
    const Point p = position();
    return {p.x + (width() - 1) / 2, p.y + (height() - 1) / 2};
}

}  // namespace hd::shelter
