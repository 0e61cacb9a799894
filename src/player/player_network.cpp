// The player character on the network: its owner streams position, rotation, velocities and
// health; the copies take the stream and the animation calls only from that owner.
#include "platform/core/log.h"
#include "platform/net/json_args.h"
#include "platform/net/net.h"
#include "player/player.h"

namespace hd {

// Connects the character to its network view. AttachNetwork finds the view, registers a handler
// for each remote call, installs remoteCalls.send and sets up the state stream. Animation calls go
// out through the view RoomView returns, which is null offline or outside a room, while the other
// calls use remoteCalls.send. Both kinds arrive at the handlers registered here, which check the
// sender or the character's state before running the underscore methods.
net::NetworkView* Player::RoomView() const {
    if (!view_ || !view_->service()) return nullptr;
    const net::NetworkService& service = *view_->service();
    return !service.offlineMode() && service.inRoom() ? view_ : nullptr;
}

void Player::AttachNetwork() {
    view_ = gameObject().GetComponent<net::NetworkView>();
    if (!view_) return;
    net::NetworkView& view = *view_;
    // Calls and streams about this character count only when its owner sent them.
    const auto fromOwner = [&view](const net::MessageInfo& info) { return info.senderActor == view.ownerActor(); };
    // The handlers outlive this function, so they hold their own copies of `apply` and
    // `fromOwner`. The owner is looked up at each call, so a change of owner takes effect at once.
    const auto on = [&](const char* method, std::function<void(const net::NetArgs&)> apply) {
        view.RegisterRpc(method, [fromOwner, apply = std::move(apply)](const net::NetArgs& args, const net::MessageInfo& info) {
            if (fromOwner(info)) apply(args);
        });
    };
    // The sender may be kept longer than the view lives; the Ref then yields null and the call is
    // logged instead of sent.
    Ref<net::NetworkView> self(&view);
    remoteCalls.send = [self](const std::string& method, const nlohmann::ordered_json& args, PlayerRemoteCalls::To to,
                              bool buffered) {
        net::NetworkView* v = self.get();
        net::NetArgs netArgs;
        if (!v || !v->service() || !net::ToNetArgs(args, netArgs))
            return log::Error("The call {} cannot be sent", method);
        const auto target = to == PlayerRemoteCalls::To::all ? net::RpcTarget::All : net::RpcTarget::Others;
        v->service()->Rpc(*v, method, target, std::move(netArgs), buffered);
    };
    on("_WaitPlayers", [this](const net::NetArgs&) { _WaitPlayers(); });
    // Whoever revives a downed character sends its wake-up, so any peer may; it counts only
    // while the character is down.
    view.RegisterRpc("_WakeUp", [this](const net::NetArgs&, const net::MessageInfo&) {
        // Either flag will do: Dead sets `die` on the owner, while a copy learns of the death
        // through `wait`.
        if (die || wait) _WakeUp();
    });
    on("_ChangeWeapon", [this](const net::NetArgs& a) {
        if (auto* bytes = net::ArgAt<Bytes>(a, 0)) _ChangeWeapon(*bytes);
    });
    on("_ChangeClothes", [this](const net::NetArgs& a) {
        // Applied only when both arguments are present in the expected types; anything else is
        // dropped silently.
        if (auto* id = net::ArgAt<int32_t>(a, 0); id && net::ArgAt<Bytes>(a, 1)) _ChangeClothes(*id, *net::ArgAt<Bytes>(a, 1));
    });
    on("_AnimSetFloat", [this](const net::NetArgs& a) {
        if (auto* k = net::ArgAt<std::string>(a, 0); k && net::ArgAt<float>(a, 1)) _AnimSetFloat(*k, *net::ArgAt<float>(a, 1));
    });
    on("_AnimSetBool", [this](const net::NetArgs& a) {
        if (auto* k = net::ArgAt<std::string>(a, 0); k && net::ArgAt<bool>(a, 1)) _AnimSetBool(*k, *net::ArgAt<bool>(a, 1));
    });
    on("_AnimSetInt", [this](const net::NetArgs& a) {
        // The type must match what AnimSetInt sends, which is why it converts to int32_t.
        if (auto* k = net::ArgAt<std::string>(a, 0); k && net::ArgAt<int32_t>(a, 1)) _AnimSetInt(*k, *net::ArgAt<int32_t>(a, 1));
    });
    on("_AnimSetTrigget", [this](const net::NetArgs& a) {
        if (auto* k = net::ArgAt<std::string>(a, 0)) _AnimSetTrigget(*k);
    });
    on("_SetLayersWeight", [this](const net::NetArgs& a) {
        if (auto* w = net::ArgAt<int32_t>(a, 0)) _SetLayersWeight(*w);
    });
    view.Observe(
        [this](net::StreamWriter& out) {
            // The values travel without names, so their order and types must match the reads below
            // exactly.
            const PlayerStreamState s = WriteState();
            out.Write(s.position);
            out.Write(s.rotation);
            out.Write(s.velocity);
            out.Write(s.angularVelocity);
            out.Write(s.health);
            out.Write(s.maxHealth);
        },
        [this, fromOwner](net::StreamReader& in, const net::MessageInfo& info) {
            if (!fromOwner(info)) return;
            PlayerStreamState s;
            s.position = in.Read<Vec3>();
            // The fallback is the identity rotation, w first.
            s.rotation = in.Read<Quat>(Quat(1, 0, 0, 0));
            s.velocity = in.Read<Vec3>();
            s.angularVelocity = in.Read<Vec3>();
            s.health = in.Read<float>(health);
            s.maxHealth = in.Read<float>(maxHealth);
            // Checked after all reads and before ReadState, so a malformed stream changes nothing,
            // not even in part.
            if (in.failed()) return log::Error("Player {}: a state stream of the wrong form was ignored", view_->viewId());
            const net::NetworkService* service = view_->service();
            ReadState(s, service ? float(service->sendRate()) : 20.0f);
        });
}

}  // namespace hd
