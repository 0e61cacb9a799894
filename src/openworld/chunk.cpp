/*
 * Creates the scene objects of a map chunk, builds flat ground meshes from sites and their edges,
 * and finds chunks through the map grid. The mesh is a fan of triangles around each site's centre,
 * with texture coordinates taken from world position. The constructor leaves the mesh filter
 * without a mesh, so building and attaching one are separate steps.
 */
#include "openworld/chunk.h"

#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace hd {

// The address of `kind` is kept, so the kind must outlive the chunk. `position` is only stored;
// the new object's transform is not moved to it here.
Chunk::Chunk(Vec3 position, Transform& parent, const ChunkKind& kind, int type)
    : position(position), obj(&kind), cellType(type) {
    Engine& engine = parent.gameObject().engine();
    go = &engine.CreateObject("Chunk");
    go->transform().SetParent(&parent, false);
    go->AddComponent<MeshFilter>();
    go->AddComponent<MeshRenderer>().materials = {kind.material};
    auto group = [&](const char* name) {
        GameObject& child = engine.CreateObject(name);
        child.transform().SetParent(&go->transform(), false);
        return &child;
    };
    colliderGO = group("Collider");
    nonColliderGO = group("nonCollider");
    monumentGO = group("Monuments");
    enemiesGO = group("Enemies");
}

const MapCell* MapGrid::Find(Vec3 position) const {
    // Tested before the casts, because truncation would turn -0.5 into cell 0. A position of (3.7,
    // 0, 5.2) falls in cell (3, 5).
    if (!(position.x >= 0 && position.z >= 0)) return nullptr;  // also NaN
    const int x = int(position.x), z = int(position.z);
    return Contains(x, z) ? &At(x, z) : nullptr;
}

// Returns degrees from 0 up to but not including 360, shifted so that parallel vectors give 180.
// With b = +x and n = +y, a = +z gives 90 + 540 = 630, which wraps to 270, and a = -z gives 90. A
// zero-length vector counts as angle 0 and so gives 180.
float SignedAngleBetween(Vec3 a, Vec3 b, Vec3 n) {
    const float la = glm::length(a), lb = glm::length(b);
    float angle = 0;
    // Rounding can push the cosine slightly past 1, where acos would return NaN; the clamp
    // prevents that.
    if (la > 0 && lb > 0) angle = glm::degrees(std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.f, 1.f)));
    if (glm::dot(n, glm::cross(a, b)) < 0) angle = -angle;
    return std::fmod(angle + 180.f + 360.f, 360.f);
}

// One texture repeat covers `materialSize` world units, which must not be zero: at size 64, x = 32
// gives 0.5.
Vec2 UVPoint(Vec3 vertex, int materialSize) {
    return {vertex.x / float(materialSize), vertex.z / float(materialSize)};
}

namespace {

struct VertexKey {
    size_t operator()(const Vec3& v) const {
        return std::hash<float>()(v.x) * 31 + std::hash<float>()(v.y) * 17 + std::hash<float>()(v.z);
    }
};

/// The triangle order of one edge group: true when R comes before L.
bool RightFirst(float a, float b) {
    // These two lines handle edges that cross the 0/360 seam. From a = 350 to b = 10 the angle
    // really grows by 20, so R comes first although a > b; the reverse pair gives L first.
    if ((a >= 315 && b <= 135) || (a >= 270 && b <= 90) || (a >= 225 && b <= 45)) return true;
    if ((a <= 135 && b >= 315) || (a <= 90 && b >= 270) || (a <= 45 && b >= 225) || a > b) return false;
    return true;
}

}  // namespace

std::shared_ptr<Mesh> BuildChunkMesh(const std::vector<const SiteSerializable*>& sites, int materialSize) {
    auto mesh = std::make_shared<Mesh>();
    std::vector<uint32_t> triangles;
    // The first index of every vertex position: shared corners are stored once.
    std::unordered_map<Vec3, uint32_t, VertexKey> first;
    // Corners merge only when their coordinates are exactly equal. `always` stores a new vertex
    // even if the position is already known.
    auto add = [&](Vec3 v, bool always) -> uint32_t {
        auto found = first.find(v);
        if (found != first.end() && !always) return found->second;
        const uint32_t index = uint32_t(mesh->vertices.size());
        mesh->vertices.push_back(v);
        mesh->uvs.push_back(UVPoint(v, materialSize));
        first.emplace(v, index);  // keeps an earlier equal vertex
        return index;
    };
    const Vec3 right(1, 0, 0), up(0, 1, 0);
    for (const SiteSerializable* site : sites) {
        const Vec3 c(float(site->center.x), 0, float(site->center.y));
        add(c, true);
        // Looked up in the map, so if an earlier vertex has the same position, its index is used.
        const uint32_t ic = first.at(c);
        for (const EdgesSerializable& group : site->edges) {
            const EdgeSerializable* l = group.Find(Type::LEFT);
            const EdgeSerializable* r = group.Find(Type::RIGHT);
            if (!l || !r) continue;  // a triangle needs both ends
            const Vec3 L(float(l->position.x), 0, float(l->position.z));
            const Vec3 R(float(r->position.x), 0, float(r->position.z));
            const uint32_t iL = add(L, false), iR = add(R, false);
            const float a = SignedAngleBetween(L - c, right, up), b = SignedAngleBetween(R - c, right, up);
            triangles.push_back(ic);
            // The order sets which side the triangle faces. With R towards +z (270) and L towards
            // +x (180), centre, R, L has an upward cross product.
            if (RightFirst(a, b)) {
                triangles.push_back(iR);
                triangles.push_back(iL);
            } else {
                triangles.push_back(iL);
                triangles.push_back(iR);
            }
        }
    }
    mesh->subMeshes.push_back(std::move(triangles));
    mesh->RecalculateNormals();
    return mesh;
}

std::vector<Chunk*> GetChunkOnRadius(const MapGrid& grid, Vec3 position, int side) {
    if (!std::isfinite(position.x) || !std::isfinite(position.z) || side <= 0) return {};
    const int h = side / 2;
    // With side 5 around x = 10, h is 2 and the window starts at 8 and ends before 13. Near the
    // low border the start is held at 0 while the width stays, so the window shifts and does not
    // shrink.
    const int x0 = std::max(0, int(std::nearbyint(position.x - float(h))));
    const int z0 = std::max(0, int(std::nearbyint(position.z - float(h))));
    const int x1 = std::min(x0 + side, grid.size - 1), z1 = std::min(z0 + side, grid.size - 1);
    std::vector<Chunk*> result;
    std::unordered_set<Chunk*> seen;
    for (int x = x0; x < x1; ++x)
        for (int z = z0; z < z1; ++z) {
            Chunk* chunk = grid.At(x, z).chunk;
            // Several cells can share one chunk; the set keeps each chunk once, in the order first
            // met.
            if (chunk && seen.insert(chunk).second) result.push_back(chunk);
        }
    return result;
}

}  // namespace hd
