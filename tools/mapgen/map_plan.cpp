/*
 * Builds one map from the content and a seeded random generator, and prints a map as JSON text.
 * Planner relaxes the sites, stores their cell edges, scatters chunk anchors and gives each unit
 * square the chunk of its nearest site. Monuments, roads and objects follow in that order and
 * share the grid's occupation flags, so what is placed earlier keeps later things off its squares.
 * The chunk indices must be in the grid before any placement, because owners are looked up through
 * it.
 */
#include "map_plan.h"

#include "voronoi_cells.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>

namespace mapgen {
namespace {

using hd::ChunkSerializable;
using hd::EdgeSerializable;
using hd::EdgesSerializable;
using hd::MapPoint;
using hd::MapSerializable;

constexpr double kMaxEndAngle = 89.0;  // degrees two ends of one stored edge may span at the site

// Angle in degrees, 0 to 180, between a and b as seen from the site; the site's y is compared with
// the points' z. An end lying on the site counts as 180, so Fits rejects that piece. Rounding can
// push the cosine just past 1, where acos gives NaN, and a NaN would pass the test in Fits, hence
// the clamp.
double AngleAt(const Site& s, MapPoint a, MapPoint b) {
    const double ux = a.x - s.x, uz = a.z - s.y, vx = b.x - s.x, vz = b.z - s.y;
    const double lu = std::hypot(ux, uz), lv = std::hypot(vx, vz);
    if (lu == 0 || lv == 0) return 180;
    return std::acos(std::clamp((ux * vx + uz * vz) / (lu * lv), -1.0, 1.0)) * 180 / M_PI;
}

MapPoint Rounded(double x, double y) { return {int(std::lround(x)), 0, int(std::lround(y))}; }

/// Points splitting edge a-b into n equal parts, computed from the lexically smaller end so an
/// edge and its twin get the same whole-number points.
std::vector<MapPoint> SplitPoints(std::array<double, 2> a, std::array<double, 2> b, int n) {
    // For a = (10, 0), b = (0, 5) and n = 2 the ends are swapped, the middle (5, 2.5) is rounded
    // to (5, 3), and the list is turned round again, so the caller still gets points running from
    // a to b.
    const bool flip = b < a;
    if (flip) std::swap(a, b);
    std::vector<MapPoint> points;
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        points.push_back(Rounded(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t));
    }
    if (flip) std::reverse(points.begin(), points.end());
    return points;
}

bool Fits(const std::vector<MapPoint>& points, const Site& site) {
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (points[i] != points[i + 1] && AngleAt(site, points[i], points[i + 1]) > kMaxEndAngle) return false;
    return true;
}

/// A cell's edges as stored: each split so its ends span at most 90 degrees at the site (and at
/// the neighbour's site), zero-length pieces left out.
std::vector<EdgesSerializable> StoredEdges(const Cell& cell, const std::vector<Site>& sites, size_t self) {
    std::vector<EdgesSerializable> groups;
    for (const CellEdge& e : cell.edges) {
        std::vector<MapPoint> points;
        // Takes the smallest split that suits both sites. The twin edge is tested with the same
        // points against the same two sites, so both cells settle on the same n and their stored
        // ends match. If no n up to 16 fits, the points of the 16-part split are used.
        for (int n = 1; n <= 16; ++n) {
            points = SplitPoints(e.a, e.b, n);
            if (Fits(points, sites[self]) && (e.neighbour < 0 || Fits(points, sites[size_t(e.neighbour)]))) break;
        }
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            if (points[i] == points[i + 1]) continue;
            EdgesSerializable group;
            group.edges.push_back({hd::Type::LEFT, points[i]});
            group.edges.push_back({hd::Type::RIGHT, points[i + 1]});
            groups.push_back(std::move(group));
        }
    }
    return groups;
}

/// For every unit square, the site nearest its middle (earlier wins on a tie), found through
/// buckets of sites with an exact fallback.
std::vector<int> NearestSitePerSquare(const std::vector<Site>& sites, int size) {
    constexpr int kBucket = 32;
    const int buckets = (size + kBucket - 1) / kBucket;
    std::vector<std::vector<int>> bucket(size_t(buckets * buckets));
    for (size_t i = 0; i < sites.size(); ++i)
        bucket[size_t(std::min(sites[i].x / kBucket, buckets - 1) * buckets + std::min(sites[i].y / kBucket, buckets - 1))]
            .push_back(int(i));
    auto xz = [](const Site& s) { return std::pair<double, double>(s.x, s.y); };
    std::vector<int> nearest(size_t(size) * size);
    std::vector<int> candidates;
    for (int x = 0; x < size; ++x)
        for (int z = 0; z < size; ++z) {
            const double px = x + 0.5, pz = z + 0.5;
            const int bx = x / kBucket, bz = z / kBucket;
            candidates.clear();
            // The square's own bucket and two on either side are searched. On a large map x = 100
            // means buckets 1 to 5, covering 32 to 191, so a site left out on this axis is more
            // than 64 away; the fallback test below compares with that 64, squared.
            for (int i = std::max(0, bx - 2); i <= std::min(buckets - 1, bx + 2); ++i)
                for (int j = std::max(0, bz - 2); j <= std::min(buckets - 1, bz + 2); ++j)
                    for (int k : bucket[size_t(i * buckets + j)]) candidates.push_back(k);
            std::sort(candidates.begin(), candidates.end());  // file order keeps the tie rule
            int best = -1;
            double bestDistance = 0;
            for (int k : candidates) {
                const double dx = sites[size_t(k)].x - px, dz = sites[size_t(k)].y - pz;
                const double d = dx * dx + dz * dz;
                if (best < 0 || d < bestDistance) best = k, bestDistance = d;
            }
            // Two buckets of margin cover every site within 2 * kBucket of the square.
            if (best < 0 || bestDistance > double(2 * kBucket) * (2 * kBucket))
                best = hd::NearestIndex(sites, px, pz, xz);
            // Laid out as x * size + z like Planner's Cell(), because Plan copies the result into
            // the grid index for index.
            nearest[size_t(x) * size + z] = best;
        }
    return nearest;
}

// Good for a single map, as Plan moves map_ out at its end. The content is held by reference and
// must outlive the object; being const, it cannot gain a missing key through [], so the keys read
// that way have to exist.
class Planner {
public:
    Planner(const nlohmann::json& content, const PlanOptions& options)
        : content_(content), options_(options), random_(options.seed) {}

    MapSerializable Plan() {
        const int size = options_.size;
        map_.worldSize = size;
        sites_ = RelaxedSites(options_.sites, size, options_.lloydIterations, random_);
        const std::vector<mapgen::Cell> cells = ClippedCells(sites_, size);
        // A site centre keeps its second coordinate in y with z = 0, unlike the edge ends, chunks
        // and objects, which lie in x and z.
        for (size_t k = 0; k < sites_.size(); ++k)
            map_.voronoi.sites.push_back({{sites_[k].x, sites_[k].y, 0}, StoredEdges(cells[k], sites_, k)});
        PlanChunks();
        const std::vector<int> siteChunk = SiteChunks();
        const std::vector<int> nearest = NearestSitePerSquare(sites_, size);
        map_.grid.resize(nearest.size());
        for (size_t i = 0; i < nearest.size(); ++i) map_.grid[i].indexChunk = siteChunk[size_t(nearest[i])];
        const auto& generator = content_["generator"];
        const int cx = std::clamp(generator["spawnCenter"][0].get<int>(), 1, size - 2);
        const int cz = std::clamp(generator["spawnCenter"][1].get<int>(), 1, size - 2);
        spawn_ = {cx, 0, cz};
        // Done before anything is placed, so Free turns down these squares for monuments and
        // objects, and PlaceRoads skips them.
        Occupy(cx, cz, generator["spawnRadius"].get<int>());
        PlaceMonuments();
        PlaceRoads();
        PlaceObjects();
        map_.playerPosition = spawn_;
        return std::move(map_);
    }

private:
    // Both ends are included. The draws made after the sites all come through here from one
    // generator, so an added, dropped or moved call changes the rest of the map.
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

    void PlanChunks() {
        const int size = options_.size, spacing = options_.chunkSpacing;
        const int kinds = int(content_["chunkObjects"].size());
        // Kinds come in patches: each chunk takes the kind of the nearest of a few seeds.
        struct Seed { int x, z, kind; };
        std::vector<Seed> seeds;
        // Three seeds per kind, with the kinds dealt in turn: 4 kinds give 12 seeds of kind 0, 1,
        // 2, 3, 0 and so on.
        for (int i = 0; i < std::max(kinds * 3, 1); ++i) seeds.push_back({Uniform(0, size), Uniform(0, size), i % kinds});
        const int jitter = spacing / 4;
        for (int i = 0; i * spacing < size; ++i)
            for (int j = 0; j * spacing < size; ++j) {
                ChunkSerializable chunk;
                // With spacing 64 the first anchor falls in 16 to 48 and the next in 80 to 112, so
                // neighbours stay at least 32 apart along an axis. The clamp matters for a last
                // chunk that sticks out of the world.
                chunk.position = {std::clamp(i * spacing + spacing / 2 + Uniform(-jitter, jitter), 0, size - 1), 0,
                                  std::clamp(j * spacing + spacing / 2 + Uniform(-jitter, jitter), 0, size - 1)};
                const int s = hd::NearestIndex(seeds, chunk.position.x, chunk.position.z,
                                               [](const Seed& e) { return std::pair<double, double>(e.x, e.z); });
                chunk.type = seeds[size_t(s)].kind;
                map_.chunks.push_back(std::move(chunk));
            }
    }

    /// The chunk each site joins: the loader's rule, so ground, grid and minimap agree.
    std::vector<int> SiteChunks() const {
        std::vector<int> result;
        for (const Site& s : sites_)
            result.push_back(hd::NearestIndex(map_.chunks, s.x, s.y, [](const ChunkSerializable& c) {
                return std::pair<double, double>(c.position.x, c.position.z);
            }));
        return result;
    }

    // Has no bounds check, so callers test Inside first. Within the class this name hides the
    // struct Cell, which is why Plan writes mapgen::Cell.
    hd::MapCellSerializable& Cell(int x, int z) { return map_.grid[size_t(x) * options_.size + size_t(z)]; }
    bool Inside(int x, int z, int margin) const {
        return x >= margin && z >= margin && x < options_.size - margin && z < options_.size - margin;
    }
    // Marks a disc, rim included: radius 1 gives 5 squares, radius 2 gives 13. Squares outside the
    // world are skipped, so a disc may overlap the border.
    void Occupy(int x, int z, int radius) {
        for (int i = x - radius; i <= x + radius; ++i)
            for (int j = z - radius; j <= z + radius; ++j)
                if (Inside(i, j, 0) && (i - x) * (i - x) + (j - z) * (j - z) <= radius * radius) Cell(i, j).occupation = true;
    }
    // Tests a full square of side 2 * half + 1, not a disc, and wants it at least 2 squares from
    // the border; half = 0 tests one square.
    bool Free(int x, int z, int half) {
        for (int i = x - half; i <= x + half; ++i)
            for (int j = z - half; j <= z + half; ++j)
                if (!Inside(i, j, 2) || Cell(i, j).occupation) return false;
        return true;
    }
    // Reads the owner from the grid, so x and z must be inside and the chunk indices filled in.
    // The answer can differ from the chunk whose anchor is nearest.
    ChunkSerializable& ChunkAt(int x, int z) { return map_.chunks[size_t(Cell(x, z).indexChunk)]; }
    const nlohmann::json& Kind(const ChunkSerializable& c) const { return content_["chunkObjects"][size_t(c.type)]; }

    void PlaceMonuments() {
        const auto& generator = content_["generator"];
        const int wanted = generator["monuments"].get<int>();
        const int radius = generator["monumentRadius"].get<int>();
        // For size 1024 this is 85, unless radius + 4 is larger; it keeps the occupied disc within
        // the world.
        const int margin = std::max(options_.size / 12, radius + 4);
        // Farthest-point choice among the chunk anchors: monuments spread over the land.
        std::vector<MapPoint> chosen{spawn_};
        for (int n = 0; n < wanted; ++n) {
            double bestScore = -1;
            MapPoint best{};
            for (const ChunkSerializable& c : map_.chunks) {
                if (!Inside(c.position.x, c.position.z, margin) || !Free(c.position.x, c.position.z, 1)) continue;
                double score = 1e18;
                // An anchor's score is its distance to the closest place already chosen, the spawn
                // included, and the highest score wins; on a tie the earlier chunk stays.
                for (const MapPoint& p : chosen) score = std::min(score, std::hypot(p.x - c.position.x, p.z - c.position.z));
                if (score > bestScore) bestScore = score, best = c.position;
            }
            // Still -1 when no anchor passed the tests, so fewer monuments than wanted may be
            // placed.
            if (bestScore < 0) break;
            ChunkSerializable& owner = ChunkAt(best.x, best.z);
            const int kinds = int(Kind(owner)["monumentObjects"].size());
            if (kinds == 0) break;
            // The index cycles through the monument list of the owner's kind: with 3 entries, n =
            // 3 gives 0 again.
            owner.monumentObjects.push_back({n % kinds, best});
            Occupy(best.x, best.z, radius);
            chosen.push_back(best);
            monuments_.push_back(best);
        }
    }

    // The index counts within the chunk kind's own list, so the same road piece can have different
    // indices in different chunks; -1 means this kind has no such piece.
    int RoadIndex(const ChunkSerializable& c) const {
        const auto& list = Kind(c)["enviromentObjects"];
        const std::string road = content_["generator"]["roadPiece"].get<std::string>();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]["piece"].get<std::string>() == road) return int(i);
        return -1;
    }

    void PlaceRoads() {
        const int step = content_["generator"]["roadStep"].get<int>();
        // From the spawn to the nearest monument not yet joined, and on from there.
        std::vector<MapPoint> left = monuments_;
        MapPoint from = spawn_;
        std::vector<std::pair<int, int>> pieces;
        while (!left.empty()) {
            auto next = std::min_element(left.begin(), left.end(), [&](const MapPoint& a, const MapPoint& b) {
                return std::hypot(a.x - from.x, a.z - from.z) < std::hypot(b.x - from.x, b.z - from.z);
            });
            const MapPoint to = *next;
            left.erase(next);
            const double length = std::hypot(to.x - from.x, to.z - from.z);
            // Walks the straight line in steps of roadStep, which must be above zero for d to
            // advance. From (0, 0) to (30, 40) the length is 50, and d = 10 gives (6, 8).
            for (double d = 0; d <= length; d += step) {
                const int x = int(from.x + (to.x - from.x) * d / length), z = int(from.z + (to.z - from.z) * d / length);
                if (!Inside(x, z, 2) || Cell(x, z).occupation) continue;  // spawn area and monuments stay clear
                pieces.push_back({x, z});
            }
            from = to;
        }
        for (auto [x, z] : pieces) {
            ChunkSerializable& owner = ChunkAt(x, z);
            const int index = RoadIndex(owner);
            if (index < 0) continue;
            owner.enviromentObjects.push_back({index, {x, 0, z}});
        }
        // Done after the walk: had pieces been occupied as they were found, a short step would
        // make one block the next. Squares whose chunk kind has no road piece are occupied too.
        for (auto [x, z] : pieces) Occupy(x, z, 2);
    }

    void PlaceObjects() {
        const int half = options_.chunkSpacing / 2;
        for (size_t c = 0; c < map_.chunks.size(); ++c) {
            ChunkSerializable& chunk = map_.chunks[c];
            const auto& list = Kind(chunk)["enviromentObjects"];
            for (size_t e = 0; e < list.size(); ++e) {
                const int count = list[e].value("count", 1), footprint = list[e].value("size", 1);
                // The count is an upper limit, as an object that finds no room in four tries is
                // dropped.
                for (int n = 0; n < count; ++n)
                    for (int attempt = 0; attempt < 4; ++attempt) {
                        const int x = chunk.position.x + Uniform(-half, half), z = chunk.position.z + Uniform(-half, half);
                        // Inside comes first because Cell does not check bounds. The chunk test
                        // keeps an object on its own chunk's land, since the box of draws can
                        // reach over into neighbours.
                        if (!Inside(x, z, footprint + 2) || Cell(x, z).indexChunk != int(c) || !Free(x, z, footprint / 2))
                            continue;
                        chunk.enviromentObjects.push_back({int(e), {x, 0, z}});
                        // A footprint of 5 tests a 5 by 5 square and then occupies a disc of
                        // radius 2; a footprint of 1 tests one square but occupies 5.
                        Occupy(x, z, std::max(1, footprint / 2));
                        break;
                    }
            }
        }
    }

    const nlohmann::json& content_;
    PlanOptions options_;
    std::mt19937_64 random_;
    MapSerializable map_;
    std::vector<Site> sites_;
    std::vector<MapPoint> monuments_;
    MapPoint spawn_;
};

void Point(std::string& out, const MapPoint& p) { fmt::format_to(std::back_inserter(out), "{{\"x\":{},\"y\":{},\"z\":{}}}", p.x, p.y, p.z); }

void Objects(std::string& out, const char* name, const std::vector<hd::EnviromentSerializable>& list) {
    fmt::format_to(std::back_inserter(out), "\"{}\":[", name);
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        fmt::format_to(std::back_inserter(out), "{{\"index\":{},\"position\":", list[i].index);
        Point(out, list[i].position);
        out += '}';
    }
    out += ']';
}

}  // namespace

MapSerializable PlanMap(const nlohmann::json& content, const PlanOptions& options) {
    // A fresh Planner per call, so no random state or occupation passes from one map to the next.
    return Planner(content, options).Plan();
}

std::string WriteMapJson(const MapSerializable& map) {
    std::string out;
    // An estimate that saves regrowth; the string still grows if the text is longer.
    out.reserve(map.grid.size() * 52 + map.voronoi.sites.size() * 600);
    out += "{\"voronoi\":{\"sites\":[";
    for (size_t s = 0; s < map.voronoi.sites.size(); ++s) {
        const auto& site = map.voronoi.sites[s];
        if (s) out += ',';
        out += "{\"center\":";
        Point(out, site.center);
        out += ",\"edges\":[";
        for (size_t g = 0; g < site.edges.size(); ++g) {
            if (g) out += ',';
            out += "{\"edges\":[";
            for (size_t e = 0; e < site.edges[g].edges.size(); ++e) {
                const EdgeSerializable& end = site.edges[g].edges[e];
                if (e) out += ',';
                fmt::format_to(std::back_inserter(out), "{{\"LR\":{},\"position\":", int(end.LR));
                Point(out, end.position);
                out += '}';
            }
            out += "]}";
        }
        out += "]}";
    }
    out += "]},\"chunks\":[";
    for (size_t c = 0; c < map.chunks.size(); ++c) {
        const ChunkSerializable& chunk = map.chunks[c];
        if (c) out += ',';
        fmt::format_to(std::back_inserter(out), "{{\"type\":{},\"position\":", chunk.type);
        Point(out, chunk.position);
        out += ',';
        Objects(out, "enviromentObjects", chunk.enviromentObjects);
        out += ',';
        Objects(out, "enviromentObjectsNonCollider", chunk.enviromentObjectsNonCollider);
        out += ',';
        Objects(out, "monumentObjects", chunk.monumentObjects);
        out += '}';
    }
    out += "],\"grid\":[";
    for (size_t i = 0; i < map.grid.size(); ++i) {
        const auto& cell = map.grid[i];
        if (i) out += ',';
        fmt::format_to(std::back_inserter(out), "{{\"full\":{},\"occupation\":{},\"indexChunk\":{}}}", cell.full,
                       cell.occupation, cell.indexChunk);
    }
    out += "],\"gridFog\":[";
    // One 0 per grid square, with a comma before all but the first.
    for (size_t i = 0; i < map.grid.size(); ++i) out += i ? ",0" : "0";
    out += "],\"playerPosition\":";
    Point(out, map.playerPosition);
    out += '}';
    return out;
}

}  // namespace mapgen
