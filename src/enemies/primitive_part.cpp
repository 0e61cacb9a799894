/*
 * Gives an object the mesh and material of a plain coloured solid when it awakes. Both come from
 * caches that last as long as the program, so parts with equal values hold the same objects, and
 * changing a mesh or material through one part changes it for the others that share it.
 */
#include "enemies/primitive_part.h"

#include "platform/render/mesh.h"
#include "platform/template/template.h"

#include <map>
#include <tuple>

namespace hd {
namespace {

/// One mesh per shape and size and one material per colour, shared by every part.
std::shared_ptr<Mesh> SizedMesh(PrimitiveType shape, Vec3 size) {
    static std::map<std::tuple<int, float, float, float>, std::shared_ptr<Mesh>> cache;
    // Sizes are compared exactly: 0.5 and 0.501 make two meshes. A new key starts as a null
    // pointer, which the test below fills.
    auto& mesh = cache[{int(shape), size.x, size.y, size.z}];
    if (!mesh) {
        auto unit = MakePrimitiveMesh(shape);
        // Scaling works on a copy, so the unit mesh keeps its size. With size (1, 2, 1) a vertex
        // at (0.5, 0.5, 0.5) moves to (0.5, 1, 0.5).
        mesh = std::make_shared<Mesh>(*unit);
        for (Vec3& v : mesh->vertices) v *= size;
    }
    return mesh;
}

std::shared_ptr<Material> ColourMaterial(Color c) {
    static std::map<std::tuple<float, float, float, float>, std::shared_ptr<Material>> cache;
    auto& material = cache[{c.r, c.g, c.b, c.a}];
    if (!material) {
        material = std::make_shared<Material>();
        material->color = c;
        material->name = "EnemyPart";
    }
    return material;
}

}  // namespace

void PrimitivePart::Register(Registry& registry) {
    registry.Enum<PrimitiveType>("PrimitiveType", {{"Cube", PrimitiveType::Cube},
                                                   {"Plane", PrimitiveType::Plane},
                                                   {"Sphere", PrimitiveType::Sphere},
                                                   {"Cylinder", PrimitiveType::Cylinder},
                                                   {"Limb", PrimitiveType::Limb},
                                                   {"Torso", PrimitiveType::Torso},
                                                   {"Head", PrimitiveType::Head}});
    registry.Component<PrimitivePart>("PrimitivePart")
        .Field("shape", &PrimitivePart::shape)
        .Field("size", &PrimitivePart::size)
        .Field("color", &PrimitivePart::color);
}

void PrimitivePart::Awake() {
    // An object that already has a mesh keeps it, and its material too.
    if (gameObject().GetComponent<MeshFilter>()) return;
    gameObject().AddComponent<MeshFilter>().mesh = SizedMesh(shape, size);
    gameObject().AddComponent<MeshRenderer>().materials = {ColourMaterial(color)};
}

}  // namespace hd
