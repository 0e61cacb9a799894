#pragma once
// The room server: lobby, rooms, relay of calls and streams, buffered messages for late
// joiners, master migration, and the checks that keep bad input and floods out.
// Single-threaded: one loop services ENet and handles every message in arrival order.
#include "app/server/limits.h"
#include "app/server/room.h"
#include "app/server/server_settings.h"
#include "platform/core/log.h"
#include "platform/core/result.h"

#include <chrono>
#include <csignal>
#include <deque>
#include <map>
#include <memory>
#include <functional>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>

struct _ENetHost;
struct _ENetPeer;
struct _ENetPacket;
struct _ENetEvent;

namespace hd::server {

namespace proto = net::proto;

struct Client {
    Client(double rate, double burst) : bucket(rate, burst) {}
    ClientId id = 0;
    _ENetPeer* peer = nullptr;
    uint32_t host = 0;    ///< IPv4 address, network order
    std::string address;  ///< "127.0.0.1:40000" for log lines
    double connectedAt = 0;
    bool greeted = false;
    bool closing = false;
    bool inLobby = false;
    std::string nickname;
    uint32_t roomId = 0;
    uint16_t actor = 0;
    TokenBucket bucket;
    double lastDropLog = -1e9;
    int dropsSinceLog = 0;
    int badMessages = 0;
    /// Bytes queued in ENet for this connection and not yet acknowledged, as last counted
    /// plus what was sent since; recounted whenever it matters.
    size_t queuedBytes = 0;
    size_t accounted = 0;  ///< what the server's total counts for this connection
    /// A joiner receives the room's buffered messages with seq in [backlogNext, backlogEnd)
    /// in batches; until then everything else for it waits in `pending`, in order.
    bool catchingUp = false;
    uint64_t backlogNext = 0;
    uint64_t backlogEnd = 0;
    std::deque<std::shared_ptr<const net::Bytes>> pending;
    size_t pendingBytes = 0;
    size_t bytes() const { return queuedBytes + pendingBytes; }
};

class RoomServer {
public:
    explicit RoomServer(ServerSettings settings);
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    /// Opens the socket and logs "Listening on ADDRESS:PORT".
    Result<void> Start();
    uint16_t port() const { return port_; }
    /// Serves until `stop` turns non-zero (set from a signal handler), then says goodbye.
    void Run(const volatile std::sig_atomic_t& stop);

    // Without a socket, for fuzzing and unit tests: fake connections whose messages are fed
    // in one by one, whose replies go to the sink, on a clock the caller turns.
    using FakeSink = std::function<void(ClientId, const net::Bytes&)>;
    void UseFakeNetwork(std::function<double()> clock, FakeSink sink);
    ClientId ConnectFake(uint32_t host);
    void ReceiveFake(ClientId id, std::span<const uint8_t> message);
    void DisconnectFake(ClientId id);
    /// The fake peer acknowledged everything sent to it.
    void DrainFake(ClientId id);
    /// Backlogs and housekeeping, as after a round of network events.
    void TickFake();
    /// True while the connection exists and the server has not closed it.
    bool IsOpen(ClientId id);
    /// Bytes the server counts as held for rooms and connections together.
    size_t heldBytes() const { return totalBytes_; }

private:
    void Service(int timeoutMs);
    void Dispatch(_ENetEvent& event);
    void OnConnect(_ENetPeer* peer);
    void OnDisconnect(_ENetPeer* peer);
    void OnReceive(Client& client, std::span<const uint8_t> data);
    Client& AddClient(_ENetPeer* peer, uint32_t host, std::string address);
    void RemoveClient(Client& client);
    void Housekeeping();
    /// Shows ENet fewer peer slots once those at the end of its window are free.
    void NarrowPeerWindow();

    // Message handlers (room_handlers.cpp). Anything a client may not send lands in the template.
    void Handle(Client& client, proto::Message& message);
    template <typename T>
    void On(Client& client, T& message);
    void On(Client& client, proto::Hello& m);
    void On(Client& client, proto::JoinLobby& m);
    void On(Client& client, proto::LeaveLobby& m);
    void On(Client& client, proto::CreateRoom& m);
    void On(Client& client, proto::JoinRoom& m);
    void On(Client& client, proto::JoinRoomByName& m);  // join_by_name.cpp
    void On(Client& client, proto::LeaveRoom& m);
    void On(Client& client, proto::SetRoomFlags& m);
    void On(Client& client, proto::SetRoomProperties& m);
    void On(Client& client, proto::LoadLevel& m);
    void On(Client& client, proto::Kick& m);
    void On(Client& client, proto::Instantiate& m);
    void On(Client& client, proto::Destroy& m);
    void On(Client& client, proto::Call& m);
    void On(Client& client, proto::Streams& m);
    void On(Client& client, proto::LiftKicks& m);
    void On(Client& client, proto::SceneObjects& m);

    void Enter(Client& client, Room& room, bool created);
    void LeaveRoom(Client& client, const char* why);
    /// The client's room when it is its master; else logs the drop and returns null.
    Room* MasterRoom(Client& client, const char* what);
    Room* RoomOf(const Client& client);
    Client* FindClient(ClientId id);
    void Close(Client& client, proto::CloseReason reason);
    void Drop(Client& client, const char* what, std::string_view why);
    /// Refuses a request that was well formed but is not kept or relayed.
    void Refuse(Client& client, uint8_t request, uint32_t viewId, proto::RefusedWhy why, std::string_view log);
    /// A password join checked against the room's and the address's limits; false if refused.
    bool CheckPassword(Client& client, Room& room, const std::string& typed);
    /// Why the client may not join the room because of a kick, or None.
    proto::RefuseReason KickedOut(const Client& client, Room& room, double now, uint16_t& retryAfter);
    /// Whether a buffered message of `packetBytes` fits the room's and the server's budgets.
    proto::RefusedWhy BufferRoomFor(const Room& room, size_t packetBytes) const;
    /// True if the call name is one only the master may send.
    bool MasterOnly(const std::string& method) const { return masterOnlyCalls_.count(method) != 0; }

    // Sending and memory (outbox.cpp).
    using Shared = std::shared_ptr<const net::Bytes>;
    void Send(Client& client, const proto::Message& message, bool reliable = true);
    void SendBytes(Client& client, const Shared& bytes, bool reliable = true);
    /// A reliable message ENet would not queue: logged, and the connection is closed.
    void SendRefused(Client& client, size_t bytes, bool reliable);
    /// Counts bytes just queued for the connection and checks its budget.
    void Queued(Client& client, size_t bytes);
    /// Hands the bytes to ENet now; a refusal is logged and closes the connection.
    bool SendNow(Client& client, const net::Bytes& bytes, bool reliable);
    /// To every member of the room except `except` (0 for none).
    void SendToRoom(Room& room, const proto::Message& message, ClientId except, bool reliable = true);
    void SendBytesToRoom(Room& room, const Shared& bytes, ClientId except, bool reliable = true);
    /// Sends catching-up joiners their next batch of buffered messages as their queues drain.
    void PumpBacklogs();
    void PumpBacklog(Client& client);
    /// Counts what ENet still holds for the connection; closes it when over its budget.
    void Recount(Client& client);
    void CheckQueue(Client& client);
    /// Keeps the server's total in step with the room's or connection's bytes.
    void Account(Room& room);
    void Account(Client& client);
    /// True if `extra` more bytes fit the server's total budget.
    bool TotalFits(size_t extra) const { return totalBytes_ + extra <= size_t(settings_.maxTotalBytes); }

    std::vector<proto::RoomList> RoomListPages() const;
    void SendRoomList(Client& client);
    void BroadcastRoomList();
    double Now() const;
    /// Writes a log line unless lines of `kind` are over their rate; held lines are summed up.
    template <typename... A>
    void Log(bool error, std::string_view kind, fmt::format_string<A...> format, A&&... args);

    ServerSettings settings_;
    _ENetHost* host_ = nullptr;
    uint16_t port_ = 0;
    std::unordered_map<ClientId, std::unique_ptr<Client>> clients_;
    std::map<uint32_t, Room> rooms_;
    uint32_t nextRoomId_ = 1;
    ClientId nextClientId_ = 1;
    bool roomListDirty_ = false;
    double lastHousekeeping_ = 0;
    double lastSweep_ = 0;
    uint64_t reportedMalformed_ = 0;
    double lastMalformedLog_ = -1e9;
    FailureWindow passwordFailures_;
    FailureWindow roomCreations_;
    LogLimiter logLimiter_;
    std::unordered_set<std::string> masterOnlyCalls_;
    std::set<ClientId> catchingUp_;
    size_t totalBytes_ = 0;
    std::function<double()> fakeClock_;
    FakeSink fakeSink_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

template <typename... A>
void RoomServer::Log(bool error, std::string_view kind, fmt::format_string<A...> format, A&&... args) {
    if (!logLimiter_.Allow(kind, Now())) return;
    if (error)
        log::Error(format, std::forward<A>(args)...);
    else
        log::Info(format, std::forward<A>(args)...);
}

/// Printable form of text a client sent (control characters replaced), for log lines.
std::string Printable(std::string_view text, size_t maxLength = 64);

}  // namespace hd::server
