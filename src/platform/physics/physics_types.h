#pragma once
// Plain values shared by the physics components and queries: layers and masks,
// force modes, motion constraints, hits and contacts.
#include "platform/core/math.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace hd {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

/// Bit set of layers (bit n = layer n).
using LayerMask = uint32_t;

namespace layers {
inline constexpr int kCount = 32;
/// Dead bodies and room trigger volumes; rays skip it unless a mask names it.
inline constexpr int kIgnoreRaycast = 2;
inline constexpr LayerMask kAll = ~LayerMask(0);
inline constexpr LayerMask kDefaultRaycast = kAll & ~(LayerMask(1) << kIgnoreRaycast);
constexpr LayerMask Mask(int layer) {
    return LayerMask(1) << layer;
}
constexpr bool Contains(LayerMask mask, int layer) {
    return (mask >> layer) & 1u;
}
}  // namespace layers

/// Rays and casts of unlimited length stop here (world units).
inline constexpr float kUnlimitedDistance = std::numeric_limits<float>::infinity();

enum class ForceMode {
    Force,           ///< mass × distance / s², applied over the next step
    Acceleration,    ///< distance / s², applied over the next step whatever the mass
    Impulse,         ///< mass × distance / s, applied at once
    VelocityChange,  ///< distance / s, applied at once whatever the mass
};

/// Freezes motion along world axes. Combine with `|`.
enum RigidbodyConstraints : uint32_t {
    kConstraintsNone = 0,
    kFreezePositionX = 1u << 1,
    kFreezePositionY = 1u << 2,
    kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4,
    kFreezeRotationY = 1u << 5,
    kFreezeRotationZ = 1u << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

/// Whether a query reports trigger volumes.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

/// One hit of a ray or sphere cast. Pointers are valid until the end of the frame.
struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  ///< body the collider belongs to, or null for static geometry
    Transform& transform() const;
};

struct ContactPoint {
    Vec3 point{0};
    Vec3 normal{0};  ///< points from the other collider toward this one
    float separation = 0;
};

/// What a body or collider is told on its first contact with another.
/// The data is transient: do not keep the reference past the callback.
struct Collision {
    Collider* collider = nullptr;      ///< the other collider
    Rigidbody* rigidbody = nullptr;    ///< the other collider's body, or null
    GameObject* gameObject = nullptr;  ///< the other collider's object
    Collider* thisCollider = nullptr;
    /// Velocity of the other side minus this side just before they touched.
    Vec3 relativeVelocity{0};
    std::vector<ContactPoint> contacts;
};

}  // namespace hd
