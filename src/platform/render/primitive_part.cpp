/*
 * Gives a template-built object its visible shape and registers the render components whose fields
 * can be set by name. Awake turns the part's fields into a mesh filter, a renderer and, where
 * wanted, a glow. Mesh and material come from two caches that last the whole run, so parts with
 * equal fields hold the same objects, and a change to one of those shows on all of them. Fields
 * have to be set before Awake, since nothing here reads them again.
 */
#include "platform/render/primitive_part.h"

#include "platform/render/hit_flash.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh.h"
#include "platform/render/particles.h"
#include "platform/template/template.h"

#include <map>
#include <tuple>

namespace hd {
namespace {

/// One mesh per shape and size and one material per colour, shared by every part.
std::shared_ptr<Mesh> SizedMesh(PrimitiveType shape, Vec3 size) {
    // Sizes are compared as exact floats, so two that differ in the last bit get a mesh each.
    // Entries are never dropped: the cache grows with the number of distinct sizes.
    static std::map<std::tuple<int, float, float, float>, std::shared_ptr<Mesh>> cache;
    auto& mesh = cache[{int(shape), size.x, size.y, size.z}];
    if (!mesh) {
        auto unit = MakePrimitiveMesh(shape);
        mesh = std::make_shared<Mesh>(*unit);
        // The size is baked into the vertices, leaving the object's own scale alone: a cube of
        // size (2, 1, 1) has its x corners moved from ±0.5 to ±1.
        for (Vec3& v : mesh->vertices) v *= size;
    }
    return mesh;
}

std::shared_ptr<Material> ColourMaterial(Color c, bool unlit, SurfaceKind surface, bool triplanar) {
    static std::map<std::tuple<float, float, float, float, bool, int, bool>, std::shared_ptr<Material>> cache;
    // A new key yields a null pointer, filled in below through the reference, so the next call
    // with the same values finds it.
    auto& material = cache[{c.r, c.g, c.b, c.a, unlit, int(surface), triplanar}];
    if (!material) {
        material = std::make_shared<Material>();
        material->color = c;
        material->unlit = unlit;
        material->surface = surface;
        // World mapping only takes effect together with a surface; a plain colour leaves it off.
        material->triplanar = triplanar && surface != SurfaceKind::none;
        material->name = "Part";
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
    // Takes each name from SurfaceKindName, so the registered names can't drift from the ones that
    // function gives.
    auto kind = [](SurfaceKind k) { return std::pair{SurfaceKindName(k), k}; };
    registry.Enum<SurfaceKind>("SurfaceKind", {kind(SurfaceKind::none), kind(SurfaceKind::concrete), kind(SurfaceKind::tiles),
                                               kind(SurfaceKind::paintedMetal), kind(SurfaceKind::rustedMetal),
                                               kind(SurfaceKind::wood), kind(SurfaceKind::fabric), kind(SurfaceKind::skin),
                                               kind(SurfaceKind::soil), kind(SurfaceKind::grass), kind(SurfaceKind::asphalt)});
    registry.Component<PrimitivePart>("PrimitivePart")
        .Field("shape", &PrimitivePart::shape)
        .Field("size", &PrimitivePart::size)
        .Field("color", &PrimitivePart::color)
        .Field("unlit", &PrimitivePart::unlit)
        .Field("glow", &PrimitivePart::glow)
        .Field("surface", &PrimitivePart::surface)
        .Field("triplanar", &PrimitivePart::triplanar);
    registry.Component<WornOn>("WornOn").Field("part", &WornOn::part);
}

void PrimitivePart::Awake() {
    // An object that already has a mesh filter keeps its look: it gets no mesh, material or glow
    // from the part.
    if (gameObject().GetComponent<MeshFilter>()) return;
    gameObject().AddComponent<MeshFilter>().mesh = SizedMesh(shape, size);
    gameObject().AddComponent<MeshRenderer>().materials = {ColourMaterial(color, unlit, surface, triplanar)};
    // Alpha is not tested, so the default (0, 0, 0, 1) adds no Glow component, while any one
    // channel above zero does.
    if (glow.r > 0 || glow.g > 0 || glow.b > 0) gameObject().AddComponent<Glow>().color = glow;
}

void RegisterRenderTypes(Registry& registry) {
    PrimitivePart::Register(registry);
    registry.Component<LineRenderer>("LineRenderer")
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor)
        .Field("loop", &LineRenderer::loop)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace);
    // Covers the settings only; contact listeners are functions and have to be added in code
    // through AddContactListener.
    registry.Component<ParticleSystem>("ParticleSystem")
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("loop", &ParticleSystem::loop)
        .Field("duration", &ParticleSystem::duration)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("endSize", &ParticleSystem::endSize)
        .Field("coneAngle", &ParticleSystem::coneAngle)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("collision", &ParticleSystem::collision)
        .Field("collidesWith", &ParticleSystem::collidesWith);
}

}  // namespace hd
