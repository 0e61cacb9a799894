#pragma once
// Mesh and material data, and the two components that put a mesh in the world.
// Pure data: no graphics API here, so generators, physics and navigation use it headless.
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/surface_kind.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hd {

class Texture;

struct Bounds {
    Vec3 min{0};
    Vec3 max{0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    void Encapsulate(Vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

/// The box holding `local` after `localToWorld`.
Bounds TransformBounds(const Bounds& local, const Mat4& localToWorld);

/// Vertices with optional normals, UVs and colours, and one index list (triangles) per sub-mesh.
/// Sub-mesh i is drawn with material i of its MeshRenderer.
struct Mesh {
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;   ///< empty, or one per vertex
    std::vector<Vec2> uvs;       ///< empty, or one per vertex
    std::vector<Color> colors;   ///< empty, or one per vertex
    std::vector<std::vector<uint32_t>> subMeshes;
    /// Bumped by whoever edits the mesh, so GPU copies know to re-upload.
    uint64_t version = 1;
    /// The vertices' box as of `boundsVersion`, when whoever made the mesh kept it (a floor's
    /// merge does, on its worker, so the first frame that draws the mesh need not walk it).
    Bounds keptBounds{};
    uint64_t boundsVersion = 0;

    size_t triangleCount() const {
        size_t n = 0;
        for (const auto& s : subMeshes) n += s.size() / 3;
        return n;
    }
    Bounds ComputeBounds() const {
        Bounds b;
        if (vertices.empty()) return b;
        b.min = b.max = vertices[0];
        for (Vec3 v : vertices) b.Encapsulate(v);
        return b;
    }
    /// The kept box if it is of this version, else the box worked out now.
    Bounds CurrentBounds() const { return boundsVersion == version ? keptBounds : ComputeBounds(); }
    /// Smooth normals from the triangles (area weighted); triangles naming missing vertices are skipped.
    void RecalculateNormals();
};

/// Surface look of a sub-mesh. `texture` is a resource path ("" for none); a texture set in
/// `mainTexture` (one written pixel by pixel, say) is used instead of the path. A `surface`
/// kind draws the kind's procedural maps tinted by `color` where no texture is given;
/// `triplanar` maps the texture by world position (for merged meshes whose own UVs do not
/// line up), `unitsPerRepeat` world units per repeat, offset and scale applied on top.
struct Material {
    std::string name;
    Color color{1, 1, 1, 1};
    SurfaceKind surface = SurfaceKind::none;
    bool triplanar = false;
    float unitsPerRepeat = 2;
    std::string texture;
    std::shared_ptr<Texture> mainTexture;
    Vec2 textureOffset{0};
    Vec2 textureScale{1};
    bool unlit = false;
    bool transparent = false;
};

/// Holds the mesh an object shows (and that mesh colliders and navigation may read).
class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> mesh;
};

/// Draws the object's MeshFilter mesh with one material per sub-mesh.
class MeshRenderer : public Component {
public:
    std::vector<std::shared_ptr<Material>> materials;
    bool castShadows = true;
    bool receiveShadows = true;
    /// Geometry the navigation builder reads even without a collider (open-world ground).
    bool navigationInput = false;
};

}  // namespace hd
