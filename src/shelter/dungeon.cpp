/*
 * Builds a floor layout by trial: each attempt seeds a matrix, lets a cellular automaton reshape
 * it, picks start, boss and exit cells, then creates the rooms and their corridors. The stages
 * share the grid and must run in that order, since cell types decide which room becomes start,
 * boss or finish, and corridors need both rooms to exist. Random numbers come from one generator
 * that is not reset between attempts, so changing the number or order of draws changes the layout
 * a seed gives.
 */
#include "shelter/dungeon.h"

#include <fmt/format.h>

namespace hd::shelter {
namespace {

constexpr int kNeighbourDx[4] = {0, -1, 0, 1};  // below, left, above, right
constexpr int kNeighbourDy[4] = {-1, 0, 1, 0};

// Counts the occupied cells among the four direct neighbours; diagonals do not count, and
// positions outside the matrix are empty.
int CountOccupiedAround(const IntMatrix& m, int i, int j) {
    const int w = int(m.size()), h = w ? int(m[0].size()) : 0;
    int n = 0;
    for (int k = 0; k < 4; ++k) {
        const int x = i + kNeighbourDx[k], y = j + kNeighbourDy[k];
        if (x >= 0 && y >= 0 && x < w && y < h && m[size_t(x)][size_t(y)] == 1) ++n;
    }
    return n;
}

}  // namespace

MapGrid::MapGrid(Point gridSize) : size(gridSize), cells_(size_t(gridSize.x) * size_t(gridSize.y)) {
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y) (*this)(x, y).point = Point(x, y);
}

// The matrix lands at 1..w and 1..h of a grid 3 larger, which leaves one empty line before it and
// two after. A boss room on the matrix edge can therefore still have an exit cell beside it.
// Bounds are not checked here.
void MapGrid::SetMatrix(const IntMatrix& matrix) {
    for (size_t i = 0; i < matrix.size(); ++i)
        for (size_t j = 0; j < matrix[i].size(); ++j) {
            MapCell& cell = (*this)(int(i) + 1, int(j) + 1);
            cell = MapCell{};
            cell.point = Point(int(i) + 1, int(j) + 1);
            cell.number = matrix[i][j];
        }
}

// The grid is built from the enlarged size member, so size must stay declared before grid in the
// class.
Dungeon::Dungeon(Point requestedSize, int rooms, float offset, Random& random)
    : size(requestedSize.x + 3, requestedSize.y + 3),
      countRooms(rooms),
      offsetLeaf(offset),
      grid(size),
      random_(random) {}

Result<void> Dungeon::Calculate(int passes, Count sides) {
    iteration = passes;
    leafSize = sides;
    const int cells = (size.x - 3) * (size.y - 3);
    // The room count is the number of seeds, each on its own cell, so it cannot exceed the inner
    // matrix. The automaton may leave more or fewer rooms.
    if (countRooms < 1 || countRooms > cells)
        return Error{fmt::format("shelter layout: {} rooms do not fit a {} x {} matrix", countRooms,
                                 size.x - 3, size.y - 3)};
    // Attempts are a loop, not a recursion, so a run of bad seeds cannot exhaust the stack.
    for (attempts_ = 1; attempts_ <= kMaxAttempts; ++attempts_)
        if (TryCalculate()) return Ok();
    // The loop ends one past the limit, so the count is set back to the attempts really made.
    attempts_ = kMaxAttempts;
    return Error{
        fmt::format("shelter layout: no layout with a start, boss and exit after {} attempts "
                    "({} x {} matrix, {} rooms, {} passes)",
                    kMaxAttempts, size.x - 3, size.y - 3, countRooms, iteration)};
}

bool Dungeon::TryCalculate() {
    // A fresh grid drops the cell types, rooms and exit of the previous attempt. Any MapCell
    // pointer taken earlier becomes invalid.
    grid = MapGrid(size);
    start = boss = finish = nullptr;
    grid.SetMatrix(CelluralAutomaton(countRooms, iteration));
    if (!CalculateCellTypes()) return false;
    CalculateLeafs(leafSize);
    CalculateHalls();
    return true;
}

IntMatrix Dungeon::CelluralAutomaton(int rooms, int passes) {
    const int w = size.x - 3, h = size.y - 3;
    IntMatrix m(size_t(w), std::vector<int>(size_t(h), 0));
    std::vector<Point> candidates;
    candidates.reserve(size_t(w * h));
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) candidates.emplace_back(i, j);
    // Removing each picked cell from the candidates prevents duplicates, so exactly the requested
    // number of seeds is laid while cells remain.
    for (int k = 0; k < rooms && !candidates.empty(); ++k) {
        const int pick = random_.Range(0, int(candidates.size()));
        m[size_t(candidates[size_t(pick)].x)][size_t(candidates[size_t(pick)].y)] = 1;
        candidates.erase(candidates.begin() + pick);
    }
    IntMatrix next = m;
    for (int pass = 0; pass < passes; ++pass) {
        for (int i = 0; i < w; ++i)
            for (int j = 0; j < h; ++j) {
                const int n = CountOccupiedAround(m, i, j);
                const bool occupied = m[size_t(i)][size_t(j)] == 1;
                // An occupied cell survives with 1 to 3 neighbours and is cleared with 0 or 4; an
                // empty one is filled with exactly 3. Results go to a second matrix so that all
                // cells in a pass see the same old state.
                next[size_t(i)][size_t(j)] = (n >= 1 && n <= 3 && (occupied || n == 3)) ? 1 : 0;
            }
        m = next;
    }
    // Clears rooms that no corridor could reach. Doing it in place is fine, as a cell without
    // neighbours affects no other count.
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j)
            if (CountOccupiedAround(m, i, j) == 0) m[size_t(i)][size_t(j)] = 0;
    return m;
}

bool Dungeon::CalculateCellTypes() {
    MapCell* startCell = GetRandomCell();
    if (!startCell) return false;  // the automaton left no room to start in
    startCell->cellType = CellType::Start;

    const IntMatrix distances = FindWay(startCell->point);
    const Point bossPoint = GetMaxValue(distances);
    // With nothing reachable, GetMaxValue returns (0, 0), an empty border cell marked -2, and the
    // attempt fails. A positive distance also ensures that boss and start differ.
    if (distances[size_t(bossPoint.x)][size_t(bossPoint.y)] <= 0) return false;
    grid[bossPoint].cellType = CellType::Boss;

    MapCell* exit = GetFinish(bossPoint);
    if (!exit) return false;
    exit->cellType = CellType::Finish;
    // Marked occupied only now, after the distances are measured, so the exit cannot be chosen as
    // boss but still gets a room and a corridor.
    exit->number = 1;
    return true;
}

IntMatrix Dungeon::FindWay(Point from) const {
    IntMatrix d(size_t(size.x), std::vector<int>(size_t(size.y)));
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y) d[size_t(x)][size_t(y)] = grid(x, y).number == 1 ? -1 : -2;
    d[size_t(from.x)][size_t(from.y)] = 0;
    // Each sweep expands the cells at exactly this distance. New cells get step + 1 and wait for
    // the next sweep, so the first value written is the shortest: a row of three rooms from its
    // left end reads 0, 1, 2.
    for (int step = 0;; ++step) {
        bool changed = false;
        for (int x = 0; x < size.x; ++x)
            for (int y = 0; y < size.y; ++y) {
                if (d[size_t(x)][size_t(y)] != step) continue;
                for (int k = 0; k < 4; ++k) {
                    const int nx = x + kNeighbourDx[k], ny = y + kNeighbourDy[k];
                    if (grid.Inside(nx, ny) && d[size_t(nx)][size_t(ny)] == -1) {
                        d[size_t(nx)][size_t(ny)] = step + 1;
                        changed = true;
                    }
                }
            }
        if (!changed) break;
    }
    return d;
}

Point Dungeon::GetMaxValue(const IntMatrix& distances) {
    Point best(0, 0);
    int bestValue = 0;
    for (size_t x = 0; x < distances.size(); ++x)
        for (size_t y = 0; y < distances[x].size(); ++y)
            if (distances[x][y] > bestValue) {
                bestValue = distances[x][y];
                best = Point(int(x), int(y));
            }
    return best;
}

MapCell* Dungeon::GetFinish(Point b) {
    const Point order[4] = {{b.x - 1, b.y}, {b.x, b.y - 1}, {b.x, b.y + 1}, {b.x + 1, b.y}};
    for (const Point& p : order)
        if (grid.Inside(p.x, p.y) && grid[p].number == 0 && GetCountNear(p) == 1) return &grid[p];
    return nullptr;
}

int Dungeon::GetCountNear(Point p) const {
    int n = 0;
    for (int k = 0; k < 4; ++k) {
        const int x = p.x + kNeighbourDx[k], y = p.y + kNeighbourDy[k];
        if (grid.Inside(x, y) && grid(x, y).number == 1) ++n;
    }
    return n;
}

MapCell* Dungeon::GetRandomCell() {
    std::vector<MapCell*> occupied;
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y)
            if (grid(x, y).number == 1) occupied.push_back(&grid(x, y));
    if (occupied.empty()) return nullptr;
    return occupied[size_t(random_.Range(0, int(occupied.size())))];
}

void Dungeon::CalculateLeafs(Count sides) {
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y) {
            MapCell& cell = grid(x, y);
            if (cell.number != 1) continue;
            // Height is drawn before width, although Leaf takes width first. Separate statements
            // fix that order, which a seed's layout depends on.
            const int height = sides.GetInt(random_);
            const int width = sides.GetInt(random_);
            // The position is truncated to whole tiles: an offset of 12.5 at column 3 gives 37.
            cell.leaf =
                std::make_shared<Leaf>(width, height, Point(offsetLeaf * float(x), offsetLeaf * float(y)));
            if (cell.cellType == CellType::Start) start = cell.leaf;
            if (cell.cellType == CellType::Finish) finish = cell.leaf;
            if (cell.cellType == CellType::Boss) boss = cell.leaf;
        }
}

void Dungeon::CalculateHalls() {
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y) {
            MapCell& cell = grid(x, y);
            if (!cell.leaf) continue;
            // Looking only up and right handles each neighbouring pair once; the left and lower
            // links were made from those cells.
            if (grid.Inside(x, y + 1) && grid(x, y + 1).leaf)
                cell.leaf->CreateHall(*grid(x, y + 1).leaf, Direction::Up);
            if (grid.Inside(x + 1, y) && grid(x + 1, y).leaf)
                cell.leaf->CreateHall(*grid(x + 1, y).leaf, Direction::Right);
            cell.leaf->completed = true;
        }
}

std::vector<std::shared_ptr<Leaf>> Dungeon::GetLeafs() const {
    std::vector<std::shared_ptr<Leaf>> out;
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y)
            if (grid(x, y).number == 1 && grid(x, y).leaf) out.push_back(grid(x, y).leaf);
    return out;
}

}  // namespace hd::shelter
