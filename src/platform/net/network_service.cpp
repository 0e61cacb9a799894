// Connection, lobby, rooms and players; the dispatch of everything the server sends.
#include "platform/core/log.h"
#include "platform/net/detail/transport.h"
#include "platform/net/net.h"

#include <algorithm>
#include <chrono>

namespace hd::net {
namespace {

using proto::kMaxLevelBytes;
using proto::kMaxNicknameBytes;
using proto::kMaxRoomNameBytes;

// JoinFailed casts the server's number straight to JoinError, so both lists must keep the same
// order. Comparing the last entry catches an insertion before it on one side; two swapped entries
// would pass, so order them by hand.
static_assert(int(JoinError::AddressLimit) == int(proto::RefuseReason::AddressLimit),
              "join errors mirror the server's refusal reasons");

// The steady clock does not jump when the system time is set. Its starting point is arbitrary, so
// only differences between two readings mean something.
double MonotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The values are positional and must follow the member order of RoomInfo.
RoomInfo ToRoomInfo(const proto::RoomEntry& entry) {
    return RoomInfo{entry.id,
                    entry.name,
                    entry.hasPassword,
                    entry.playerCount,
                    entry.maxPlayers,
                    (entry.flags & proto::kRoomOpen) != 0,
                    (entry.flags & proto::kRoomVisible) != 0,
                    entry.lobbyProperties};
}

// A reason given by the server decides first. Without one the state does: a close this peer asked
// for is None, and otherwise it matters whether the connection ever stood. A silent close while
// Joined thus gives ConnectionLost, and one while Connecting, with wasConnected false, gives
// ConnectFailed.
DisconnectCause CauseOf(const detail::Incoming& closed, ClientState state) {
    switch (proto::CloseReason(closed.closeData)) {
        case proto::CloseReason::VersionMismatch: return DisconnectCause::VersionMismatch;
        case proto::CloseReason::Kicked: return DisconnectCause::Kicked;
        case proto::CloseReason::ServerShutdown: return DisconnectCause::ServerShutdown;
        case proto::CloseReason::HelloTimeout:
            // This peer did greet: a server that still waited for a greeting could not read it,
            // which is what a server of an older protocol does with a newer one.
            if (state == ClientState::Authenticating) {
                log::Error("Network: the server did not take this game's greeting (protocol {}): it runs "
                           "another version",
                           proto::kProtocolVersion);
                return DisconnectCause::VersionMismatch;
            }
            return DisconnectCause::Refused;
        case proto::CloseReason::BadMessage:
        case proto::CloseReason::Overloaded: return DisconnectCause::Refused;
        case proto::CloseReason::None: break;
    }
    if (state == ClientState::Disconnecting) return DisconnectCause::None;
    return closed.wasConnected ? DisconnectCause::ConnectionLost : DisconnectCause::ConnectFailed;
}

}  // namespace

// Matches the initial offline mode: actor 1 and master, the same values SetOfflineMode restores.
NetworkService::NetworkService(Engine& engine) : engine_(engine) {
    local_.actorNumber = 1;
    local_.isLocal = true;
    local_.isMaster = true;
    levelLoader_ = [this](const std::string& level) { engine_.scenes().LoadScene(level); };
}

NetworkService::~NetworkService() {
    // Game objects may outlive the service. With the pointer cleared, a later OnDestroy or isMine
    // does not reach into a destroyed service.
    for (auto& [id, view] : views_)
        if (view) view->service_ = nullptr;
}

void NetworkService::Shutdown() {
    // The flush lets the close go out before the transport is gone. Listeners are not told.
    if (transport_) {
        transport_->Close();
        transport_->Flush();
        transport_.reset();
    }
}

template <typename F>
void NetworkService::Notify(F&& call) {
    // A listener may add or remove listeners while being told.
    std::vector<NetworkListener*> current = listeners_;
    // Walks a snapshot but checks the live list before each call. A listener removed by an earlier
    // one is thus skipped, even if it is already destroyed, and one added meanwhile hears from the
    // next notification on.
    for (NetworkListener* listener : current)
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) call(*listener);
}

void NetworkService::AddListener(NetworkListener& listener) {
    // Adding a listener twice has no further effect. Only the pointer is kept, so a listener must
    // be removed before it is destroyed.
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) listeners_.push_back(&listener);
}

void NetworkService::RemoveListener(NetworkListener& listener) {
    std::erase(listeners_, &listener);
}

void NetworkService::SetOfflineMode(bool offline) {
    if (offline == offline_) return;
    // Unlike Disconnect, this ends the connection within the call: it waits for no closing event
    // and raises no OnDisconnected.
    if (offline && transport_) {
        transport_->Close();  // tells the server at once instead of letting it time out
        transport_->Flush();
        transport_.reset();
        inbox_.clear();
        ResetRoom();
        state_ = ClientState::Disconnected;
    }
    // Switching offline mode off does not connect; Connect clears the flag itself.
    offline_ = offline;
    if (offline) {
        local_.actorNumber = 1;
        local_.isMaster = true;
    }
}

// Authenticating and Leaving count as connected, as does waiting for an answer. Check
// isConnectedAndReady before making a request.
bool NetworkService::isConnected() const {
    return state_ != ClientState::Disconnected && state_ != ClientState::Connecting &&
           state_ != ClientState::Disconnecting;
}

bool NetworkService::isConnectedAndReady() const {
    return state_ == ClientState::ConnectedToServer || state_ == ClientState::JoinedLobby ||
           state_ == ClientState::Joined;
}

bool NetworkService::Connect(const ConnectSettings& settings) {
    // The transport exists from here until the close has been processed, so a connection that is
    // still closing also blocks a new one.
    if (transport_) return false;
    if (settings.nickname.size() > kMaxNicknameBytes || settings.gameVersion.size() > proto::kMaxVersionBytes) {
        log::Error("Network: nickname or game version longer than {} bytes", kMaxNicknameBytes);
        return false;
    }
    auto transport = detail::ConnectEnet(settings);
    if (!transport) {
        log::Error("Network: cannot connect to {}:{}: {}", settings.host, settings.port, transport.error());
        return false;
    }
    // The failures above return before anything is changed, so a failed attempt leaves offline
    // mode on if it was on.
    offline_ = false;
    settings_ = settings;
    // The actor number stays 0 until JoinedRoom brings the one the server assigned.
    local_ = NetPlayer{0, settings.nickname, true, false};
    transport_ = std::move(*transport);
    // Messages drive the rest: Connected sends the greeting, and Welcome moves the state to
    // ConnectedToServer.
    state_ = ClientState::Connecting;
    return true;
}

void NetworkService::Disconnect() {
    if (!transport_ || state_ == ClientState::Disconnecting) return;
    if (state_ == ClientState::Connecting) {
        // ENet drops a half-open connection without an event, so report it here.
        transport_.reset();
        inbox_.clear();
        state_ = ClientState::Disconnected;
        // Queued so that listeners hear of it in the next Network stage, as with other closes, and
        // not from inside Disconnect.
        localQueue_.push_back([this] { Notify([](NetworkListener& l) { l.OnDisconnected(DisconnectCause::None); }); });
        return;
    }
    transport_->Close();
    // The transport stays, and Network must keep running until the closing event arrives. CauseOf
    // then reads this state to tell a wanted close from a lost connection.
    state_ = ClientState::Disconnecting;
}

bool NetworkService::JoinLobby() {
    if (offline_ || state_ != ClientState::ConnectedToServer) return false;
    transport_->Send(proto::JoinLobby{});
    state_ = ClientState::JoiningLobby;
    return true;
}

bool NetworkService::LeaveLobby() {
    if (offline_ || state_ != ClientState::JoinedLobby) return false;
    transport_->Send(proto::LeaveLobby{});
    roomList_.clear();
    // Leaving the lobby waits for no answer, unlike joining it, so a create or join request may
    // follow at once.
    state_ = ClientState::ConnectedToServer;
    return true;
}

bool NetworkService::CreateRoom(const std::string& nameJson, const RoomOptions& options) {
    if (offline_ || (state_ != ClientState::ConnectedToServer && state_ != ClientState::JoinedLobby)) return false;
    // The player limit travels as a single byte, so anything above 255 would wrap in the cast
    // below.
    if (nameJson.size() > kMaxRoomNameBytes || options.maxPlayers < 1 || options.maxPlayers > 255) {
        log::Error("Network: create room refused here: name of {} bytes, {} players", nameJson.size(),
                   options.maxPlayers);
        return false;
    }
    proto::CreateRoom request;
    request.name = nameJson;
    request.maxPlayers = uint8_t(options.maxPlayers);
    request.flags = uint8_t((options.isOpen ? proto::kRoomOpen : 0) | (options.isVisible ? proto::kRoomVisible : 0));
    request.properties = options.properties;
    request.lobbyKeys = options.lobbyPropertyKeys;
    // The state moves on only after a successful send; otherwise the peer would sit in Joining
    // with no answer to come.
    if (!transport_->Send(request)) return false;
    stateBeforeJoin_ = state_;
    state_ = ClientState::Joining;
    return true;
}

bool NetworkService::JoinRoom(uint32_t roomId, const std::string& password) {
    if (offline_ || (state_ != ClientState::ConnectedToServer && state_ != ClientState::JoinedLobby)) return false;
    transport_->Send(proto::JoinRoom{roomId, password});
    // JoinFailed puts this state back. Joining itself blocks further create and join requests
    // until the server answers.
    stateBeforeJoin_ = state_;
    state_ = ClientState::Joining;
    return true;
}

bool NetworkService::JoinRoomByName(const std::string& displayName, const std::string& password) {
    if (offline_ || (state_ != ClientState::ConnectedToServer && state_ != ClientState::JoinedLobby)) return false;
    if (displayName.size() > proto::kMaxRoomNameBytes || password.size() > proto::kMaxPasswordBytes) return false;
    transport_->Send(proto::JoinRoomByName{displayName, password});
    stateBeforeJoin_ = state_;
    state_ = ClientState::Joining;
    return true;
}

bool NetworkService::LeaveRoom() {
    if (!room_ || !transport_) return false;
    transport_->Send(proto::LeaveRoom{});
    // The room and its objects stay until LeftRoom arrives, but CanSendInRoom already refuses, as
    // it demands the state Joined.
    state_ = ClientState::Leaving;
    return true;
}

// The pointer leads into roomProperties_, which is emptied on leaving the room, so copy the value
// to keep it.
const NetValue* NetworkService::FindRoomProperty(const std::string& key) const {
    auto it = roomProperties_.find(key);
    return it == roomProperties_.end() ? nullptr : &it->second;
}

bool NetworkService::SetRoomProperties(const Properties& changed) {
    if (!CanSendInRoom("set room properties") || !isMasterClient()) return false;
    if (!transport_->Send(proto::SetRoomProperties{changed})) return false;
    // Applied here right after the send, without waiting for the server. Keys that are not named
    // keep their values: {a: 1, b: 2} changed by {b: 3} becomes {a: 1, b: 3}.
    for (const auto& [key, value] : changed) roomProperties_[key] = value;
    // The capture copies the changes, since the caller's reference may be gone when the queue
    // runs.
    localQueue_.push_back([this, changed] { Notify([&](NetworkListener& l) { l.OnRoomPropertiesChanged(changed); }); });
    return true;
}

bool NetworkService::SetRoomOpen(bool open) {
    // The message carries both flags, so each setter passes the other's current value along.
    // Testing room_ avoids reading an empty optional; SetRoomFlags then refuses the call.
    return SetRoomFlags(open, room_ && room_->isVisible);
}

bool NetworkService::SetRoomVisible(bool visible) {
    return SetRoomFlags(room_ && room_->isOpen, visible);
}

bool NetworkService::SetRoomFlags(bool open, bool visible) {
    if (!CanSendInRoom("change the room") || !isMasterClient()) return false;
    room_->isOpen = open;
    room_->isVisible = visible;
    transport_->Send(proto::SetRoomFlags{uint8_t((open ? proto::kRoomOpen : 0) | (visible ? proto::kRoomVisible : 0))});
    localQueue_.push_back([this] { Notify([](NetworkListener& l) { l.OnRoomFlagsChanged(); }); });
    return true;
}

// The pointer leads into players_, so a player entering or leaving can make it stale. Callers that
// notify listeners copy the NetPlayer first.
const NetPlayer* NetworkService::FindPlayer(int actorNumber) const {
    for (const NetPlayer& p : players_)
        if (p.actorNumber == actorNumber) return &p;
    return nullptr;
}

NetPlayer* NetworkService::MutablePlayer(int actor) {
    return const_cast<NetPlayer*>(FindPlayer(actor));
}

bool NetworkService::KickPlayer(int actorNumber) {
    if (!CanSendInRoom("kick") || !isMasterClient() || actorNumber == local_.actorNumber || !FindPlayer(actorNumber))
        return false;
    // Only asks the server. The player stays in the list until PlayerLeft arrives.
    transport_->Send(proto::Kick{uint16_t(actorNumber)});
    return true;
}

bool NetworkService::LiftKicks() {
    if (!CanSendInRoom("lift kicks") || !isMasterClient()) return false;
    transport_->Send(proto::LiftKicks{});
    return true;
}

bool NetworkService::LoadLevel(const std::string& level) {
    if (level.empty() || level.size() > kMaxLevelBytes) return false;
    if (!offline_) {
        if (!CanSendInRoom("load a level") || !isMasterClient()) return false;
        transport_->Send(proto::LoadLevel{level});
        roomLevel_ = level;
    }
    // Must come before the loader runs: a loader that builds the level at once may add the new
    // level's views, and these must not be detached with the old ones.
    DetachSceneViews();
    levelLoader_(level);
    return true;
}

bool NetworkService::CanSendInRoom(const char* what) const {
    // Having a room is not enough, because room_ is still set while Leaving.
    if (offline_ || !room_ || !transport_ || state_ != ClientState::Joined) {
        log::Error("Network: cannot {} outside a room", what);
        return false;
    }
    return true;
}

void NetworkService::SetSendRate(int perSecond) {
    // Keeps the division in SendStreams valid: 0 becomes 1, and 500 becomes 100, an interval of 10
    // ms.
    sendRate_ = std::clamp(perSecond, 1, 100);
}

void NetworkService::ResetRoom() {
    // Objects of a room exist only while in it; those of the level stay with the level.
    std::vector<uint32_t> ids;
    // The ids are collected first because DestroyLocal erases from views_, which would break this
    // loop.
    for (auto& [id, view] : views_)
        if (id >= proto::kViewIdsPerActor) ids.push_back(id);
    for (uint32_t id : ids) DestroyLocal(id);
    scenePublish_.clear();
    heldForScene_.clear();
    room_.reset();
    roomProperties_.clear();
    roomLevel_.clear();
    players_.clear();
    masterActor_ = 0;
}

void NetworkService::Closed(DisconnectCause cause) {
    // Listeners are told last, with the transport gone and the state already Disconnected, so a
    // listener may call Connect from OnDisconnected.
    transport_.reset();
    ResetRoom();
    roomList_.clear();
    state_ = ClientState::Disconnected;
    log::Info("Network: disconnected ({})", DisconnectCauseName(cause));
    Notify([&](NetworkListener& l) { l.OnDisconnected(cause); });
}

void NetworkService::RemovePlayer(int actor) {
    auto it = std::find_if(players_.begin(), players_.end(), [&](const NetPlayer& p) { return p.actorNumber == actor; });
    if (it == players_.end()) return;
    // Copied before the erase, since listeners still get the player after the list and the objects
    // are cleaned up.
    NetPlayer gone = *it;
    players_.erase(it);
    // The leaver's own objects leave with it; room objects stay with the master.
    std::vector<uint32_t> owned;
    for (auto& [id, view] : views_)
        if (view && view->ownerActor() == actor) owned.push_back(id);
    for (uint32_t id : owned) DestroyLocal(id);
    Notify([&](NetworkListener& l) { l.OnPlayerLeft(gone); });
}

// Runs once a frame. Calls this peer made to itself go first, then those held for level objects,
// then what the server sent. Sending comes after receiving, so a peer that became master in this
// frame already streams the room's objects.
void NetworkService::Network() {
    DeliverLocal();
    DeliverHeld();
    if (transport_) {
        std::deque<std::unique_ptr<detail::Incoming>> arrived;
        transport_->Poll(arrived);
        for (auto& in : arrived) {
            // Streams are only worth their latest value; old ones are dropped while paused.
            if (!queueRunning_ && in->kind == detail::Incoming::Kind::Message &&
                std::holds_alternative<proto::Streams>(in->message))
                continue;
            inbox_.push_back(std::move(in));
        }
    }
    // The flag is read again for each message, so a handler that pauses the queue, say to load a
    // level, stops delivery right after its own message. While paused, a close is delivered only
    // once it is at the front.
    while (!inbox_.empty() && (queueRunning_ || inbox_.front()->kind == detail::Incoming::Kind::Closed)) {
        // Taken out of the queue before delivery, because a handler may go offline or disconnect
        // and so clear inbox_ while the message is in use.
        std::unique_ptr<detail::Incoming> in = std::move(inbox_.front());
        inbox_.pop_front();
        Deliver(*in);
    }
    SendStreams();
    // SendStreams publishes only in frames where it sends; this covers the others, so new level
    // objects do not wait for the next stream.
    PublishSceneViews();
    if (transport_) transport_->Flush();
    callFaults_.Flush(MonotonicSeconds(), [](const std::string& kind, uint64_t held, double window) {
        log::Error("Network: {} more calls with '{}' in the last {:g} s, not logged one by one", held, kind, window);
    });
}

void NetworkService::ReportCallFault(std::string_view kind, const std::string& line) {
    // The limiter counts by kind and not by line, so the same fault on many different objects
    // shares one allowance.
    if (callFaults_.Allow(kind, MonotonicSeconds())) log::Error("{}", line);
}

void NetworkService::Deliver(detail::Incoming& in) {
    using Kind = detail::Incoming::Kind;
    if (in.kind == Kind::Connected) {
        if (!transport_) return;
        state_ = ClientState::Authenticating;
        transport_->Send(proto::Hello{settings_.gameVersion, settings_.nickname});
        return;
    }
    if (in.kind == Kind::Closed) {
        // The cause is worked out from the state before Closed overwrites it.
        Closed(CauseOf(in, state_));
        return;
    }
    // Each message type picks its branch at compile time. A return in a branch leaves only the
    // lambda, and a type without a branch ends in the last one, where it is logged and dropped.
    std::visit(
        [&](auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, proto::Welcome>) {
                state_ = ClientState::ConnectedToServer;
                log::Info("Network: connected to {}:{}", settings_.host, settings_.port);
                Notify([](NetworkListener& l) { l.OnConnectedToServer(); });
            } else if constexpr (std::is_same_v<T, proto::LobbyJoined>) {
                state_ = ClientState::JoinedLobby;
                Notify([](NetworkListener& l) { l.OnJoinedLobby(); });
            } else if constexpr (std::is_same_v<T, proto::RoomList>) {
                // A listing arrives in pages that each fit one message; it counts once complete.
                if (m.page == 0) roomListPages_.clear();
                for (const auto& entry : m.rooms) roomListPages_.push_back(ToRoomInfo(entry));
                // With three pages, page 0 clears the buffer, pages 0 and 1 return here, and page
                // 2 passes because 2 + 1 is not below 3. Until then roomList_ keeps the previous
                // complete listing.
                if (m.page + 1 < m.pages) return;
                roomList_ = std::move(roomListPages_);
                roomListPages_.clear();
                Notify([&](NetworkListener& l) { l.OnRoomListUpdate(roomList_); });
            } else if constexpr (std::is_same_v<T, proto::JoinedRoom>) {
                // Also destroys objects created earlier in offline mode, whose ids lie in actor
                // 1's range and could clash with those of the room.
                ResetRoom();
                room_ = ToRoomInfo(m.room);
                roomProperties_ = m.properties;
                roomLevel_ = m.level;
                masterActor_ = m.masterActor;
                local_.actorNumber = m.localActor;
                local_.isMaster = m.masterActor == m.localActor;
                nextViewSerial_ = 1;  // a fresh actor number, so a fresh id range
                roomList_.clear();
                for (const auto& p : m.players)
                    players_.push_back(NetPlayer{p.actor, p.nickname, p.actor == m.localActor, p.actor == m.masterActor});
                state_ = ClientState::Joined;
                log::Info("Network: joined room {} as actor {}", m.room.id, m.localActor);
                // A joiner follows the room onto its current level before its objects arrive; a
                // creator's level objects are the room's from now on.
                if (autoSyncScene_ && !m.created && !roomLevel_.empty()) {
                    DetachSceneViews();
                    levelLoader_(roomLevel_);
                }
                // Runs after the level change above, and after the master flag is set, since
                // naming level objects to the server is the master's task.
                if (local_.isMaster) QueueSceneViews();
                if (m.created) Notify([](NetworkListener& l) { l.OnCreatedRoom(); });
                Notify([](NetworkListener& l) { l.OnJoinedRoom(); });
            } else if constexpr (std::is_same_v<T, proto::JoinFailed>) {
                state_ = stateBeforeJoin_;  // still in the lobby if the request came from there
                JoinError error = JoinError(m.reason);
                // Stored before the notification, so a listener can read joinRetryAfterSeconds
                // inside its callback.
                joinRetryAfter_ = m.retryAfterSeconds;
                log::Info("Network: {} refused: {}", m.creating ? "create room" : "join room",
                          JoinRefusalText(error, joinRetryAfter_));
                if (m.creating)
                    Notify([&](NetworkListener& l) { l.OnCreateRoomFailed(error); });
                else
                    Notify([&](NetworkListener& l) { l.OnJoinRoomFailed(error); });
            } else if constexpr (std::is_same_v<T, proto::LeftRoom>) {
                ResetRoom();
                // Leaves the peer outside the lobby even if it joined the room from there;
                // JoinLobby is needed to get room lists again.
                state_ = ClientState::ConnectedToServer;
                Notify([](NetworkListener& l) { l.OnLeftRoom(); });
            } else if constexpr (std::is_same_v<T, proto::PlayerEntered>) {
                // A player already listed, this peer included, is not added twice.
                if (!room_ || FindPlayer(m.player.actor)) return;
                players_.push_back(NetPlayer{m.player.actor, m.player.nickname, false, false});
                room_->playerCount = int(players_.size());
                NetPlayer entered = players_.back();
                Notify([&](NetworkListener& l) { l.OnPlayerEntered(entered); });
            } else if constexpr (std::is_same_v<T, proto::PlayerLeft>) {
                if (!room_) return;
                RemovePlayer(m.actor);
                room_->playerCount = int(players_.size());
            } else if constexpr (std::is_same_v<T, proto::MasterChanged>) {
                if (!room_ || !FindPlayer(m.actor)) return;
                // The master is recorded in masterActor_, in the players' flags and in local_. All
                // three change before listeners are told; isMasterClient goes by the first.
                masterActor_ = m.actor;
                for (NetPlayer& p : players_) p.isMaster = p.actorNumber == m.actor;
                local_.isMaster = local_.actorNumber == m.actor;
                // An old master may have left before naming its level's objects to the server.
                if (local_.isMaster) QueueSceneViews();
                NetPlayer master = *FindPlayer(m.actor);
                log::Info("Network: master is now {}", master.ToString());
                Notify([&](NetworkListener& l) { l.OnMasterChanged(master); });
            } else if constexpr (std::is_same_v<T, proto::RoomFlagsChanged>) {
                if (!room_) return;
                room_->isOpen = (m.flags & proto::kRoomOpen) != 0;
                room_->isVisible = (m.flags & proto::kRoomVisible) != 0;
                Notify([](NetworkListener& l) { l.OnRoomFlagsChanged(); });
            } else if constexpr (std::is_same_v<T, proto::RoomPropertiesChanged>) {
                if (!room_) return;
                // Merged before the notification, so listeners that read roomProperties see the
                // new values, while the callback names just the changed ones.
                for (const auto& [key, value] : m.properties) roomProperties_[key] = value;
                Notify([&](NetworkListener& l) { l.OnRoomPropertiesChanged(m.properties); });
            } else if constexpr (std::is_same_v<T, proto::LevelLoaded>) {
                if (!room_) return;
                roomLevel_ = m.level;
                // Same order as in LoadLevel, and done even when this peer does not follow the
                // master's level by itself.
                DetachSceneViews();
                if (autoSyncScene_) levelLoader_(m.level);
            } else if constexpr (std::is_same_v<T, proto::Instantiate>) {
                // An id that is already registered is not built again, so a repeated creation has
                // no effect.
                if (!room_ || views_.count(m.viewId)) return;
                Spawn(m.resource, SpawnInfo{m.position, m.rotation, m.viewId, m.owner});
            } else if constexpr (std::is_same_v<T, proto::Destroy>) {
                // A level object this peer has not built yet is removed once it is.
                if (!FindView(m.viewId) && HoldForScene(m.viewId, in)) return;
                DestroyLocal(m.viewId);
            } else if constexpr (std::is_same_v<T, proto::Call>) {
                NetworkView* view = FindView(m.viewId);
                if (!view && HoldForScene(m.viewId, in)) return;  // its level is still being built
                if (!view)
                    return ReportCallFault("unknown object",
                                           fmt::format("Network: call {} for unknown object {}", m.method, m.viewId));
                auto handler = view->rpcs_.find(m.method);
                if (handler == view->rpcs_.end())
                    return ReportCallFault("no receiver",
                                           fmt::format("Network: object {} has no receiver {}", m.viewId, m.method));
                RpcHandler run = handler->second;  // the receiver may unregister itself
                run(m.args, MessageInfo{m.sender});
            } else if constexpr (std::is_same_v<T, proto::Streams>) {
                for (const auto& entry : m.entries) {
                    NetworkView* view = FindView(entry.viewId);
                    // A peer ignores streams for objects it decides itself. After a change of
                    // master, a late stream from the old master thus does not overwrite the new
                    // master's state.
                    if (!view || view->isMine() || !view->read_) continue;
                    // The reader only refers to the entry's values, so a callback must not keep it
                    // after returning.
                    StreamReader reader(entry.values);
                    view->read_(reader, MessageInfo{m.sender});
                }
            } else if constexpr (std::is_same_v<T, proto::Refused>) {
                // The cause is cast from the server's number, so RefusalCause must keep the
                // numbering the server uses.
                RequestRefusal refusal{proto::MessageTypeName(m.request), m.viewId, RefusalCause(m.why)};
                log::Error("Network: server refused {} for object {} ({})", refusal.request, m.viewId, int(m.why));
                // A creation the others never saw is undone here too, so the peers agree.
                if (m.request == proto::Instantiate::kType) DestroyLocal(m.viewId);
                Notify([&](NetworkListener& l) { l.OnRequestRefused(refusal); });
            } else if constexpr (std::is_same_v<T, proto::PasswordGuessing>) {
                log::Info("Network: {} wrong passwords for this room in a minute; joins wait {} s", m.wrongGuesses,
                          m.throttledSeconds);
                Notify([&](NetworkListener& l) { l.OnPasswordGuessing(m.wrongGuesses, m.throttledSeconds); });
            } else {
                log::Error("Network: unexpected {} from the server", proto::MessageName(in.message));
            }
        },
        in.message);
}

}  // namespace hd::net
