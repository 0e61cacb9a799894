#include "online/rigidbody_network.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"

#include <glm/gtx/norm.hpp>

#include <algorithm>
#include <cmath>

namespace hd {
namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// A follow speed above this is a broken or hostile stream, not a body of this game.
constexpr float kMaxSpeed = 1000;

}  // namespace

void RigidbodyNetwork::Awake() {
    if (!_r) _r = gameObject().GetComponent<Rigidbody>();
    // Attached at once when the view is there: a stream may arrive in the frame that made us.
    if ((view_ = gameObject().GetComponent<net::NetworkView>())) AttachStream(*view_);
}

void RigidbodyNetwork::Start() {
    if (!_r) _r = gameObject().GetComponent<Rigidbody>();
    if (!view_ && (view_ = gameObject().GetComponent<net::NetworkView>())) AttachStream(*view_);
    UpdateNetworkObject();
}

void RigidbodyNetwork::UpdateNetworkObject() {
    typeNetwork_ = view_ && view_->service() && !view_->isMine() ? 1 : 0;
}

void RigidbodyNetwork::FixedUpdate() {
    UpdateNetworkObject();
    if (typeNetwork_ != 1) return;
    const net::NetworkService* service = view_->service();
    Follow(engine().time().deltaTime, float(service->sendRate()));
}

RigidbodyStreamState RigidbodyNetwork::WriteState() const {
    RigidbodyStreamState s;
    if (_r) {
        s.position = _r->position();
        s.rotation = _r->rotation();
        s.velocity = _r->velocity();
        s.angularVelocity = _r->angularVelocity();
    } else {
        s.position = transform().position();
        s.rotation = transform().rotation();
    }
    s.speed = speed;
    return s;
}

bool RigidbodyNetwork::ReadState(const RigidbodyStreamState& s) {
    const float rotationLength = glm::length(glm::vec4(s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w));
    if (!Finite(s.position) || !Finite(s.velocity) || !Finite(s.angularVelocity) || !std::isfinite(rotationLength) ||
        rotationLength < 1e-3f || !std::isfinite(s.speed) || s.speed <= 0 || s.speed > kMaxSpeed)
        return false;
    correctPlayerPos = s.position;
    correctPlayerRot = glm::normalize(s.rotation);
    coorectVelocity = s.velocity;
    coorectAngularVelocity = s.angularVelocity;
    speed = s.speed;
    received_ = true;
    return true;
}

void RigidbodyNetwork::Follow(float step, float sendRate) {
    if (!received_ || !_r || _r->isKinematic() || step <= 0 || sendRate <= 0) return;
    const Vec3 position = _r->position();
    deltaPos = correctPlayerPos - position;
    const float distance = glm::length(deltaPos);
    const bool far = distance > speed * sendRate;
    const float t = std::clamp(step * sendRate, 0.0f, 1.0f);
    Vec3 velocity = glm::mix(_r->velocity(), coorectVelocity, t);
    switch (movePhysics) {
        case MovePhysics::MovePosition:
            // At most `speed` × step toward the received position, never past it: a body
            // that stops settles on the owner's position instead of trembling around it.
            if (far) _r->MovePosition(correctPlayerPos);
            else if (distance > 0) _r->MovePosition(position + deltaPos * std::min(1.0f, speed * step / distance));
            break;
        case MovePhysics::Lerp:
            _r->SetPosition(far ? correctPlayerPos : glm::mix(position, correctPlayerPos, t));
            break;
        case MovePhysics::Velocity: {
            // The owner's velocity plus a correction that closes the gap at the pace of the
            // other modes (the gap × the send rate), at most `speed`.
            Vec3 gap = deltaPos;
            if (far) {
                _r->SetPosition(correctPlayerPos);
                gap = Vec3(0);
            }
            Vec3 correction = gap * sendRate;
            if (glm::length2(correction) > speed * speed) correction = glm::normalize(correction) * speed;
            velocity = coorectVelocity + correction;
            break;
        }
    }
    _r->SetRotation(glm::slerp(_r->rotation(), correctPlayerRot, t));
    _r->SetAngularVelocity(glm::mix(_r->angularVelocity(), coorectAngularVelocity, t));
    _r->SetVelocity(velocity);
}

void RigidbodyNetwork::AttachStream(net::NetworkView& view) {
    view.Observe(
        [this](net::StreamWriter& out) {
            const RigidbodyStreamState s = WriteState();
            out.Write(s.position);
            out.Write(s.rotation);
            out.Write(s.velocity);
            out.Write(s.angularVelocity);
            out.Write(s.speed);
        },
        [this](net::StreamReader& in, const net::MessageInfo& info) {
            const net::NetworkService* service = view_ ? view_->service() : nullptr;
            if (!service) return;
            // Only the peer that decides for the body moves it here.
            const int decider = view_->isRoomObject() ? service->masterActor() : view_->ownerActor();
            if (info.senderActor != decider) return;
            RigidbodyStreamState s;
            s.position = in.Read<Vec3>();
            s.rotation = in.Read<Quat>(Quat(1, 0, 0, 0));
            s.velocity = in.Read<Vec3>();
            s.angularVelocity = in.Read<Vec3>();
            s.speed = in.Read<float>(speed);
            if (in.failed() || !ReadState(s))
                log::Error("{}: a body stream of the wrong form was ignored", gameObject().name());
        });
}

}  // namespace hd
