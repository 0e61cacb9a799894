#pragma once
// Detour side of the navigation system: the mesh, its query object and the crowd.
#include "platform/navigation/detail/tile_builder.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>

namespace hd::detail {

struct NavMeshFree {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct NavQueryFree {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct CrowdFree {
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

struct NavWorld {
    std::unique_ptr<dtNavMesh, NavMeshFree> mesh;
    std::unique_ptr<dtNavMeshQuery, NavQueryFree> query;
    std::unique_ptr<dtCrowd, CrowdFree> crowd;
    NavTileGrid grid;
    int crowdCapacity = 0;
    float crowdMaxRadius = 0;
    dtQueryFilter filter;

    /// Nearest polygon within the box `halfExtents` around `p`.
    bool Nearest(Vec3 p, Vec3 halfExtents, dtPolyRef& ref, Vec3& onMesh) const {
        if (!query) return false;
        ref = 0;
        const dtStatus status = query->findNearestPoly(glm::value_ptr(p), glm::value_ptr(halfExtents),
                                                       &filter, &ref, glm::value_ptr(onMesh));
        return dtStatusSucceed(status) && ref != 0;
    }

    /// Corner points of the straight path through `polys` from `start` to `end`.
    std::vector<Vec3> StraightPath(Vec3 start, Vec3 end, const dtPolyRef* polys, int count) const;
};

inline Vec3 ToVec3(const float* p) {
    return {p[0], p[1], p[2]};
}

}  // namespace hd::detail
