/*
 * Turns triangle geometry into Detour tile data by running Recast separately on each square of a
 * grid. MakeTileGrid lays the grid over the bounds and TilesOverlapping picks the squares to
 * build; BuildTiles then sorts the triangles by tile and shares the tiles out among a few threads.
 * Each thread claims the next index from an atomic counter and writes only to that tile's result
 * slot, so the results need no lock. Tiles are voxelised with a border that overlaps their
 * neighbours, and the sorting step must use the same border as the voxel step. One failed tile
 * fails the whole batch, while a tile with nothing walkable is a success without data.
 */
#include "platform/navigation/detail/tile_builder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

namespace hd::detail {

namespace {

// Six is the most vertices Detour accepts per polygon; a larger value would make the tile creation
// fail.
constexpr int kVertsPerPoly = 6;
// Detour's default query filter passes over polygons with no flag set, so walkable ones need at
// least one bit.
constexpr unsigned short kWalkableFlag = 1;

// Makes Recast's free function part of the pointer type, so every early return in BuildOneTile
// releases what was allocated so far.
template <typename T, void (*Free)(T*)>
struct RecastDeleter {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, RecastDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactPtr =
    std::unique_ptr<rcCompactHeightfield, RecastDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, RecastDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, RecastDeleter<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, RecastDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

/// Triangle indices sorted into the tiles they touch (border included), so each tile
/// rasterises only its own triangles.
class TileBuckets {
public:
    // Sorts by bounding box, so a tile may list a triangle that only comes close, but never misses
    // one that touches it.
    TileBuckets(const NavGeometry& geometry, const NavTileGrid& grid, float border) : grid_(grid) {
        buckets_.resize(size_t(grid.tileCount()));
        for (size_t t = 0; t < geometry.triangleCount(); ++t) {
            Vec3 lo = geometry.vertices[geometry.indices[t * 3]];
            Vec3 hi = lo;
            for (int k = 1; k < 3; ++k) {
                Vec3 v = geometry.vertices[geometry.indices[t * 3 + size_t(k)]];
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            // Widening by the border puts edge triangles in both tiles. With tiles 10 wide and a
            // border of 1, a triangle from 9.5 to 10.5 widens to 8.5 to 11.5 and lands in tiles 0
            // and 1.
            const IVec2 a = Cell(lo - Vec3(border)), b = Cell(hi + Vec3(border));
            for (int z = std::max(a.y, 0); z <= std::min(b.y, grid.tilesZ - 1); ++z)
                for (int x = std::max(a.x, 0); x <= std::min(b.x, grid.tilesX - 1); ++x)
                    buckets_[size_t(z * grid.tilesX + x)].push_back(int(t));
        }
    }
    // Row by row lookup, where tile.y is the row along world z. The tile must lie inside the grid.
    const std::vector<int>& At(IVec2 tile) const { return buckets_[size_t(tile.y * grid_.tilesX + tile.x)]; }

private:
    // Floor, not truncation: a point just before the origin must give -1, which the loop bounds
    // clip, and not count as tile 0.
    IVec2 Cell(Vec3 p) const {
        return {int(std::floor((p.x - grid_.origin.x) / grid_.tileWorldSize)),
                int(std::floor((p.z - grid_.origin.z) / grid_.tileWorldSize))};
    }
    NavTileGrid grid_;
    std::vector<std::vector<int>> buckets_;
};

// Converts world units to voxel counts. Height and radius round up and climb rounds down, so
// rounding never lets an agent through where it would not fit. With cellHeight 0.2, a height of
// 1.9 becomes 10 cells and a climb of 0.5 becomes 2.
rcConfig MakeConfig(const NavMeshBuildSettings& s) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = int(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = int(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = int(12 / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // From world area to cells: an area of 2 with 0.25 cells is 32 cells. The merge limit below is
    // already in cells and does not scale.
    cfg.minRegionArea = int(s.minRegionArea / (s.cellSize * s.cellSize));
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = kVertsPerPoly;
    cfg.tileSize = s.tileSize;
    // Erosion and region building go wrong near the edge of the voxel field, so the edge is pushed
    // outside the tile. A radius of 2 cells gives a border of 5, and a 64 cell tile becomes 74
    // wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = s.cellSize * 6;
    cfg.detailSampleMaxError = s.cellHeight;
    return cfg;
}

/// One tile through the Recast pipeline. Returns false on a Recast failure; an empty
/// tile (nothing walkable) succeeds with no data.
bool BuildOneTile(rcContext& ctx, const NavGeometry& geometry, const std::vector<int>& triangles,
                  const NavMeshBuildSettings& settings, const NavTileGrid& grid, BuiltTile& out) {
    // No triangles means no data, which Apply treats as an empty tile.
    if (triangles.empty()) return true;
    rcConfig cfg = MakeConfig(settings);
    const float border = float(cfg.borderSize) * cfg.cs;
    // The box must span exactly cfg.width cells. With 0.25 cells, tile 1 covers 16 to 32 and a
    // border of 5 cells makes it 14.75 to 33.25, which is 74 cells.
    cfg.bmin[0] = grid.origin.x + float(out.x) * grid.tileWorldSize - border;
    cfg.bmin[2] = grid.origin.z + float(out.z) * grid.tileWorldSize - border;
    cfg.bmax[0] = grid.origin.x + float(out.x + 1) * grid.tileWorldSize + border;
    cfg.bmax[2] = grid.origin.z + float(out.z + 1) * grid.tileWorldSize + border;

    // Local copy of this tile's triangles: Recast wants flat arrays.
    std::vector<float> verts;
    std::vector<int> tris;
    verts.reserve(triangles.size() * 9);
    tris.reserve(triangles.size() * 3);
    float ymin = INFINITY, ymax = -INFINITY;
    for (int t : triangles)
        for (int k = 0; k < 3; ++k) {
            Vec3 v = geometry.vertices[geometry.indices[size_t(t) * 3 + size_t(k)]];
            verts.insert(verts.end(), {v.x, v.y, v.z});
            tris.push_back(int(tris.size()));
            ymin = std::min(ymin, v.y);
            ymax = std::max(ymax, v.y);
        }
    // The margin gives the highest surface headroom and keeps a perfectly flat floor from
    // producing a box of zero height.
    cfg.bmin[1] = ymin - settings.agentHeight;
    cfg.bmax[1] = ymax + settings.agentHeight;
    const int nverts = int(verts.size() / 3), ntris = int(tris.size() / 3);

    HeightfieldPtr solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return false;
    // Zero means not walkable; the next call marks only the triangles that are flat enough.
    std::vector<unsigned char> areas(size_t(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *solid,
                              cfg.walkableClimb))
        return false;
    // These filters must run before the compact field is built from the spans that are still
    // walkable. The first lets agents step over low obstacles, the others remove ledges and places
    // without headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return false;
    // The compact field holds its own data, so the large solid one can be freed before the later
    // stages allocate.
    solid.reset();
    // Pulls the walkable area back from walls by the agent radius, so path searches can treat the
    // agent as a point.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;
    // The region step reads this distance field, so the order of the two is fixed.
    if (!rcBuildDistanceField(&ctx, *chf)) return false;
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return false;

    ContoursPtr contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return false;
    // Erosion or region filtering can leave nothing, which is an empty tile and not a failure.
    if (contours->nconts == 0) return true;
    PolyMeshPtr pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) return false;
    DetailPtr dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return false;
    // Detour refuses to create a tile without polygons, so without this return an empty tile would
    // fail the whole batch.
    if (pmesh->npolys == 0) return true;
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour takes these three in world units, unlike the cell counts in cfg.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentMaxClimb;
    params.tileX = out.x;
    // Detour's tile y is the row along world z.
    params.tileY = out.z;
    params.tileLayer = 0;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return false;
    out.data.reset(data);
    out.size = size;
    return true;
}

}  // namespace

// Detour allocated this block, so it must go back through Detour's own free.
void DetourDataDeleter::operator()(unsigned char* data) const {
    dtFree(data);
}

// Rounds up to whole tiles, at least one each way so that geometry without width still gets a
// tile. An area 100 by 30 with 16 unit tiles gives 7 by 2.
NavTileGrid MakeTileGrid(const Bounds& bounds, const NavMeshBuildSettings& settings) {
    NavTileGrid grid;
    grid.origin = bounds.min;
    grid.tileWorldSize = float(settings.tileSize) * settings.cellSize;
    const Vec3 size = bounds.size();
    grid.tilesX = std::max(1, int(std::ceil(size.x / grid.tileWorldSize)));
    grid.tilesZ = std::max(1, int(std::ceil(size.z / grid.tileWorldSize)));
    return grid;
}

// With 16 unit tiles, a region from x 10 to 40 covers columns 0 to 2. One wholly outside the grid
// leaves its start above its end and gives an empty list.
std::vector<IVec2> TilesOverlapping(const NavTileGrid& grid, const Bounds& region) {
    std::vector<IVec2> tiles;
    const int x0 = std::max(0, int(std::floor((region.min.x - grid.origin.x) / grid.tileWorldSize)));
    const int z0 = std::max(0, int(std::floor((region.min.z - grid.origin.z) / grid.tileWorldSize)));
    const int x1 =
        std::min(grid.tilesX - 1, int(std::floor((region.max.x - grid.origin.x) / grid.tileWorldSize)));
    const int z1 =
        std::min(grid.tilesZ - 1, int(std::floor((region.max.z - grid.origin.z) / grid.tileWorldSize)));
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) tiles.push_back({x, z});
    return tiles;
}

// Returns one entry per requested tile in the same order, or an error and no tiles at all. The
// calling thread builds tiles too and returns once every helper has ended.
Result<std::vector<BuiltTile>> BuildTiles(const NavGeometry& geometry, const NavMeshBuildSettings& settings,
                                          const NavTileGrid& grid, const std::vector<IVec2>& tiles,
                                          std::atomic<float>& progress) {
    const rcConfig cfg = MakeConfig(settings);
    const TileBuckets buckets(geometry, grid, float(cfg.borderSize) * cfg.cs);
    // Sized up front, so the slots never move while threads write to them.
    std::vector<BuiltTile> built(tiles.size());
    std::atomic<size_t> next = 0, finished = 0;
    std::atomic<bool> failed = false;

    auto work = [&] {
        rcContext ctx(false);
        // Each fetch hands an index to exactly one thread. After a failure the others finish their
        // current tile and take no more.
        for (size_t i = next++; i < tiles.size() && !failed; i = next++) {
            built[i].x = tiles[i].x;
            built[i].z = tiles[i].y;
            if (!BuildOneTile(ctx, geometry, buckets.At(tiles[i]), settings, grid, built[i])) failed = true;
            progress = float(++finished) / float(tiles.size());
        }
    };
    // hardware_concurrency may report 0, which the clamp turns into 1.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    // Counts from 1 because the caller is itself a worker; two tiles therefore start at most one
    // extra thread.
    for (unsigned t = 1; t < threads && t < tiles.size(); ++t) pool.emplace_back(work);
    work();
    // The helpers use locals of this function by reference, so they must end before it reads the
    // results or returns.
    for (auto& t : pool) t.join();
    progress = 1;
    if (failed) return Error{"Recast could not voxelise a tile (settings out of range or out of memory)"};
    return built;
}

int MaxPolysPerTile(int maxTiles) {
    // 32-bit poly refs: tile bits + poly bits must leave at least 10 salt bits.
    int tileBits = 0;
    while ((1 << tileBits) < maxTiles) ++tileBits;
    // 64 tiles need 6 bits and leave 16, or 65536 polygons; 1024 tiles need 10 and leave 12, or
    // 4096. Fewer than 64 tiles still stop at 16 bits.
    return 1 << std::clamp(22 - tileBits, 0, 16);
}

}  // namespace hd::detail
