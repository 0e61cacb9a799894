#pragma once
// Recast side of the navmesh build: voxelises geometry tile by tile into Detour tile data.
// Pure functions over their inputs, safe to run on worker threads.
#include "platform/navigation/navigation.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace hd::detail {

/// The fixed tiling of a navmesh: tile (x, z) covers origin + [x, x+1) * tileWorldSize.
struct NavTileGrid {
    Vec3 origin{0};
    float tileWorldSize = 1;
    int tilesX = 0;
    int tilesZ = 0;
    int tileCount() const { return tilesX * tilesZ; }
};

/// Frees tile data the Detour way.
struct DetourDataDeleter {
    void operator()(unsigned char* data) const;
};

struct BuiltTile {
    int x = 0;
    int z = 0;
    std::unique_ptr<unsigned char, DetourDataDeleter> data;  ///< null when nothing walkable
    int size = 0;
};

NavTileGrid MakeTileGrid(const Bounds& bounds, const NavMeshBuildSettings& settings);

/// Tiles of `grid` whose area meets `region` in x and z.
std::vector<IVec2> TilesOverlapping(const NavTileGrid& grid, const Bounds& region);

/// Builds the listed tiles, spread over a few threads. `progress` goes to 1.
/// Returns an error only when Recast itself fails (out of memory, bad settings).
Result<std::vector<BuiltTile>> BuildTiles(const NavGeometry& geometry, const NavMeshBuildSettings& settings,
                                          const NavTileGrid& grid, const std::vector<IVec2>& tiles,
                                          std::atomic<float>& progress);

/// Upper bound of polygons per tile that still leaves Detour enough reference bits.
int MaxPolysPerTile(int maxTiles);

}  // namespace hd::detail
