#pragma once
// The layout builder of one floor: a cellular automaton lays rooms on a grid of cells, the
// start, boss and exit cells are chosen, each room gets a rectangle of tiles and neighbouring
// rooms are joined by straight corridors.
#include "platform/core/random.h"
#include "platform/core/result.h"
#include "core/count.h"
#include "shelter/leaf.h"

#include <memory>
#include <vector>

namespace hd::shelter {

struct MapCell {
    Point point;
    CellType cellType = CellType::None;
    int number = 0;  ///< 0 empty, 1 holds a room
    std::shared_ptr<Leaf> leaf;
};

/// Cells indexed [column, row].
class MapGrid {
public:
    explicit MapGrid(Point size);

    Point size;

    MapCell& operator()(int x, int y) { return cells_[Index(x, y)]; }
    const MapCell& operator()(int x, int y) const { return cells_[Index(x, y)]; }
    MapCell& operator[](Point p) { return (*this)(p.x, p.y); }
    const MapCell& operator[](Point p) const { return (*this)(p.x, p.y); }
    int GetLength(int dimension) const { return dimension == 0 ? size.x : size.y; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < size.x && y < size.y; }
    /// Copies an inner 0/1 matrix of (size - 3) into the grid at offset (1, 1).
    void SetMatrix(const std::vector<std::vector<int>>& matrix);

private:
    size_t Index(int x, int y) const { return size_t(x) * size_t(size.y) + size_t(y); }
    std::vector<MapCell> cells_;
};

using IntMatrix = std::vector<std::vector<int>>;

class Dungeon {
public:
    /// Layouts tried before the floor gives up (no exit, or the automaton left no room).
    static constexpr int kMaxAttempts = 10000;

    /// `requestedSize` is the inner matrix; the grid is 3 larger on each axis.
    Dungeon(Point requestedSize, int countRooms, float offsetLeaf, Random& random);

    Point size;
    int countRooms;
    float offsetLeaf;
    int iteration = 0;
    Count leafSize;
    MapGrid grid;
    std::shared_ptr<Leaf> start, boss, finish;

    /// Builds the layout, drawing new seeds until one has a start, a boss and an exit.
    /// Fails, with a message, when no layout is found within kMaxAttempts tries.
    Result<void> Calculate(int iteration, Count leafSize);

    IntMatrix CelluralAutomaton(int countRooms, int iteration);
    /// Picks start, boss and exit; false when the boss has no suitable exit neighbour.
    bool CalculateCellTypes();
    void CalculateLeafs(Count leafSize);
    void CalculateHalls();

    /// A uniformly chosen occupied cell (x-major order), or null when none is occupied.
    MapCell* GetRandomCell();
    /// Breadth-first corridor steps from `start` through occupied cells; -1 unreachable, -2 empty.
    IntMatrix FindWay(Point start) const;
    /// First cell in x-major order holding the largest distance.
    static Point GetMaxValue(const IntMatrix& distances);
    MapCell* GetFinish(Point boss);
    int GetCountNear(Point point) const;
    /// Rooms of all occupied cells in x-major order: the floor's room order.
    std::vector<std::shared_ptr<Leaf>> GetLeafs() const;

    /// Attempts the last Calculate needed (1 when the first layout was kept).
    int attempts() const { return attempts_; }

private:
    /// One attempt; false when the layout has to be drawn again.
    bool TryCalculate();
    Random& random_;
    int attempts_ = 0;
};

}  // namespace hd::shelter
