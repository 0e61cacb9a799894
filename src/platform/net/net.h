#pragma once
// The networking service: one API for single-player (offline mode) and online rooms on
// `hollowdeep-server`. Online it speaks ENet; everything it reports (state changes, room
// lists, remote calls, streams, created objects) is delivered on the main thread during
// the engine's Network stage, once a frame.
//
// Offline mode (on at start-up) runs the same calls locally: network objects are created
// locally, calls reach local receivers, this peer is the master and no room exists.
//
// Typical use:
//   auto& net = engine.AddSystem<net::NetworkService>(engine);
//   net.SetObjectFactory([&](std::string_view resource, const net::SpawnInfo&) -> GameObject& {...});
//   net.Connect(settings);  // server address, game version, nickname
//   ... OnConnectedToServer -> JoinLobby -> OnRoomListUpdate -> JoinRoom(id, typedPassword)
//   GameObject* player = net.Instantiate("Player", position, rotation);
//   net.Rpc(*player->GetComponent<net::NetworkView>(), "_ChangeWeapon", net::RpcTarget::Others, {bytes}, true);
#include "platform/core/engine.h"
#include "platform/core/log_limiter.h"
#include "platform/net/detail/values.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace hd::net {

class NetworkService;
class NetworkView;

enum class ClientState {
    Disconnected,
    Connecting,
    Authenticating,
    ConnectedToServer,
    JoiningLobby,
    JoinedLobby,
    Joining,
    Joined,
    Leaving,
    Disconnecting,
};
/// Readable name of a state ("ConnectedToServer"), for log lines and the connecting panel.
const char* ClientStateName(ClientState state);

enum class DisconnectCause {
    None,             ///< this peer asked for it
    ConnectFailed,    ///< the server did not answer
    ConnectionLost,   ///< timed out after being connected
    VersionMismatch,  ///< the server runs another game or protocol version
    Kicked,           ///< the room's master removed this peer
    ServerShutdown,
    Refused,          ///< the server closed the connection for a bad message or a timeout
};
const char* DisconnectCauseName(DisconnectCause cause);

enum class JoinError {
    None, RoomNotFound, RoomFull, RoomClosed, WrongPassword, TooManyAttempts, RoomLimitReached, InvalidRequest,
    AlreadyInRoom, RoomThrottled, Kicked, OverBudget, InvalidRoomName, AddressLimit,
};
const char* JoinErrorText(JoinError error);
/// The refusal as a player reads it: the text, and "try again in N s" when the server said when.
std::string JoinRefusalText(JoinError error, int retryAfterSeconds);

/// What the server did not apply although the request was well formed.
enum class RefusalCause { None, RoomBufferFull, PropertiesFull, ServerBudget, MasterOnly };
struct RequestRefusal {
    std::string request;  ///< "Instantiate", "Call", "SetRoomProperties", ...
    uint32_t viewId = 0;  ///< the object concerned, 0 for none
    RefusalCause cause = RefusalCause::None;
};

/// Who receives a remote call. `Player` needs the actor number.
enum class RpcTarget { All, Others, MasterClient, Player };

/// Who decides for a network object: its creating player, or the room (the master).
enum class ObjectScope { Player, Room };

struct NetPlayer {
    int actorNumber = 0;
    std::string nickname;
    bool isLocal = false;
    bool isMaster = false;
    /// "#2 'Anna'", the text form used in log lines.
    std::string ToString() const;
};

/// A room as the lobby lists it.
struct RoomInfo {
    uint32_t id = 0;
    std::string name;  ///< room-name JSON, with its password emptied by the server
    bool hasPassword = false;
    int playerCount = 0;
    int maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    Properties lobbyProperties;
};

struct RoomOptions {
    int maxPlayers = 4;
    bool isOpen = true;
    bool isVisible = true;
    Properties properties;
    std::vector<std::string> lobbyPropertyKeys;  ///< properties also shown in the room list
};

struct ConnectSettings {
    std::string host = "127.0.0.1";
    uint16_t port = 5055;
    std::string gameVersion;  ///< only equal versions meet
    std::string nickname;
    int timeoutMs = 10000;  ///< a connection silent this long is lost
};

/// Notifications; override what you need. Listeners are called on the main thread.
class NetworkListener {
public:
    virtual ~NetworkListener() = default;
    virtual void OnConnectedToServer() {}
    virtual void OnDisconnected(DisconnectCause /*cause*/) {}
    virtual void OnJoinedLobby() {}
    virtual void OnRoomListUpdate(const std::vector<RoomInfo>& /*rooms*/) {}
    virtual void OnCreatedRoom() {}
    virtual void OnCreateRoomFailed(JoinError /*error*/) {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(JoinError /*error*/) {}
    virtual void OnLeftRoom() {}
    virtual void OnPlayerEntered(const NetPlayer& /*player*/) {}
    virtual void OnPlayerLeft(const NetPlayer& /*player*/) {}
    virtual void OnMasterChanged(const NetPlayer& /*newMaster*/) {}
    virtual void OnRoomPropertiesChanged(const Properties& /*changed*/) {}
    virtual void OnRoomFlagsChanged() {}
    /// The server kept or relayed none of that request; a refused creation is already undone here.
    virtual void OnRequestRefused(const RequestRefusal& /*refusal*/) {}
    /// Master only: wrong passwords for the room arrive fast; password joins wait `throttledSeconds`.
    virtual void OnPasswordGuessing(int /*wrongGuesses*/, int /*throttledSeconds*/) {}
};

/// Where a new network object goes and who it belongs to, handed to the object factory.
struct SpawnInfo {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    uint32_t viewId = 0;
    int ownerActor = 0;  ///< 0 for an object of the room
};

/// Key of a level-placed object's view: a group the game names (1 … 15) and the object's
/// index within it (below 65536), the same on every peer that builds the level.
constexpr uint32_t SceneViewKey(uint32_t group, uint32_t index) { return group << 16 | index; }

/// Builds the object for a resource name ("Enemy/Zombie"); the game sets it at start-up.
using ObjectFactory = std::function<GameObject&(std::string_view resourceName, const SpawnInfo& spawn)>;
/// Loads a level by name; defaults to a single load through the scene manager.
using LevelLoader = std::function<void(const std::string& level)>;

/// Sender of a remote call or stream.
struct MessageInfo {
    int senderActor = 0;
};
using RpcHandler = std::function<void(const NetArgs& args, const MessageInfo& info)>;

/// Values of one state stream, written by the deciding peer in a fixed order.
class StreamWriter {
public:
    /// Appends one value (int32_t, float, bool, std::string, Bytes, Vec3 or Quat).
    template <typename T>
    void Write(T&& value) {
        values_.emplace_back(std::forward<T>(value));
    }
    NetArgs& values() { return values_; }

private:
    NetArgs values_;
};

/// Reads the values back in the order written. A value of the wrong kind, or one past the
/// end, reads as the fallback and marks the reader failed.
class StreamReader {
public:
    explicit StreamReader(const NetArgs& values) : values_(values) {}
    template <typename T>
    T Read(T fallback = T{}) {
        if (next_ >= values_.size()) return failed_ = true, fallback;
        const T* v = std::get_if<T>(&values_[next_++]);
        if (!v) return failed_ = true, fallback;
        return *v;
    }
    bool failed() const { return failed_; }

private:
    const NetArgs& values_;
    size_t next_ = 0;
    bool failed_ = false;
};

/// Marks an object as networked: its id, its owner, its remote-call receivers and its
/// stream. Added by the service to every object it creates.
class NetworkView : public Component {
public:
    uint32_t viewId() const { return viewId_; }
    /// Owning actor, or 0 for an object of the room.
    int ownerActor() const { return ownerActor_; }
    bool isRoomObject() const { return ownerActor_ == 0; }
    const std::string& resourceName() const { return resourceName_; }
    /// The service that created the view (null once it is unregistered).
    NetworkService* service() const { return service_; }
    /// True where this peer decides for the object: offline, the owner, or the master for
    /// room objects (so it moves to the new master on migration).
    bool isMine() const;

    /// Registers the receiver of remote calls named `method` ("_AnimSetBool").
    void RegisterRpc(std::string method, RpcHandler handler);
    /// True when a receiver of `method` is registered here.
    bool Receives(const std::string& method) const { return rpcs_.contains(method); }
    /// The stream: `write` runs on the deciding peer at the send rate, `read` on the others.
    void Observe(std::function<void(StreamWriter&)> write, std::function<void(StreamReader&, const MessageInfo&)> read);

    void OnDestroy() override;

private:
    friend class NetworkService;
    NetworkService* service_ = nullptr;
    uint32_t viewId_ = 0;
    int ownerActor_ = 0;
    std::string resourceName_;
    std::unordered_map<std::string, RpcHandler> rpcs_;
    std::function<void(StreamWriter&)> write_;
    std::function<void(StreamReader&, const MessageInfo&)> read_;
};

namespace detail {
class Transport;
struct Incoming;
}  // namespace detail

class NetworkService final : public EngineSystem {
public:
    explicit NetworkService(Engine& engine);
    ~NetworkService() override;

    void Network() override;
    void Shutdown() override;

    // --- set-up -------------------------------------------------------------------
    void SetObjectFactory(ObjectFactory factory) { factory_ = std::move(factory); }
    void SetLevelLoader(LevelLoader loader) { levelLoader_ = std::move(loader); }
    void AddListener(NetworkListener& listener);
    void RemoveListener(NetworkListener& listener);

    bool offlineMode() const { return offline_; }
    /// Switching on disconnects first. Offline this peer is master and actor 1.
    void SetOfflineMode(bool offline);
    /// When on, every peer loads the level the master loads for the room.
    bool automaticallySyncScene() const { return autoSyncScene_; }
    void SetAutomaticallySyncScene(bool on) { autoSyncScene_ = on; }
    /// While off, room messages wait (streams are dropped) — use during level loads.
    void SetMessageQueueRunning(bool running) { queueRunning_ = running; }

    // --- connection -----------------------------------------------------------------
    /// Starts connecting (offline mode goes off). False if already connected or connecting.
    bool Connect(const ConnectSettings& settings);
    /// Leaves the room and lobby and closes the connection.
    void Disconnect();
    ClientState state() const { return state_; }
    const char* stateName() const { return ClientStateName(state_); }
    bool isConnected() const;
    /// Connected, greeted and not in the middle of a request.
    bool isConnectedAndReady() const;

    // --- lobby ----------------------------------------------------------------------
    bool JoinLobby();
    bool LeaveLobby();
    bool inLobby() const { return state_ == ClientState::JoinedLobby; }
    const std::vector<RoomInfo>& roomList() const { return roomList_; }

    // --- rooms ----------------------------------------------------------------------
    /// Sends a create request; the result arrives as OnJoinedRoom / OnCreateRoomFailed.
    /// `nameJson` is the room-name JSON; its "password" stays on the server.
    bool CreateRoom(const std::string& nameJson, const RoomOptions& options);
    bool JoinRoom(uint32_t roomId, const std::string& password = "");
    /// Joins the newest open room shown under `displayName`, also one the list hides.
    bool JoinRoomByName(const std::string& displayName, const std::string& password = "");
    /// Seconds the server said the last refused create or join would last (0: not said).
    int joinRetryAfterSeconds() const { return joinRetryAfter_; }
    bool LeaveRoom();
    bool inRoom() const { return room_.has_value(); }
    /// The joined room, or null (always null offline).
    const RoomInfo* room() const { return room_ ? &*room_ : nullptr; }
    /// Properties of the joined room; empty when not in one.
    const Properties& roomProperties() const { return roomProperties_; }
    const NetValue* FindRoomProperty(const std::string& key) const;
    /// Master only: merged into the room's properties and announced to every peer.
    bool SetRoomProperties(const Properties& changed);
    bool SetRoomOpen(bool open);
    bool SetRoomVisible(bool visible);

    // --- players --------------------------------------------------------------------
    const NetPlayer& localPlayer() const { return local_; }
    /// Players of the room in join order; empty when not in a room.
    const std::vector<NetPlayer>& players() const { return players_; }
    const NetPlayer* FindPlayer(int actorNumber) const;
    /// True offline, and for the room's master.
    bool isMasterClient() const { return offline_ || (room_ && masterActor_ == local_.actorNumber); }
    int masterActor() const { return offline_ ? local_.actorNumber : masterActor_; }
    /// Master only: the server disconnects that player with the reason "kicked".
    bool KickPlayer(int actorNumber);
    /// Master only: players kicked from the room may join it again.
    bool LiftKicks();

    // --- levels ---------------------------------------------------------------------
    /// Master (or offline): loads the level here and, in a room, on every peer.
    bool LoadLevel(const std::string& level);
    /// Level the room is on (empty before the master loaded one).
    const std::string& roomLevel() const { return roomLevel_; }

    // --- objects, calls and streams ---------------------------------------------------
    /// Creates the object on every peer (through the factory). Null if not possible.
    GameObject* Instantiate(std::string_view resource, Vec3 position, Quat rotation,
                            ObjectScope scope = ObjectScope::Player, bool persistent = false);
    /// Removes the object on every peer. Only the deciding peer may.
    bool Destroy(NetworkView& view);
    NetworkView* FindView(uint32_t viewId) const;

    /// Gives an object the level places itself (a spawn point, a barrel, a monument) its view.
    /// Every peer builds such objects with the level, so they are never created through the
    /// room: `key` (SceneViewKey) must name the object alike on every peer. The view belongs
    /// to the room (the master decides for it); the master tells the server, which then relays
    /// its calls and streams and keeps its removal for later joiners. Calls and removals that
    /// arrive before this peer's level has the object wait for it. Null for a key outside
    /// 1 … 2^20 − 1.
    NetworkView* AddSceneView(GameObject& object, uint32_t key);

    /// Calls `method` on the view's receivers on the chosen peers. Buffered calls to All or
    /// Others also reach later joiners. Delivered locally in the next Network stage.
    bool Rpc(NetworkView& view, std::string_view method, RpcTarget target, NetArgs args = {}, bool buffered = false);
    bool RpcTo(NetworkView& view, std::string_view method, int actorNumber, NetArgs args = {});

    /// State-stream messages per second (default 20).
    int sendRate() const { return sendRate_; }
    void SetSendRate(int perSecond);

private:
    friend class NetworkView;
    template <typename F>
    void Notify(F&& call);
    void Unregister(NetworkView& view);
    void Deliver(detail::Incoming& incoming);
    void DeliverLocal();
    void SendStreams();
    void ResetRoom();
    void Closed(DisconnectCause cause);
    NetworkView& Spawn(std::string_view resource, const SpawnInfo& spawn);
    void RemovePlayer(int actor);
    void DestroyLocal(uint32_t viewId);
    bool Decides(const NetworkView& view) const;
    bool Call(NetworkView& view, std::string_view method, RpcTarget target, int actor, NetArgs args, bool buffered);
    bool CanSendInRoom(const char* what) const;
    /// Master: sends the scene views added since the last call to the server.
    void PublishSceneViews();
    /// Master: every scene view this peer has is to be named to the server (again).
    void QueueSceneViews();
    /// The room moves to another level: the old level's scene views stop receiving, and
    /// messages held for scene views are dropped.
    void DetachSceneViews();
    /// A call or removal for a scene view this peer's level has not built yet: kept for it.
    bool HoldForScene(uint32_t viewId, detail::Incoming& incoming);
    /// Delivers what was held for scene views that exist now, in arrival order.
    void DeliverHeld();
    bool SetRoomFlags(bool open, bool visible);
    NetPlayer* MutablePlayer(int actor);
    /// Logs a call that cannot be delivered; peers decide how often that happens, so repeats
    /// of one kind are held back and counted.
    void ReportCallFault(std::string_view kind, const std::string& line);

    Engine& engine_;
    ObjectFactory factory_;
    LevelLoader levelLoader_;
    std::vector<NetworkListener*> listeners_;
    bool offline_ = true;
    bool autoSyncScene_ = true;
    bool queueRunning_ = true;
    ClientState state_ = ClientState::Disconnected;
    ClientState stateBeforeJoin_ = ClientState::ConnectedToServer;
    ConnectSettings settings_;
    std::unique_ptr<detail::Transport> transport_;
    std::deque<std::unique_ptr<detail::Incoming>> inbox_;
    std::vector<std::function<void()>> localQueue_;  // loop-back calls, run next Network stage
    std::vector<RoomInfo> roomList_;
    std::vector<RoomInfo> roomListPages_;  // pages of a listing still arriving
    int joinRetryAfter_ = 0;
    std::optional<RoomInfo> room_;
    Properties roomProperties_;
    std::string roomLevel_;
    NetPlayer local_;
    std::vector<NetPlayer> players_;
    int masterActor_ = 0;
    std::unordered_map<uint32_t, Ref<NetworkView>> views_;
    uint32_t nextViewSerial_ = 1;
    std::vector<uint32_t> scenePublish_;  // scene views the server has not been told of
    std::vector<std::unique_ptr<detail::Incoming>> heldForScene_;
    std::unordered_set<uint32_t> sceneSeen_;  // scene views this level has built (some may be gone)
    uint64_t sceneLevel_ = 0;                  // counts level changes, which drop what is held
    int sendRate_ = 20;
    double lastStreamSend_ = -1;
    LogLimiter callFaults_{5};
};

}  // namespace hd::net
