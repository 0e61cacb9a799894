#include "platform/render/occlusion_bake.h"

#include <algorithm>
#include <cmath>

namespace hd {

BoxOccluders::BoxOccluders(std::vector<Bounds> boxes, OcclusionSettings settings)
    : boxes_(std::move(boxes)), settings_(settings), cell_(std::max(settings.reach * 2, 0.5f)) {
    // Each box is listed in every cell its reach-grown bounds touch, so a point looks in its
    // own cell only.
    for (uint32_t i = 0; i < boxes_.size(); ++i) {
        const Vec3 lo = glm::floor((boxes_[i].min - settings_.reach) / cell_);
        const Vec3 hi = glm::floor((boxes_[i].max + settings_.reach) / cell_);
        for (int x = int(lo.x); x <= int(hi.x); ++x)
            for (int y = int(lo.y); y <= int(hi.y); ++y)
                for (int z = int(lo.z); z <= int(hi.z); ++z) grid_[CellKey(x, y, z)].push_back(i);
    }
}

int64_t BoxOccluders::CellKey(int x, int y, int z) const {
    return (int64_t(x) & 0x1fffff) | (int64_t(y) & 0x1fffff) << 21 | (int64_t(z) & 0x1fffff) << 42;
}

float BoxOccluders::At(Vec3 point, Vec3 normal, uint32_t own) const {
    const Vec3 c = glm::floor(point / cell_);
    const auto it = grid_.find(CellKey(int(c.x), int(c.y), int(c.z)));
    if (it == grid_.end()) return 1;
    const float reach = std::max(settings_.reach, 1e-3f);
    float occlusion = 0;
    for (uint32_t i : it->second) {
        if (i == own) continue;
        const Bounds& b = boxes_[i];
        const Vec3 nearest = glm::clamp(point, b.min, b.max);
        const float distance = glm::length(point - nearest);
        if (distance >= reach) continue;
        // How far the box rises over the surface's plane: a box behind it, or level with it
        // (the next floor tile), hides nothing of the sky the vertex sees.
        const Vec3 support{normal.x > 0 ? b.max.x : b.min.x, normal.y > 0 ? b.max.y : b.min.y,
                           normal.z > 0 ? b.max.z : b.min.z};
        const float rise = glm::dot(normal, support - point);
        if (rise <= 1e-3f) continue;
        const float facing = std::min(1.f, rise * 2);  // half a unit over the surface counts fully
        const float near = 1 - distance / reach;
        occlusion += settings_.strength * facing * near * near;
    }
    return std::max(settings_.darkest, 1 - occlusion);
}

void BakeOcclusion(Mesh& mesh, const BoxOccluders& occluders, std::span<const uint32_t> own) {
    if (mesh.colors.size() != mesh.vertices.size()) mesh.colors.assign(mesh.vertices.size(), Color{});
    const bool hasNormals = mesh.normals.size() == mesh.vertices.size();
    if (!hasNormals) mesh.RecalculateNormals();
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
        const float open = occluders.At(mesh.vertices[v], mesh.normals[v], v < own.size() ? own[v] : BoxOccluders::kNone);
        Color& c = mesh.colors[v];
        c = {c.r * open, c.g * open, c.b * open, c.a};
    }
    ++mesh.version;
}

}  // namespace hd
