#include "platform/navigation/navigation.h"

#include "platform/core/parallel.h"

#include <algorithm>

namespace hd {

Bounds NavGeometry::ComputeBounds() const {
    Bounds b;
    if (vertices.empty()) return b;
    b.min = b.max = vertices[0];
    // The chunks' boxes joined are the same box, whichever thread took which chunk.
    constexpr size_t kChunk = 16384;
    std::vector<Bounds> chunks((vertices.size() + kChunk - 1) / kChunk, b);
    ParallelFor(vertices.size(), kChunk, [&](size_t begin, size_t end) {
        Bounds& chunk = chunks[begin / kChunk];
        for (size_t i = begin; i < end; ++i) chunk.Encapsulate(vertices[i]);
    });
    for (const Bounds& chunk : chunks) {
        b.Encapsulate(chunk.min);
        b.Encapsulate(chunk.max);
    }
    return b;
}

namespace {

/// Makes room for `more` elements, growing geometrically: reserving the exact sum on every
/// call would copy the whole list again for each mesh added.
template <typename T>
void Grow(std::vector<T>& list, size_t more) {
    if (list.size() + more > list.capacity()) list.reserve(std::max(list.size() + more, 2 * list.capacity()));
}

/// Appends the triangles of `triangles` whose corners all lie in the `count` vertices from
/// `base` on; indices past them would read outside the list, so such triangles are skipped.
void AppendIndices(std::vector<uint32_t>& indices, const std::vector<uint32_t>& triangles, uint32_t base,
                   size_t count) {
    Grow(indices, triangles.size());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        if (triangles[i] >= count || triangles[i + 1] >= count || triangles[i + 2] >= count) continue;
        for (size_t k = 0; k < 3; ++k) indices.push_back(base + triangles[i + k]);
    }
}

}  // namespace

void NavGeometry::AddTriangles(const std::vector<Vec3>& localVertices, const std::vector<uint32_t>& triangles,
                               const Mat4& toWorld) {
    const auto base = uint32_t(vertices.size());
    Grow(vertices, localVertices.size());
    for (Vec3 v : localVertices) vertices.push_back(Vec3(toWorld * Vec4(v, 1)));
    AppendIndices(indices, triangles, base, localVertices.size());
}

void NavGeometry::AddMesh(const Mesh& mesh, const Mat4& toWorld) {
    // The sub-meshes share one vertex list: it goes in once.
    const auto base = uint32_t(vertices.size());
    Grow(vertices, mesh.vertices.size());
    for (Vec3 v : mesh.vertices) vertices.push_back(Vec3(toWorld * Vec4(v, 1)));
    for (const auto& sub : mesh.subMeshes) AppendIndices(indices, sub, base, mesh.vertices.size());
}

void NavGeometry::AddMeshes(const std::vector<std::pair<const Mesh*, Mat4>>& meshes) {
    size_t moreVertices = 0, moreIndices = 0;
    for (const auto& [mesh, toWorld] : meshes) {
        moreVertices += mesh->vertices.size();
        for (const auto& sub : mesh->subMeshes) moreIndices += sub.size();
    }
    Grow(indices, moreIndices);
    // Each mesh's vertices have a range of their own, so the meshes are placed side by side.
    std::vector<size_t> start(meshes.size());
    size_t end = vertices.size();
    for (size_t i = 0; i < meshes.size(); ++i) {
        start[i] = end;
        end += meshes[i].first->vertices.size();
    }
    Grow(vertices, moreVertices);
    vertices.resize(end);
    ParallelFor(meshes.size(), 1, [&](size_t begin, size_t stop) {
        for (size_t i = begin; i < stop; ++i) {
            const auto& [mesh, toWorld] = meshes[i];
            Vec3* out = vertices.data() + start[i];
            for (Vec3 v : mesh->vertices) *out++ = Vec3(toWorld * Vec4(v, 1));
        }
    });
    // So do the sub-meshes' triangles: each one's whole triangles are counted, then copied to
    // their place side by side, in the order they would have been appended.
    struct Sub {
        const std::vector<uint32_t>* triangles;
        uint32_t base;
        size_t count, kept = 0, at = 0;
    };
    std::vector<Sub> subs;
    for (size_t i = 0; i < meshes.size(); ++i)
        for (const auto& sub : meshes[i].first->subMeshes)
            subs.push_back({&sub, uint32_t(start[i]), meshes[i].first->vertices.size()});
    const auto whole = [](const Sub& s, size_t t) {
        const auto& tri = *s.triangles;
        return tri[t] < s.count && tri[t + 1] < s.count && tri[t + 2] < s.count;
    };
    ParallelFor(subs.size(), 1, [&](size_t begin, size_t stop) {
        for (size_t k = begin; k < stop; ++k)
            for (size_t t = 0; t + 2 < subs[k].triangles->size(); t += 3) subs[k].kept += whole(subs[k], t) ? 3 : 0;
    });
    size_t at = indices.size();
    for (Sub& s : subs) {
        s.at = at;
        at += s.kept;
    }
    indices.resize(at);
    ParallelFor(subs.size(), 1, [&](size_t begin, size_t stop) {
        for (size_t k = begin; k < stop; ++k) {
            const Sub& s = subs[k];
            uint32_t* out = indices.data() + s.at;
            for (size_t t = 0; t + 2 < s.triangles->size(); t += 3)
                if (whole(s, t))
                    for (size_t c = 0; c < 3; ++c) *out++ = s.base + (*s.triangles)[t + c];
        }
    });
}

void NavGeometry::AddBox(const Mat4& toWorld, Vec3 size) {
    const Vec3 h = size * 0.5f;
    const std::vector<Vec3> corners{{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z},
                                    {-h.x, -h.y, h.z},  {-h.x, h.y, -h.z}, {h.x, h.y, -h.z},
                                    {h.x, h.y, h.z},    {-h.x, h.y, h.z}};
    // Counter-clockwise seen from outside (Recast takes upward-facing triangles as floor).
    const std::vector<uint32_t> faces{4, 6, 5, 4, 7, 6,   // top
                                      0, 1, 2, 0, 2, 3,   // bottom
                                      0, 4, 5, 0, 5, 1,   // -z
                                      3, 2, 6, 3, 6, 7,   // +z
                                      0, 3, 7, 0, 7, 4,   // -x
                                      1, 5, 6, 1, 6, 2};  // +x
    AddTriangles(corners, faces, toWorld);
}

float NavPath::Length() const {
    float length = 0;
    for (size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
    return length;
}

}  // namespace hd
