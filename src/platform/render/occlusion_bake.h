#pragma once
// Ambient occlusion baked into vertex colours, from boxes standing near each vertex: a piece's
// own boxes when its mesh is built, and the neighbouring pieces' bounds when a floor is merged
// (walls over the floor's edge, furniture over its feet). Cheap enough for the floor load: a
// dense grid finds the few boxes within reach of a vertex, and each box counts by how near it is and
// how far it rises over the vertex's side.
#include "platform/render/mesh.h"

#include <cstdint>
#include <span>
#include <vector>

namespace hd {

struct OcclusionSettings {
    float reach = 1.5f;     ///< boxes farther than this from a vertex do not darken it
    float strength = 0.3f;  ///< darkening by one box touching the vertex, straight over it
    float darkest = 0.4f;   ///< no vertex is darker than this
};

class BoxOccluders {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    explicit BoxOccluders(std::vector<Bounds> boxes, OcclusionSettings settings = {});

    /// How open the point is, `settings.darkest`..1 (1: nothing near). Box `own` (the one the
    /// point lies on) does not count.
    float At(Vec3 point, Vec3 normal, uint32_t own = kNone) const;

    size_t size() const { return boxes_.size(); }

private:
    size_t CellIndex(int x, int y, int z) const;

    std::vector<Bounds> boxes_;
    OcclusionSettings settings_;
    float cell_;
    Vec3 origin_{0};
    IVec3 dims_{0};
    std::vector<uint32_t> start_;    // cell c lists entries_[start_[c]] .. entries_[start_[c + 1]]
    std::vector<uint32_t> entries_;  // box indices
};

/// Multiplies the mesh's vertex colours (white where it has none) by the occlusion at each
/// vertex; vertex v lies on box `own[v]` (`BoxOccluders::kNone` for none; `own` may be empty).
void BakeOcclusion(Mesh& mesh, const BoxOccluders& occluders, std::span<const uint32_t> own);

}  // namespace hd
