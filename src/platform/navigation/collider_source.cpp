/*
 * Feeds enabled static colliders to the navigation system as build geometry.
 * UseCollidersForNavigation registers AddColliders as a geometry source, and the flag it sets on
 * the system keeps a second call from adding the same triangles twice. AddColliders appends boxes
 * one by one and then hands the meshes over as one batch.
 */
#include "platform/navigation/collider_source.h"

#include "platform/navigation/navigation.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"

namespace hd {
namespace {

bool Static(const Collider& collider) {
    const Rigidbody* body = collider.attachedRigidbody();
    return collider.navigationInput && !collider.isTrigger() && (!body || body->isKinematic());
}

void AddColliders(Engine& engine, NavGeometry& geometry) {
    for (BoxCollider* box : engine.FindComponents<BoxCollider>()) {
        if (!box->enabled() || !Static(*box)) continue;
        // The centre is an offset in the collider's local space, so it is applied before the
        // object's rotation and scale.
        const Mat4 toWorld = box->transform().localToWorld() * glm::translate(Mat4(1), box->center());
        geometry.AddBox(toWorld, box->size());
    }
    // The batch stores raw mesh pointers; these shared pointers keep the meshes alive until
    // AddMeshes returns.
    std::vector<std::shared_ptr<Mesh>> held;
    std::vector<std::pair<const Mesh*, Mat4>> meshes;
    for (MeshCollider* meshCollider : engine.FindComponents<MeshCollider>()) {
        if (!meshCollider->enabled() || !Static(*meshCollider)) continue;
        if (auto mesh = meshCollider->sharedMesh()) {
            meshes.emplace_back(mesh.get(), meshCollider->transform().localToWorld());
            held.push_back(std::move(mesh));
        }
    }
    geometry.AddMeshes(meshes);
}

}  // namespace

void UseCollidersForNavigation(Engine& engine) {
    NavigationSystem& navigation = NavigationSystem::Of(engine);
    if (navigation.usesColliders) return;
    navigation.usesColliders = true;
    navigation.AddGeometrySource(AddColliders);
}

}  // namespace hd
