#pragma once
// Chunks of the open world: patches of one terrain kind made of the Voronoi cells nearest to
// them, each with one ground mesh and four groups for its objects, and the unit grid.
#include "openworld/map_records.h"
#include "openworld/world_content.h"
#include "platform/core/object.h"
#include "platform/render/mesh.h"

#include <memory>
#include <vector>

namespace hd {

class Chunk {
public:
    /// Creates the chunk's object (mesh holder and renderer) under `parent` with its four groups.
    Chunk(Vec3 position, Transform& parent, const ChunkKind& kind, int type);
    /// A chunk without objects (grid and record code that needs no level).
    Chunk() = default;

    Vec3 position{0};
    GameObject* go = nullptr;
    GameObject* colliderGO = nullptr;
    GameObject* nonColliderGO = nullptr;
    GameObject* monumentGO = nullptr;
    GameObject* enemiesGO = nullptr;
    const ChunkKind* obj = nullptr;
    std::vector<const SiteSerializable*> sites;
    int cellType = 0;
};

struct MapCell {
    int cellType = 0;
    bool full = false;
    bool occupation = false;
    Chunk* chunk = nullptr;
};

/// One entry per unit square, indexed [x, z].
class MapGrid {
public:
    explicit MapGrid(int size = 0) : size(size), grid(size_t(size) * size_t(size)) {}
    int size = 0;
    std::vector<MapCell> grid;

    bool Contains(int x, int z) const { return x >= 0 && z >= 0 && x < size && z < size; }
    MapCell& At(int x, int z) { return grid[size_t(x) * size_t(size) + size_t(z)]; }
    const MapCell& At(int x, int z) const { return grid[size_t(x) * size_t(size) + size_t(z)]; }
    /// The square under a world position (x and z truncated), or null outside the grid.
    const MapCell* Find(Vec3 position) const;
};

/// (unsigned angle between a and b in degrees, negated when n · (a × b) < 0, plus 180) mod 360.
float SignedAngleBetween(Vec3 a, Vec3 b, Vec3 n);
Vec2 UVPoint(Vec3 vertex, int materialSize);

/// The ground mesh of the given cells: a fan from each site's centre over its edge groups,
/// each group one triangle wound by the angular order of its ends. World coordinates.
std::shared_ptr<Mesh> BuildChunkMesh(const std::vector<const SiteSerializable*>& sites, int materialSize);

/// Indices of the chunks (in `chunks`) covering the square of `side` around `position`, clipped
/// to the grid, in order of first appearance (x outer, z inner). The last row and column of
/// the grid are never included.
std::vector<Chunk*> GetChunkOnRadius(const MapGrid& grid, Vec3 position, int side);

}  // namespace hd
