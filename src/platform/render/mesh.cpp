/*
 * Fits boxes around transformed boxes and rebuilds a mesh's smooth normals from its triangles.
 */
#include "platform/render/mesh.h"

namespace hd {

Bounds TransformBounds(const Bounds& local, const Mat4& m) {
    const Vec3 center = Vec3(m * Vec4(local.center(), 1));
    const Vec3 half = local.size() * 0.5f;
    Vec3 extent(0);
    // Absolute values make every axis widen the box: a square of half size 1 turned 45 degrees
    // gets 0.707 + 0.707 = 1.414.
    for (int axis = 0; axis < 3; ++axis) extent += glm::abs(Vec3(m[axis])) * half[axis];
    return Bounds{center - extent, center + extent};
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vec3(0));
    const size_t count = vertices.size();
    for (const auto& indices : subMeshes) {
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            if (a >= count || b >= count || c >= count) continue;  // a broken triangle adds nothing
            // Kept at full length, twice the triangle's area, so larger triangles weigh more.
            const Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    for (Vec3& n : normals) {
        const float len = glm::length(n);
        // Vertices without a usable sum point up instead of dividing by zero.
        n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
    }
    ++version;
}

}  // namespace hd
