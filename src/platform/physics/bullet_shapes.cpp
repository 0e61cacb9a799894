// Bullet shapes from collider settings, with the object's scale baked in.
#include "platform/core/log.h"
#include "platform/physics/detail/bullet_world.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

namespace hd::physics_detail {
namespace {

// Floor for half extents and radii, so a size or scale of zero still gives Bullet a shape with
// volume.
constexpr float kMinExtent = 1e-3f;

std::unique_ptr<btCollisionShape> Box(Vec3 halfExtents) {
    halfExtents = glm::max(halfExtents, Vec3(kMinExtent));
    auto box = std::make_unique<btBoxShape>(ToBt(halfExtents));
    // Bullet keeps its margin inside the box; thin boxes need a thinner one.
    const float smallest = glm::min(halfExtents.x, glm::min(halfExtents.y, halfExtents.z));
    if (smallest < 2 * box->getMargin()) box->setMargin(smallest * 0.5f);
    return box;
}

std::unique_ptr<btCollisionShape> Capsule(float radius, float height, int axis) {
    radius = std::max(radius, kMinExtent);
    // The collider's height includes both caps, while Bullet wants only the part between their
    // centres. Height 2 with radius 0.5 gives 1; a height below twice the radius gives 0, which is
    // a sphere.
    const float cylinder = std::max(0.0f, height - 2 * radius);
    switch (axis) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(radius, cylinder);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        default:
            return std::make_unique<btCapsuleShape>(radius, cylinder);
    }
}

// Leaves one of three results in out: a convex hull, a triangle tree, or, when deferred, only the
// source mesh and scale with no shape. RebuildCollider recognises the deferred case by exactly
// that combination. False means the reason was logged.
bool MeshShape(const MeshCollider& collider, Vec3 scale, bool convexOnly, bool deferTree, ShapeData& out) {
    const std::shared_ptr<Mesh> mesh = collider.sharedMesh();
    const std::string& name = collider.gameObject().name();
    if (!mesh) {
        log::Error("MeshCollider on \"{}\": no mesh to collide with", name);
        return false;
    }
    size_t triangles = 0;
    // Indices are checked before any building, so no later stage reads past the vertices. One or
    // two left-over indices are ignored: 7 indices count as 2 triangles.
    for (const auto& sub : mesh->subMeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3, ++triangles)
            if (sub[i] >= mesh->vertices.size() || sub[i + 1] >= mesh->vertices.size() ||
                sub[i + 2] >= mesh->vertices.size()) {
                log::Error("MeshCollider on \"{}\": mesh \"{}\" has a triangle index past its {} vertices",
                           name, mesh->name, mesh->vertices.size());
                return false;
            }
    if (triangles == 0) {
        log::Error("MeshCollider on \"{}\": mesh \"{}\" has no triangles", name, mesh->name);
        return false;
    }
    if (deferTree && !convexOnly) {
        // Copied with its tree on the worker.
        out.mesh.source = mesh;
        out.mesh.sourceScale = scale;
        return true;
    }
    out.mesh.Fill(*mesh, scale);
    if (convexOnly) {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds update, which then runs once for all points. The hull
        // keeps its own copy of them, so the arrays can be emptied below.
        for (const btVector3& v : out.mesh.vertices) hull->addPoint(v, false);
        hull->recalcLocalAabb();
        out.shape = std::move(hull);
        out.mesh.vertices.clear();
        out.mesh.indices.clear();
        return true;
    }
    out.mesh.Build();
    out.shape = std::move(out.mesh.shape);
    return true;
}

}  // namespace

// Records the absolute scale with the shape; ReadPoses and InstallBuiltTrees compare it with the
// Transform to notice a rescale. A null shape in the result means there is nothing to add to the
// world yet.
ShapeData World::BuildShape(const Collider& collider, bool convexOnly, bool deferTree) const {
    ShapeData out;
    const Vec3 signedScale = collider.transform().lossyScale();
    const Vec3 scale = glm::abs(signedScale);
    out.scale = scale;
    const float maxScale = glm::max(scale.x, glm::max(scale.y, scale.z));
    if (auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        out.shape = Box(glm::abs(box->size()) * scale * 0.5f);
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        // A sphere can't be stretched, so the largest axis decides: radius 0.5 under scale (1, 3,
        // 2) becomes 1.5.
        out.shape =
            std::make_unique<btSphereShape>(std::max(std::abs(sphere->radius()) * maxScale, kMinExtent));
    } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        int axis = capsule->direction();
        if (axis < 0 || axis > 2) {
            log::Error("CapsuleCollider on \"{}\": direction {} is not an axis (0, 1 or 2); using 1",
                       collider.gameObject().name(), axis);
            axis = 1;
        }
        // The two axes across the capsule: axis 1 gives 2 and 0. The larger of their scales widens
        // the radius, while the height follows the capsule's own axis.
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        out.shape = Capsule(std::abs(capsule->radius()) * std::max(scale[u], scale[v]),
                            std::abs(capsule->height()) * scale[axis], axis);
    } else if (auto* mesh = dynamic_cast<const MeshCollider*>(&collider)) {
        // Meshes get the signed scale, so a mirrored object gets mirrored geometry. A failure
        // throws away anything half filled, including the scale, which is why it is set again.
        if (!MeshShape(*mesh, signedScale, convexOnly, deferTree, out)) out = ShapeData{};
        out.scale = scale;
    }
    return out;
}

}  // namespace hd::physics_detail
