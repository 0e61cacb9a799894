#include "platform/render/primitives.h"

#include <cmath>

namespace hd {
namespace {

/// Adds a quad facing `n`; UVs run a (0,0), b (1,0), c (1,1), d (0,1).
void AddQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    const uint32_t base = uint32_t(m.vertices.size());
    for (Vec3 v : {a, b, c, d}) {
        m.vertices.push_back(v);
        m.normals.push_back(n);
    }
    for (Vec2 uv : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}) m.uvs.push_back(uv);
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.subMeshes[0].push_back(base + i);
}

std::shared_ptr<Mesh> NewMesh(std::string name) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::move(name);
    mesh->subMeshes.resize(1);
    return mesh;
}

std::shared_ptr<Mesh> Sphere(int rings, int segments) {
    auto m = NewMesh("Sphere");
    for (int r = 0; r <= rings; ++r) {
        const float v = float(r) / float(rings);
        const float theta = v * glm::pi<float>();
        for (int s = 0; s <= segments; ++s) {
            const float u = float(s) / float(segments);
            const float phi = u * glm::two_pi<float>();
            const Vec3 n(std::sin(theta) * std::cos(phi), -std::cos(theta), std::sin(theta) * std::sin(phi));
            m->vertices.push_back(n * 0.5f);
            m->normals.push_back(n);
            m->uvs.push_back({u, v});
        }
    }
    const uint32_t row = uint32_t(segments + 1);
    for (uint32_t r = 0; r < uint32_t(rings); ++r)
        for (uint32_t s = 0; s < uint32_t(segments); ++s) {
            const uint32_t a = r * row + s, b = a + row;
            for (uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) m->subMeshes[0].push_back(i);
        }
    return m;
}

std::shared_ptr<Mesh> Cylinder(int segments) {
    auto m = NewMesh("Cylinder");
    for (int s = 0; s < segments; ++s) {
        const float a0 = glm::two_pi<float>() * float(s) / float(segments);
        const float a1 = glm::two_pi<float>() * float(s + 1) / float(segments);
        const Vec3 p0(std::cos(a0) * 0.5f, 0, std::sin(a0) * 0.5f), p1(std::cos(a1) * 0.5f, 0, std::sin(a1) * 0.5f);
        const Vec3 up(0, 0.5f, 0);
        // Side with smooth normals, then the two caps as thin fans of triangles.
        const uint32_t base = uint32_t(m->vertices.size());
        for (Vec3 v : {p0 - up, p1 - up, p1 + up, p0 + up}) {
            m->vertices.push_back(v);
            m->normals.push_back(glm::normalize(Vec3(v.x, 0, v.z)));
        }
        for (Vec2 uv : {Vec2(float(s) / float(segments), 0), Vec2(float(s + 1) / float(segments), 0),
                        Vec2(float(s + 1) / float(segments), 1), Vec2(float(s) / float(segments), 1)})
            m->uvs.push_back(uv);
        for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) m->subMeshes[0].push_back(base + i);
        for (float y : {0.5f, -0.5f}) {
            const uint32_t cap = uint32_t(m->vertices.size());
            const Vec3 n(0, y > 0 ? 1 : -1, 0);
            for (Vec3 v : {Vec3(0, y, 0), Vec3(p0.x, y, p0.z), Vec3(p1.x, y, p1.z)}) {
                m->vertices.push_back(v);
                m->normals.push_back(n);
                m->uvs.push_back(Vec2(v.x, v.z) + 0.5f);
            }
            for (uint32_t i : {0u, 1u, 2u}) m->subMeshes[0].push_back(cap + i);
        }
    }
    return m;
}

/// A surface of revolution about Y from y = -0.5 to 0.5: `radius(t)` (t 0 at the bottom, 1 at
/// the top) in units of the half width, an ellipse `depth` deep. Normals come from the
/// triangles, so the shape reads smooth.
template <typename Radius>
std::shared_ptr<Mesh> Lathe(const char* name, int rings, int segments, float depth, Radius radius, Color colour = {}) {
    auto m = NewMesh(name);
    for (int r = 0; r <= rings; ++r) {
        const float t = float(r) / float(rings);
        const float rad = 0.5f * radius(t);
        for (int s = 0; s <= segments; ++s) {
            const float phi = glm::two_pi<float>() * float(s) / float(segments);
            m->vertices.push_back({std::cos(phi) * rad, t - 0.5f, std::sin(phi) * rad * depth});
            m->uvs.push_back({float(s) / float(segments), t});
            m->colors.push_back(colour);
        }
    }
    const uint32_t row = uint32_t(segments + 1);
    for (uint32_t r = 0; r < uint32_t(rings); ++r)
        for (uint32_t s = 0; s < uint32_t(segments); ++s) {
            const uint32_t a = r * row + s, b = a + row;
            // Counter-clockwise seen from outside, so the normals face out.
            for (uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) m->subMeshes[0].push_back(i);
        }
    m->RecalculateNormals();
    // The seam's two columns share places: give them one normal so no crease shows.
    for (uint32_t r = 0; r <= uint32_t(rings); ++r) {
        Vec3& first = m->normals[r * row];
        Vec3& last = m->normals[r * row + uint32_t(segments)];
        first = last = glm::normalize(first + last);
    }
    return m;
}

/// 0 at both ends, rising like a quarter circle over `cap` of the length at each end.
float Rounded(float t, float cap) {
    const auto quarter = [](float x) { return std::sqrt(std::max(0.f, 1 - (1 - x) * (1 - x))); };
    if (t < cap) return quarter(t / cap);
    if (t > 1 - cap) return quarter((1 - t) / cap);
    return 1;
}

std::shared_ptr<Mesh> Limb() {
    // Full width at the upper joint, tapering to 70% towards the lower one.
    return Lathe("Limb", 14, 12, 1, [](float t) { return (0.7f + 0.3f * t) * Rounded(t, 0.18f); });
}

std::shared_ptr<Mesh> Torso() {
    return Lathe("Torso", 16, 16, 0.9f, [](float t) {
        // Hips, a narrower waist, the chest, then shoulders rounding over into the neck.
        const float body = t < 0.45f ? 0.88f - 0.1f * std::sin(t / 0.45f * glm::pi<float>())
                                     : 0.88f + 0.12f * std::sin(std::min(1.f, (t - 0.45f) / 0.4f) * glm::half_pi<float>());
        const float shoulders = t > 0.82f ? std::sqrt(std::max(0.f, 1 - std::pow((t - 0.82f) / 0.18f, 2.f))) : 1;
        const float hips = t < 0.08f ? std::sqrt(std::max(0.f, 1 - std::pow((0.08f - t) / 0.08f, 2.f))) : 1;
        const float neck = t < 1 ? 0.3f : 0;
        return body * std::max(shoulders, neck) * hips;
    });
}

std::shared_ptr<Mesh> Head() {
    // A slightly egg-shaped head, the jaw narrower than the crown.
    auto m = Lathe("Head", 14, 18, 0.95f, [](float t) {
        const float round = std::sqrt(std::max(0.f, 1 - std::pow(2 * t - 1, 2.f)));
        return round * (0.9f + 0.1f * t);
    });
    // Two eyes, small dark lenses standing out of the face.
    for (float side : {-1.f, 1.f}) {
        auto eye = Lathe("Eye", 4, 8, 1, [](float t) { return std::sqrt(std::max(0.f, 1 - std::pow(2 * t - 1, 2.f))); },
                         Color{0.06f, 0.05f, 0.05f, 1});
        const uint32_t base = uint32_t(m->vertices.size());
        for (size_t v = 0; v < eye->vertices.size(); ++v) {
            // Each eye is a sphere 0.14 across, set into the front of the head.
            m->vertices.push_back(eye->vertices[v] * 0.14f + Vec3(side * 0.17f, 0.08f, 0.41f));
            m->normals.push_back(eye->normals[v]);
            m->uvs.push_back(eye->uvs[v]);
            m->colors.push_back(eye->colors[v]);
        }
        for (uint32_t i : eye->subMeshes[0]) m->subMeshes[0].push_back(base + i);
    }
    return m;
}

}  // namespace

std::shared_ptr<Mesh> MakeBoxMesh(Vec3 size, bool grounded) {
    auto m = NewMesh("Box");
    const Vec3 h = size * 0.5f;
    const Vec3 o = grounded ? Vec3(0, h.y, 0) : Vec3(0);
    auto P = [&](float x, float y, float z) { return o + Vec3(x * h.x, y * h.y, z * h.z); };
    // Each face's u runs to the right and v up as seen from outside (+X right, +Y up, +Z ahead).
    AddQuad(*m, P(1, -1, 1), P(-1, -1, 1), P(-1, 1, 1), P(1, 1, 1), {0, 0, 1});
    AddQuad(*m, P(-1, -1, -1), P(1, -1, -1), P(1, 1, -1), P(-1, 1, -1), {0, 0, -1});
    AddQuad(*m, P(1, -1, -1), P(1, -1, 1), P(1, 1, 1), P(1, 1, -1), {1, 0, 0});
    AddQuad(*m, P(-1, -1, 1), P(-1, -1, -1), P(-1, 1, -1), P(-1, 1, 1), {-1, 0, 0});
    AddQuad(*m, P(-1, 1, -1), P(1, 1, -1), P(1, 1, 1), P(-1, 1, 1), {0, 1, 0});
    AddQuad(*m, P(-1, -1, 1), P(1, -1, 1), P(1, -1, -1), P(-1, -1, -1), {0, -1, 0});
    return m;
}

std::shared_ptr<Mesh> MakePrimitiveMesh(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Cube: return MakeBoxMesh(Vec3(1));
        case PrimitiveType::Plane: {
            auto m = NewMesh("Plane");
            AddQuad(*m, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
            return m;
        }
        case PrimitiveType::Sphere: return Sphere(12, 24);
        case PrimitiveType::Cylinder: return Cylinder(24);
        case PrimitiveType::Limb: return Limb();
        case PrimitiveType::Torso: return Torso();
        case PrimitiveType::Head: return Head();
    }
    return MakeBoxMesh(Vec3(1));
}

GameObject& CreatePrimitive(Engine& engine, PrimitiveType type, std::shared_ptr<Material> material, std::string name) {
    GameObject& object = engine.CreateObject(std::move(name));
    object.AddComponent<MeshFilter>().mesh = MakePrimitiveMesh(type);
    object.AddComponent<MeshRenderer>().materials = {std::move(material)};
    return object;
}

}  // namespace hd
