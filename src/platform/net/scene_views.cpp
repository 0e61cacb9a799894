// Views of the objects a level places itself. Every peer builds them with the level, so their
// ids come from the level (actor 0's range) instead of a creation through the room; the
// master names them to the server, and what arrives for one before this peer's level has
// built it waits here for it.
#include "platform/core/log.h"
#include "platform/net/detail/transport.h"
#include "platform/net/net.h"

namespace hd::net {
namespace {

/// Ids per SceneObjects message: well within the largest message.
constexpr size_t kIdsPerMessage = 4096;
/// Calls and removals kept for scene views not built yet; past that they are dropped.
constexpr size_t kMaxHeld = 4096;

bool IsSceneId(uint32_t viewId) { return viewId != 0 && viewId < proto::kViewIdsPerActor; }

}  // namespace

NetworkView* NetworkService::AddSceneView(GameObject& object, uint32_t key) {
    if (!IsSceneId(key)) {
        log::Error("Network: scene view key {} of '{}' is outside 1 … {}", key, object.name(),
                   proto::kViewIdsPerActor - 1);
        return nullptr;
    }
    NetworkView* view = object.GetComponent<NetworkView>();
    if (!view) view = &object.AddComponent<NetworkView>();
    // A level built again replaces the old one's object under the same key.
    if (NetworkView* old = FindView(key); old && old != view) Unregister(*old);
    view->service_ = this;
    view->viewId_ = key;
    view->ownerActor_ = 0;
    view->resourceName_ = object.name();
    views_[key] = Ref<NetworkView>(view);
    sceneSeen_.insert(key);
    if (!offline_ && room_ && isMasterClient()) scenePublish_.push_back(key);
    return view;
}

void NetworkService::PublishSceneViews() {
    if (scenePublish_.empty() || offline_ || !transport_ || state_ != ClientState::Joined || !isMasterClient()) return;
    for (size_t from = 0; from < scenePublish_.size(); from += kIdsPerMessage) {
        proto::SceneObjects message;
        message.level = roomLevel_;
        const size_t to = std::min(scenePublish_.size(), from + kIdsPerMessage);
        message.viewIds.assign(scenePublish_.begin() + long(from), scenePublish_.begin() + long(to));
        transport_->Send(message);
    }
    scenePublish_.clear();
}

void NetworkService::QueueSceneViews() {
    scenePublish_.clear();
    for (auto& [id, view] : views_)
        if (IsSceneId(id) && view) scenePublish_.push_back(id);
}

void NetworkService::DetachSceneViews() {
    std::vector<NetworkView*> scene;
    for (auto& [id, view] : views_)
        if (IsSceneId(id) && view) scene.push_back(view.get());
    for (NetworkView* view : scene) Unregister(*view);
    std::erase_if(views_, [](const auto& entry) { return IsSceneId(entry.first); });
    scenePublish_.clear();
    heldForScene_.clear();
    sceneSeen_.clear();
    ++sceneLevel_;
}

bool NetworkService::HoldForScene(uint32_t viewId, detail::Incoming& incoming) {
    // An object this level built and has removed since needs nothing more.
    if (!IsSceneId(viewId) || !room_ || sceneSeen_.count(viewId)) return false;
    if (heldForScene_.size() >= kMaxHeld) {
        ReportCallFault("held for the level", fmt::format("Network: more than {} messages wait for level objects; "
                                                          "one for object {} is dropped",
                                                          kMaxHeld, viewId));
        return true;
    }
    heldForScene_.push_back(std::make_unique<detail::Incoming>(std::move(incoming)));
    return true;
}

void NetworkService::DeliverHeld() {
    if (heldForScene_.empty()) return;
    std::vector<std::unique_ptr<detail::Incoming>> held;
    held.swap(heldForScene_);
    const uint64_t level = sceneLevel_;
    for (auto& in : held) {
        if (sceneLevel_ != level) return;  // a receiver moved the room on: the rest is stale
        const uint32_t id = std::visit(
            [](const auto& m) -> uint32_t {
                if constexpr (requires { m.viewId; }) return m.viewId;
                return 0;
            },
            in->message);
        // Still not built: back into the queue, behind nothing that arrived earlier.
        if (!FindView(id)) heldForScene_.push_back(std::move(in));
        else Deliver(*in);
    }
}

}  // namespace hd::net
