#pragma once
// Voronoi cells of whole-number sites clipped to a square world, via Boost.Polygon.
#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace mapgen {

struct Site {
    int x = 0;
    int y = 0;
};

/// One edge of a cell, running counter-clockwise around its site; `twin` is the same edge
/// seen from the neighbouring cell (-1 on the world's border).
struct CellEdge {
    std::array<double, 2> a{};
    std::array<double, 2> b{};
    int neighbour = -1;
};

struct Cell {
    std::vector<CellEdge> edges;
};

/// Cells of `sites` clipped to [0, size]². Sites must be distinct and strictly inside. The
/// border is made by mirroring the sites across the four sides: the border edges are exactly
/// the world's sides, split where the corners lie.
std::vector<Cell> ClippedCells(const std::vector<Site>& sites, int size);

/// `count` distinct random sites strictly inside the world, relaxed `iterations` times towards
/// their cells' centroids (rounded, kept distinct).
std::vector<Site> RelaxedSites(int count, int size, int iterations, std::mt19937_64& random);

}  // namespace mapgen
