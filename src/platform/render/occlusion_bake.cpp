#include "platform/render/occlusion_bake.h"

#include "platform/core/parallel.h"

#include <algorithm>
#include <cmath>

namespace hd {

BoxOccluders::BoxOccluders(std::vector<Bounds> boxes, OcclusionSettings settings)
    : boxes_(std::move(boxes)), settings_(settings), cell_(std::max(settings.reach * 2, 0.5f)) {
    if (boxes_.empty()) return;
    // A dense grid over the boxes grown by the reach; each box is listed in every cell its
    // grown bounds touch, so a point looks in its own cell only. Cells are one flat list.
    Vec3 lo = boxes_[0].min, hi = boxes_[0].max;
    for (const Bounds& b : boxes_) {
        lo = glm::min(lo, b.min);
        hi = glm::max(hi, b.max);
    }
    origin_ = lo - settings_.reach;
    for (int a = 0; a < 3; ++a) dims_[a] = std::max(1, int((hi[a] + settings_.reach - origin_[a]) / cell_) + 1);
    auto cellRange = [&](const Bounds& b, IVec3& first, IVec3& last) {
        for (int a = 0; a < 3; ++a) {
            first[a] = std::clamp(int((b.min[a] - settings_.reach - origin_[a]) / cell_), 0, dims_[a] - 1);
            last[a] = std::clamp(int((b.max[a] + settings_.reach - origin_[a]) / cell_), 0, dims_[a] - 1);
        }
    };
    start_.assign(size_t(dims_.x) * size_t(dims_.y) * size_t(dims_.z) + 1, 0);
    IVec3 first, last;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<uint32_t> fill;
        if (pass == 1) {
            for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
            entries_.resize(start_.back());
            fill.assign(start_.begin(), start_.end() - 1);
        }
        for (uint32_t i = 0; i < boxes_.size(); ++i) {
            cellRange(boxes_[i], first, last);
            for (int z = first.z; z <= last.z; ++z)
                for (int y = first.y; y <= last.y; ++y)
                    for (int x = first.x; x <= last.x; ++x) {
                        const size_t c = CellIndex(x, y, z);
                        if (pass == 0) ++start_[c + 1];
                        else entries_[fill[c]++] = i;
                    }
        }
    }
}

size_t BoxOccluders::CellIndex(int x, int y, int z) const {
    return (size_t(z) * size_t(dims_.y) + size_t(y)) * size_t(dims_.x) + size_t(x);
}

float BoxOccluders::At(Vec3 point, Vec3 normal, uint32_t own) const {
    if (start_.empty()) return 1;
    IVec3 c;
    for (int a = 0; a < 3; ++a) {
        const float f = (point[a] - origin_[a]) / cell_;
        if (f < 0 || f >= float(dims_[a])) return 1;
        c[a] = int(f);
    }
    const size_t cell = CellIndex(c.x, c.y, c.z);
    const float reach = std::max(settings_.reach, 1e-3f);
    float occlusion = 0;
    for (uint32_t k = start_[cell]; k < start_[cell + 1]; ++k) {
        const uint32_t i = entries_[k];
        if (i == own) continue;
        const Bounds& b = boxes_[i];
        // How far the box rises over the surface's plane: a box behind it, or level with it
        // (the next floor tile), hides nothing of the sky the vertex sees.
        const Vec3 support{normal.x > 0 ? b.max.x : b.min.x, normal.y > 0 ? b.max.y : b.min.y,
                           normal.z > 0 ? b.max.z : b.min.z};
        const float rise = glm::dot(normal, support - point);
        if (rise <= 1e-3f) continue;
        const Vec3 d = point - glm::clamp(point, b.min, b.max);
        const float distanceSquared = glm::dot(d, d);
        if (distanceSquared >= reach * reach) continue;
        const float facing = std::min(1.f, rise * 2);  // half a unit over the surface counts fully
        const float near = 1 - std::sqrt(distanceSquared) / reach;
        occlusion += settings_.strength * facing * near * near;
    }
    return std::max(settings_.darkest, 1 - occlusion);
}

void BakeOcclusion(Mesh& mesh, const BoxOccluders& occluders, std::span<const uint32_t> own) {
    const bool boundsKept = mesh.boundsVersion == mesh.version;  // still true: no vertex moves
    if (mesh.colors.size() != mesh.vertices.size()) mesh.colors.assign(mesh.vertices.size(), Color{});
    const bool hasNormals = mesh.normals.size() == mesh.vertices.size();
    if (!hasNormals) mesh.RecalculateNormals();
    // Each vertex is worked out alone, so a floor's merge shares its vertices among threads.
    ParallelFor(mesh.vertices.size(), 4096, [&](size_t begin, size_t end) {
        for (size_t v = begin; v < end; ++v) {
            const float open =
                occluders.At(mesh.vertices[v], mesh.normals[v], v < own.size() ? own[v] : BoxOccluders::kNone);
            Color& c = mesh.colors[v];
            c = {c.r * open, c.g * open, c.b * open, c.a};
        }
    });
    ++mesh.version;
    if (boundsKept) mesh.boundsVersion = mesh.version;
}

}  // namespace hd
