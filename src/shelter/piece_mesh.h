#pragma once
// Low-poly meshes made of boxes, one sub-mesh per material: the shelter's procedural models.
#include "platform/render/mesh.h"

#include <memory>
#include <string>
#include <vector>

namespace hd::shelter {

struct BoxPart {
    Vec3 size{1};
    Vec3 at{0};  ///< centre relative to the piece origin
    std::string material;
    bool topOnly = false;  ///< just the upper face (ground seen from above)
};

struct BuiltMesh {
    std::shared_ptr<Mesh> mesh;
    std::vector<std::string> materials;  ///< material of each sub-mesh
};

/// Boxes grouped by material in order of first use; normals face outward, UVs span each face;
/// vertex colours hold the occlusion of the piece's other boxes.
BuiltMesh BuildBoxMesh(const std::string& name, const std::vector<BoxPart>& boxes);

}  // namespace hd::shelter
