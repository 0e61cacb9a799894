#pragma once
// Physics for the game: rigid bodies, colliders and triggers, joints, raycast-vehicle wheels,
// layers with a collision matrix, and ray, sphere and overlap queries. Built on Bullet, which
// no header here includes.
#include "platform/physics/colliders.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace hd {
class Registry;
/// Registers Rigidbody, the colliders, the joints and WheelCollider with their settings, so
/// templates can build them ("type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true).
void RegisterPhysicsTypes(Registry& registry);
}  // namespace hd
