// Network objects, remote calls and state streams.
#include "platform/core/log.h"
#include "platform/net/detail/transport.h"
#include "platform/net/net.h"

namespace hd::net {
namespace {

using proto::kMaxCallArgs;
using proto::kMaxMethodBytes;
using proto::kMaxResourceBytes;

}  // namespace

// --- NetworkView ---------------------------------------------------------------------

bool NetworkView::isMine() const {
    // Worked out anew on each call, so a room object's answer follows a change of master. A view
    // that was unregistered has no service and answers false.
    return service_ && service_->Decides(*this);
}

// A view holds one handler per method name; registering the name again replaces the earlier one.
void NetworkView::RegisterRpc(std::string method, RpcHandler handler) {
    rpcs_[std::move(method)] = std::move(handler);
}

// Replaces both callbacks together. Either may be empty: sending skips a view without a writer,
// and receiving skips one without a reader.
void NetworkView::Observe(std::function<void(StreamWriter&)> write,
                          std::function<void(StreamReader&, const MessageInfo&)> read) {
    write_ = std::move(write);
    read_ = std::move(read);
}

// Covers objects that the engine destroys without going through the service. After DestroyLocal
// the service pointer is already null and nothing is left to do here.
void NetworkView::OnDestroy() {
    if (service_) service_->Unregister(*this);
}

// --- NetworkService ------------------------------------------------------------------

bool NetworkService::Decides(const NetworkView& view) const {
    if (offline_) return true;
    if (view.isRoomObject()) return isMasterClient();
    return view.ownerActor() == local_.actorNumber;
}

void NetworkService::Unregister(NetworkView& view) {
    auto it = views_.find(view.viewId_);
    // The entry goes only if it still leads to this view, so another view registered under the
    // same id since then keeps its place.
    if (it != views_.end() && it->second.get() == &view) views_.erase(it);
    view.service_ = nullptr;
}

NetworkView* NetworkService::FindView(uint32_t viewId) const {
    auto it = views_.find(viewId);
    return it == views_.end() ? nullptr : it->second.get();
}

// Shared by local creation and by creations arriving from the server. The factory may add the
// NetworkView itself, for instance to register receivers; that view is then reused and only its
// identity is filled in.
NetworkView& NetworkService::Spawn(std::string_view resource, const SpawnInfo& spawn) {
    GameObject& object = factory_ ? factory_(resource, spawn) : engine_.CreateObject(std::string(resource));
    object.transform().SetPositionAndRotation(spawn.position, spawn.rotation);
    NetworkView* view = object.GetComponent<NetworkView>();
    if (!view) view = &object.AddComponent<NetworkView>();
    view->service_ = this;
    view->viewId_ = spawn.viewId;
    view->ownerActor_ = spawn.ownerActor;
    view->resourceName_ = std::string(resource);
    views_[spawn.viewId] = Ref<NetworkView>(view);
    return *view;
}

void NetworkService::DestroyLocal(uint32_t viewId) {
    NetworkView* view = FindView(viewId);
    if (!view) return;
    // Unregistering first frees the id at once: FindView misses it from here on, and OnDestroy
    // finds no service to call back.
    Unregister(*view);
    engine_.Destroy(view->gameObject());
}

GameObject* NetworkService::Instantiate(std::string_view resource, Vec3 position, Quat rotation, ObjectScope scope,
                                        bool persistent) {
    if (resource.empty() || resource.size() > kMaxResourceBytes) {
        log::Error("Network: cannot create '{}': bad resource name", resource);
        return nullptr;
    }
    if (!offline_ && !CanSendInRoom("create a network object")) return nullptr;
    if (scope == ObjectScope::Room && !isMasterClient()) {
        log::Error("Network: only the master creates room object '{}'", resource);
        return nullptr;
    }
    // Serials run from 1 to kViewIdsPerActor - 1, which keeps one actor's ids from spilling into
    // the next actor's range.
    if (nextViewSerial_ >= proto::kViewIdsPerActor) {
        log::Error("Network: out of object ids for '{}'", resource);
        return nullptr;
    }
    SpawnInfo spawn{position, rotation, 0, scope == ObjectScope::Room ? 0 : local_.actorNumber};
    // The third object made by actor 2 gets 2 * kViewIdsPerActor + 3, so peers pick ids without
    // asking each other. A room object also takes its id from its creator's range, although its
    // owner is 0. Ids below kViewIdsPerActor stay free for level objects, which ResetRoom relies
    // on.
    spawn.viewId = uint32_t(local_.actorNumber) * proto::kViewIdsPerActor + nextViewSerial_++;
    if (!offline_) {
        proto::Instantiate message;
        message.viewId = spawn.viewId;
        message.owner = uint16_t(spawn.ownerActor);
        message.persistent = persistent;
        message.resource = std::string(resource);
        message.position = position;
        message.rotation = rotation;
        // Sent before the local object is built, so a failed send leaves no object here that the
        // others lack. The serial is spent all the same. A later refusal by the server is undone
        // when Refused arrives.
        if (!transport_->Send(message)) return nullptr;
    }
    return &Spawn(resource, spawn).gameObject();
}

bool NetworkService::Destroy(NetworkView& view) {
    if (view.service_ != this) return false;
    if (!Decides(view)) {
        log::Error("Network: object {} '{}' is not this peer's to destroy", view.viewId(), view.resourceName());
        return false;
    }
    if (!offline_ && room_ && transport_) {
        PublishSceneViews();  // the server must know a level object before its removal
        transport_->Send(proto::Destroy{0, view.viewId()});
    }
    DestroyLocal(view.viewId());
    return true;
}

bool NetworkService::Rpc(NetworkView& view, std::string_view method, RpcTarget target, NetArgs args, bool buffered) {
    // There is no actor number to pass on from here, and 0 names no player.
    if (target == RpcTarget::Player) {
        log::Error("Network: call {} to one player needs RpcTo", method);
        return false;
    }
    return Call(view, method, target, 0, std::move(args), buffered);
}

bool NetworkService::RpcTo(NetworkView& view, std::string_view method, int actorNumber, NetArgs args) {
    return Call(view, method, RpcTarget::Player, actorNumber, std::move(args), false);
}

bool NetworkService::Call(NetworkView& view, std::string_view method, RpcTarget target, int actor, NetArgs args,
                          bool buffered) {
    if (method.empty() || method.size() > kMaxMethodBytes || args.size() > kMaxCallArgs) {
        log::Error("Network: call '{}' with {} arguments refused", method, args.size());
        return false;
    }
    if (view.service_ != this) return false;
    bool online = !offline_;
    if (online && !CanSendInRoom("send a call")) return false;
    if (target == RpcTarget::Player && online && !FindPlayer(actor)) {
        log::Error("Network: call {} to actor {} who is not in the room", method, actor);
        return false;
    }
    // Online, All sets both here and remote, while MasterClient and Player set exactly one of
    // them. Offline, remote stays false, so a call to Others reaches nobody and Call still returns
    // true.
    bool here = target == RpcTarget::All || (target == RpcTarget::MasterClient && isMasterClient()) ||
                (target == RpcTarget::Player && actor == local_.actorNumber);
    bool remote = online && (target == RpcTarget::All || target == RpcTarget::Others ||
                             (target == RpcTarget::MasterClient && !isMasterClient()) ||
                             (target == RpcTarget::Player && actor != local_.actorNumber));
    if (remote) {
        PublishSceneViews();  // a call may name a level object the server is yet to hear of
        proto::Call message;
        message.viewId = view.viewId();
        message.method = std::string(method);
        message.target = target == RpcTarget::All            ? proto::CallTarget::All
                         : target == RpcTarget::Others       ? proto::CallTarget::Others
                         : target == RpcTarget::MasterClient ? proto::CallTarget::Master
                                                             : proto::CallTarget::Player;
        message.targetActor = uint16_t(actor);
        // A call to the master or to one player drops the buffered flag, since later joiners are
        // not its receivers.
        message.buffered = buffered && (target == RpcTarget::All || target == RpcTarget::Others);
        message.args = args;
        if (!transport_->Send(message)) return false;
    }
    // Queued even though the receiver is on this peer, so Rpc does not run handlers inside the
    // caller. A failed send has returned before this, so an undelivered call to All does not run
    // here alone.
    if (here) {
        Ref<NetworkView> ref(view);
        localQueue_.push_back([ref, name = std::string(method), args = std::move(args), sender = local_.actorNumber] {
            NetworkView* target = ref.get();
            if (!target || !target->service_) return;  // destroyed since the call
            auto handler = target->rpcs_.find(name);
            if (handler == target->rpcs_.end())
                return target->service_->ReportCallFault(
                    "no receiver", fmt::format("Network: object {} has no receiver {}", target->viewId(), name));
            // Runs a copy, so a handler that replaces its own registration does not destroy the
            // function being executed.
            RpcHandler run = handler->second;
            run(args, MessageInfo{sender});
        });
    }
    return true;
}

void NetworkService::DeliverLocal() {
    std::vector<std::function<void()>> due;
    // Handlers may make further calls. These land in the emptied queue and run in the next Network
    // stage, so the loop's vector does not change under it and two objects answering each other
    // cannot hang the frame.
    due.swap(localQueue_);
    for (auto& work : due) work();
}

void NetworkService::SendStreams() {
    if (offline_ || !room_ || !transport_ || state_ != ClientState::Joined) return;
    double now = engine_.time().unscaledTime;
    // At rate 20 the interval is 0.05 s, and the microsecond of slack lets a frame that lands just
    // short of it through. Because time counts from the actual send, 30 frames a second give a
    // send on every second frame, so 15 a second. The start value -1 makes the first send
    // immediate.
    if (lastStreamSend_ >= 0 && now - lastStreamSend_ < 1.0 / sendRate_ - 1e-6) return;
    lastStreamSend_ = now;
    PublishSceneViews();
    proto::Streams message;
    for (auto& [id, ref] : views_) {
        NetworkView* view = ref.get();
        if (!view || !view->write_ || !Decides(*view)) continue;
        StreamWriter writer;
        // The writer runs while views_ is being walked, so it must not create or destroy network
        // objects.
        view->write_(writer);
        // A writer that appends nothing skips this round, and no entry is sent for its object.
        if (writer.values().empty()) continue;
        if (writer.values().size() > proto::kMaxStreamValues) {
            log::Error("Network: stream of object {} writes {} values, more than {}; not sent", id,
                       writer.values().size(), proto::kMaxStreamValues);
            continue;
        }
        message.entries.push_back(proto::StreamEntry{id, std::move(writer.values())});
        // A full message goes out and collecting starts again. If the entries divide evenly, the
        // last message is empty and the check after the loop drops it.
        if (message.entries.size() == proto::kMaxStreamsPerMessage) {
            transport_->Send(message, false);
            message.entries.clear();
        }
    }
    if (!message.entries.empty()) transport_->Send(message, false);
}

}  // namespace hd::net
