/*
 * Makes bounded Voronoi cells with Boost.Polygon and uses them to even out random sites.
 * RelaxedSites draws distinct points, then repeats a round in which ClippedCells gives the cells,
 * Centroid finds their middles and Place rounds each middle to a free whole-number spot. Cells
 * come back in the order of the sites, and that shared index is what ties a cell to its site.
 */
#include "voronoi_cells.h"

#include <boost/polygon/voronoi.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace mapgen {
namespace bp = boost::polygon;

std::vector<Cell> ClippedCells(const std::vector<Site>& sites, int size) {
    // Each site and its mirror images across x = 0, x = size, y = 0 and y = size. A point of the
    // world is always nearer a site than any mirror image, so the real cells are the clipped ones.
    std::vector<bp::point_data<int>> points;
    points.reserve(sites.size() * 5);
    // The real sites go in first, so a source_index below their count marks a real site and a
    // higher one a mirror image. With size 100, a site at x = 30 has images at -30 and 170, and
    // the lines halfway to them are x = 0 and x = 100.
    for (const Site& s : sites) points.emplace_back(s.x, s.y);
    for (const Site& s : sites) {
        points.emplace_back(-s.x, s.y);
        points.emplace_back(2 * size - s.x, s.y);
        points.emplace_back(s.x, -s.y);
        points.emplace_back(s.x, 2 * size - s.y);
    }
    bp::voronoi_diagram<double> diagram;
    bp::construct_voronoi(points.begin(), points.end(), &diagram);

    const size_t real = sites.size();
    std::vector<Cell> cells(real);
    for (const auto& cell : diagram.cells()) {
        const size_t index = cell.source_index();
        if (index >= real) continue;
        const auto* edge = cell.incident_edge();
        if (!edge) continue;
        do {
            if (edge->vertex0() && edge->vertex1()) {
                CellEdge e;
                e.a = {edge->vertex0()->x(), edge->vertex0()->y()};
                e.b = {edge->vertex1()->x(), edge->vertex1()->y()};
                const size_t other = edge->twin()->cell()->source_index();
                e.neighbour = other < real ? int(other) : -1;
                cells[index].edges.push_back(e);
            }
            edge = edge->next();
        } while (edge != cell.incident_edge());
    }
    return cells;
}

namespace {

std::pair<double, double> Centroid(const Cell& cell, const Site& fallback) {
    // Shoelace sums: area ends up as twice the cell's area, so dividing by 3 * area gives the
    // centroid. A unit square at the origin has area 2, cx 3 and cy 3, hence (0.5, 0.5). A cell
    // without edges sums to 0 and falls back to its site.
    double area = 0, cx = 0, cy = 0;
    for (const CellEdge& e : cell.edges) {
        const double cross = e.a[0] * e.b[1] - e.b[0] * e.a[1];
        area += cross;
        cx += (e.a[0] + e.b[0]) * cross;
        cy += (e.a[1] + e.b[1]) * cross;
    }
    if (std::abs(area) < 1e-9) return {fallback.x, fallback.y};
    return {cx / (3 * area), cy / (3 * area)};
}

/// Keeps sites distinct and strictly inside by moving a taken or outside one to a free neighbour.
Site Place(double x, double y, int size, std::set<std::pair<int, int>>& taken) {
    int ix = std::clamp(int(std::lround(x)), 1, size - 1);
    int iy = std::clamp(int(std::lround(y)), 1, size - 1);
    // Ring 0 is the spot itself, and the search widens until insert succeeds, which both tests and
    // reserves a spot. It needs a free one to end, so there may be at most (size - 1) squared
    // sites.
    for (int ring = 0;; ++ring)
        for (int dx = -ring; dx <= ring; ++dx)
            for (int dy = -ring; dy <= ring; ++dy) {
                const int px = ix + dx, py = iy + dy;
                if (px < 1 || py < 1 || px > size - 1 || py > size - 1) continue;
                if (taken.insert({px, py}).second) return {px, py};
            }
}

}  // namespace

std::vector<Site> RelaxedSites(int count, int size, int iterations, std::mt19937_64& random) {
    std::uniform_int_distribution<int> coordinate(1, size - 1);
    std::vector<Site> sites;
    std::set<std::pair<int, int>> taken;
    while (int(sites.size()) < count) {
        const int x = coordinate(random), y = coordinate(random);
        if (taken.insert({x, y}).second) sites.push_back({x, y});
    }
    for (int i = 0; i < iterations; ++i) {
        const std::vector<Cell> cells = ClippedCells(sites, size);
        // Old positions are freed first, so a site may stay put or move to where another was.
        // Sites earlier in the list get first pick.
        taken.clear();
        std::vector<Site> next;
        next.reserve(sites.size());
        for (size_t k = 0; k < sites.size(); ++k) {
            const auto [x, y] = Centroid(cells[k], sites[k]);
            next.push_back(Place(x, y, size, taken));
        }
        sites = std::move(next);
    }
    return sites;
}

}  // namespace mapgen
