#pragma once
// Collider shapes. A collider is solid or a trigger volume; both may be switched at run time,
// and a disabled collider (or one on an inactive object) leaves the world at once.
#include "platform/core/object.h"
#include "platform/physics/physics_types.h"
#include "platform/render/mesh.h"

#include <memory>

namespace hd {

class PhysicsWorld;
class Registry;
namespace physics_detail {
struct ColliderEntry;
struct World;
}  // namespace physics_detail

class Collider : public Component {
public:
    ~Collider() override;

    /// Lists the settings templates may give (see RegisterPhysicsTypes).
    static void Register(Registry& registry);

    bool isTrigger() const { return trigger_; }
    /// A trigger reports bodies entering and leaving it and stops nothing.
    void SetIsTrigger(bool trigger);

    /// Offset of the shape in the object's local space.
    Vec3 center() const { return center_; }
    void SetCenter(Vec3 center);

    /// Shapes the navigation mesh when it is solid and static (doors that open are left out).
    bool navigationInput = true;

    /// A component game code reaches from a query's collider without searching the object's
    /// components (hit boxes register here); the component sets it and clears it when it goes.
    Component* answering = nullptr;

    /// The body this collider moves with: one on its object or the nearest ancestor; null if static.
    Rigidbody* attachedRigidbody() const;

    /// World-space centre of the shape.
    Vec3 worldCenter() const;
    /// World-space box around the shape as built (empty, at the centre, before it joins a world).
    Bounds bounds() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    /// Rebuilds the shape when a size changes.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend struct physics_detail::World;
    bool trigger_ = false;
    Vec3 center_{0};
    PhysicsWorld* world_ = nullptr;
    physics_detail::ColliderEntry* entry_ = nullptr;
};

class BoxCollider : public Collider {
public:
    /// Full edge lengths before the object's scale.
    Vec3 size() const { return size_; }
    void SetSize(Vec3 size);

private:
    friend class Collider;
    Vec3 size_{1};
};

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);

private:
    friend class Collider;
    float radius_ = 0.5f;
};

/// A capsule along one local axis (0 = X, 1 = Y, 2 = Z); `height` includes both caps.
class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    int direction() const { return direction_; }
    void SetDirection(int axis);

private:
    friend class Collider;
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

/// Triangle mesh. Uses `mesh`, or else the object's MeshFilter mesh when it is enabled.
/// On a dynamic body the mesh acts as its convex hull.
class MeshCollider : public Collider {
public:
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> mesh);
    /// The mesh in use: the one set, else the MeshFilter's.
    std::shared_ptr<Mesh> sharedMesh() const;

    /// For large static level geometry: the collision tree is built on a worker thread and the
    /// collider joins the world when it is done, a few frames later (see
    /// PhysicsWorld::BuildsPending). Read when the shape is built; solid static colliders only.
    bool buildOnWorker = false;

private:
    friend class Collider;
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace hd
