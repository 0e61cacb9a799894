#pragma once
// The records of a world map file, as the map tool writes them and the loader reads them.
// Plain data with no engine types, so the tool links only this.
#include <cstdint>
#include <string>
#include <vector>

namespace hd {

/// Three whole numbers: a map position in whole units (`center` uses x and y; ends use x and z).
struct MapPoint {
    int x = 0;
    int y = 0;
    int z = 0;
    bool operator==(const MapPoint&) const = default;
};

enum class Type { LEFT = 0, RIGHT = 1 };

struct EdgeSerializable {
    Type LR = Type::LEFT;
    MapPoint position;
    bool operator==(const EdgeSerializable&) const = default;
};

struct EdgesSerializable {
    std::vector<EdgeSerializable> edges;
    /// The first end marked `lr`, or null.
    const EdgeSerializable* Find(Type lr) const {
        for (const EdgeSerializable& e : edges)
            if (e.LR == lr) return &e;
        return nullptr;
    }
    bool operator==(const EdgesSerializable&) const = default;
};

struct SiteSerializable {
    MapPoint center;
    std::vector<EdgesSerializable> edges;
    bool operator==(const SiteSerializable&) const = default;
};

struct VoronoiSerializable {
    std::vector<SiteSerializable> sites;
    bool operator==(const VoronoiSerializable&) const = default;
};

struct EnviromentSerializable {
    int index = 0;
    MapPoint position;
    bool operator==(const EnviromentSerializable&) const = default;
};

struct ChunkSerializable {
    int type = 0;
    MapPoint position;
    std::vector<EnviromentSerializable> enviromentObjects;
    std::vector<EnviromentSerializable> enviromentObjectsNonCollider;
    std::vector<EnviromentSerializable> monumentObjects;
    bool operator==(const ChunkSerializable&) const = default;
};

struct MapCellSerializable {
    bool full = false;
    bool occupation = false;
    int indexChunk = 0;
    bool operator==(const MapCellSerializable&) const = default;
};

class MapSerializable {
public:
    VoronoiSerializable voronoi;
    std::vector<ChunkSerializable> chunks;
    std::vector<MapCellSerializable> grid;
    MapPoint playerPosition;
    /// Side of the square the grid covers (the square root of its length once checked).
    int worldSize = 0;
    /// Name of the map in the world settings (kept to notice a change of map).
    std::string name;
    bool operator==(const MapSerializable&) const = default;
};

/// The world's state as one message (map index, time of day, phase). Defined for the protocol;
/// the room properties carry the same values and nothing sends this record.
struct WorldMessage {
    int IndexMap = 0;
    float TimeDay = 0;
    int DayType = 0;
};

/// Index of the point nearest to (x, z) among `points` (x, z of each): strictly smaller squared
/// distances win, so on a tie the earlier point is kept. -1 for an empty list.
template <typename Points, typename GetXZ>
int NearestIndex(const Points& points, double x, double z, GetXZ getXZ) {
    int best = -1;
    double bestDistance = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto [px, pz] = getXZ(points[i]);
        const double dx = px - x, dz = pz - z;
        const double d = dx * dx + dz * dz;
        if (best < 0 || d < bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace hd
