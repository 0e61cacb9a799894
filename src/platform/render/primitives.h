#pragma once
// Procedural primitive meshes (boxes, planes, spheres, cylinders) and objects showing them.
// Faces have their own vertices, so each face gets a flat normal and its own UVs.
#include "platform/core/engine.h"
#include "platform/render/mesh.h"

#include <memory>

namespace hd {

enum class PrimitiveType { Cube, Plane, Sphere, Cylinder, Limb, Torso, Head };

/// Unit-sized meshes centred on the origin: cube 1x1x1, plane 1x1 facing +Y, sphere and
/// cylinder of diameter 1 (cylinder height 1, along Y). The body shapes fill the same unit
/// box with smooth normals, so a character's part keeps its place and scale: a limb tapering
/// from its upper end to a rounded lower one with round joints at both, a torso (hips, waist,
/// chest, shoulders rounding into the neck) and a head with two dark eyes looking along +Z
/// (vertex colours; the other shapes are white).
std::shared_ptr<Mesh> MakePrimitiveMesh(PrimitiveType type);

/// A box of the given size with its bottom face at y = 0 when `grounded`.
std::shared_ptr<Mesh> MakeBoxMesh(Vec3 size, bool grounded = false);

/// An object with a MeshFilter and MeshRenderer for the primitive, drawn with `material`.
GameObject& CreatePrimitive(Engine& engine, PrimitiveType type, std::shared_ptr<Material> material,
                            std::string name = "Primitive");

}  // namespace hd
