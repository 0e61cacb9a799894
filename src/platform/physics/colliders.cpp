// Collider components: settings on the component; any change queues a rebuild of the shape.
#include "platform/core/log.h"
#include "platform/physics/detail/bullet_world.h"

namespace hd {

// A collider with no entry, such as one whose OnEnable found no world, skips the removal.
Collider::~Collider() {
    if (entry_ && world_) world_->Remove(*this);
}

void Collider::OnEnable() {
    world_ = PhysicsWorld::Of(engine());
    if (!world_) {
        log::Error("Collider on \"{}\": the engine has no PhysicsWorld", gameObject().name());
        return;
    }
    world_->Add(*this);
}

void Collider::OnDisable() {
    // This test also covers a failed OnEnable, which leaves `world_` null.
    if (entry_) world_->Remove(*this);
}

// Without an entry nothing is queued; the setter has still stored its value on the component.
void Collider::ShapeChanged() {
    if (entry_) world_->detail().MarkDirty(*entry_);
}

void Collider::SetIsTrigger(bool trigger) {
    // An unchanged flag queues no rebuild, whereas the other setters queue one even for an equal
    // value.
    if (trigger_ == trigger) return;
    trigger_ = trigger;
    ShapeChanged();
}

void Collider::SetCenter(Vec3 center) {
    center_ = center;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject().GetComponentInParent<Rigidbody>();
}

Vec3 Collider::worldCenter() const {
    return transform().TransformPoint(center_);
}

// Combines the current centre and rotation with the last built shape, so a new size shows only
// after the queued rebuild, while a new centre shows at once.
Bounds Collider::bounds() const {
    const Vec3 centre = worldCenter();
    if (!entry_ || !entry_->shape.shape) return Bounds{centre, centre};
    btVector3 min, max;
    entry_->shape.shape->getAabb(physics_detail::ToBt(centre, transform().rotation()), min, max);
    return Bounds{physics_detail::FromBt(min), physics_detail::FromBt(max)};
}

void BoxCollider::SetSize(Vec3 size) {
    size_ = size;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // Rejected before anything is stored: passing 3 keeps the old axis and queues nothing.
    if (axis < 0 || axis > 2) {
        log::Error("CapsuleCollider on \"{}\": direction {} is not an axis (0, 1 or 2)", gameObject().name(),
                   axis);
        return;
    }
    direction_ = axis;
    ShapeChanged();
}

void MeshCollider::SetMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    ShapeChanged();
}

// The filter is looked up on each call, and the result is null when neither source has a mesh.
std::shared_ptr<Mesh> MeshCollider::sharedMesh() const {
    if (mesh_) return mesh_;
    const MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
    return filter ? filter->mesh : nullptr;
}

}  // namespace hd
