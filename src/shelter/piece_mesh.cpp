#include "shelter/piece_mesh.h"

#include "platform/render/occlusion_bake.h"

#include <algorithm>

namespace hd::shelter {
namespace {

struct Face {
    Vec3 normal, u, v;  // u × v = normal; corners at ±u ±v from the face centre
};

// Each face's corner axes chosen so (u, v) wind counter-clockwise seen from outside.
const Face kFaces[6] = {
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},   // top
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},  // bottom
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   // +x
    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  // -x
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   // +z
    {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},  // -z
};

void AddFace(Mesh& mesh, std::vector<uint32_t>& indices, const BoxPart& box, const Face& face) {
    const Vec3 half = box.size * 0.5f;
    const Vec3 centre = box.at + face.normal * half;
    const Vec3 u = face.u * half, v = face.v * half;
    const uint32_t base = uint32_t(mesh.vertices.size());
    const Vec3 corners[4] = {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
    const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        mesh.vertices.push_back(corners[k]);
        mesh.normals.push_back(face.normal);
        mesh.uvs.push_back(uv[k]);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

}  // namespace

BuiltMesh BuildBoxMesh(const std::string& name, const std::vector<BoxPart>& boxes) {
    BuiltMesh out;
    out.mesh = std::make_shared<Mesh>();
    out.mesh->name = name;
    std::vector<Bounds> occluders;
    std::vector<uint32_t> ownBox;  // per vertex
    for (const BoxPart& box : boxes) {
        const uint32_t index = uint32_t(occluders.size());
        occluders.push_back({box.at - box.size * 0.5f, box.at + box.size * 0.5f});
        auto it = std::find(out.materials.begin(), out.materials.end(), box.material);
        const size_t slot = size_t(it - out.materials.begin());
        if (it == out.materials.end()) {
            out.materials.push_back(box.material);
            out.mesh->subMeshes.emplace_back();
        }
        auto& indices = out.mesh->subMeshes[slot];
        if (box.topOnly) AddFace(*out.mesh, indices, box, kFaces[0]);
        else
            for (const Face& face : kFaces) AddFace(*out.mesh, indices, box, face);
        ownBox.resize(out.mesh->vertices.size(), index);
    }
    // Where the piece's own boxes meet (a table's legs under its top) the surface darkens.
    BakeOcclusion(*out.mesh, BoxOccluders(std::move(occluders)), ownBox);
    return out;
}

}  // namespace hd::shelter
