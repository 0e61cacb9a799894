#pragma once
// A physics body kept in step between the peers of a room: the deciding peer streams its
// pose and velocities, the copies follow them every physics step.
#include "platform/core/object.h"
#include "platform/net/net.h"

namespace hd {

class Rigidbody;

/// How a copy follows the received position.
enum class MovePhysics { MovePosition = 0, Lerp = 1, Velocity = 2 };

/// One message of the body's stream, in the order it is written.
struct RigidbodyStreamState {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 velocity{0};
    Vec3 angularVelocity{0};
    float speed = 1;
};

class RigidbodyNetwork : public Component {
public:
    MovePhysics movePhysics = MovePhysics::MovePosition;
    float speed = 1;  ///< follow speed in units per second; sent in the stream
    Rigidbody* _r = nullptr;
    Vec3 deltaPos{0};
    Quat correctPlayerRot{1, 0, 0, 0};
    Vec3 correctPlayerPos{0};
    Vec3 coorectVelocity{0};
    Vec3 coorectAngularVelocity{0};

    /// 0 offline or where this peer decides for the object, 1 on a copy that only follows.
    int typeNetwork() const { return typeNetwork_; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    /// Refreshes `typeNetwork` from the object's network view (ownership moves with the master).
    virtual void UpdateNetworkObject();

    /// What the deciding peer streams now.
    RigidbodyStreamState WriteState() const;
    /// Takes a received message; false (and nothing kept) for values no body can take.
    bool ReadState(const RigidbodyStreamState& state);
    /// One physics step of `step` seconds toward the received state, at `sendRate` messages a
    /// second. A kinematic body, and one that has received nothing yet, is left alone.
    void Follow(float step, float sendRate);

private:
    void AttachStream(net::NetworkView& view);

    int typeNetwork_ = 0;
    bool received_ = false;
    net::NetworkView* view_ = nullptr;
};

}  // namespace hd
