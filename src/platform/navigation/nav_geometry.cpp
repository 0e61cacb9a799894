#include "platform/navigation/navigation.h"

namespace hd {

Bounds NavGeometry::ComputeBounds() const {
    Bounds b;
    if (vertices.empty()) return b;
    b.min = b.max = vertices[0];
    for (Vec3 v : vertices) b.Encapsulate(v);
    return b;
}

void NavGeometry::AddTriangles(const std::vector<Vec3>& localVertices, const std::vector<uint32_t>& triangles,
                               const Mat4& toWorld) {
    const auto base = uint32_t(vertices.size());
    for (Vec3 v : localVertices) vertices.push_back(Vec3(toWorld * Vec4(v, 1)));
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        // Indices past the vertex list would read outside it; such triangles are skipped.
        if (triangles[i] >= localVertices.size() || triangles[i + 1] >= localVertices.size() ||
            triangles[i + 2] >= localVertices.size())
            continue;
        for (size_t k = 0; k < 3; ++k) indices.push_back(base + triangles[i + k]);
    }
}

void NavGeometry::AddMesh(const Mesh& mesh, const Mat4& toWorld) {
    for (const auto& sub : mesh.subMeshes) AddTriangles(mesh.vertices, sub, toWorld);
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
