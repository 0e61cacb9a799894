#pragma once
// The room server: lobby, rooms, relay of calls and streams, buffered messages for late
// joiners, master migration, and the checks that keep bad input and floods out.
// Single-threaded: one loop services ENet and handles every message in arrival order.
#include "app/server/limits.h"
#include "app/server/room.h"
#include "app/server/server_settings.h"
#include "platform/core/result.h"

#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <unordered_map>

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

private:
    void Service(int timeoutMs);
    void Dispatch(_ENetEvent& event);
    void OnConnect(_ENetPeer* peer);
    void OnDisconnect(_ENetPeer* peer);
    void OnReceive(Client& client, _ENetPacket* packet);
    void Housekeeping();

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

    void Enter(Client& client, Room& room, bool created);
    void LeaveRoom(Client& client, const char* why);
    /// The client's room when it is its master; else logs the drop and returns null.
    Room* MasterRoom(Client& client, const char* what);
    Room* RoomOf(const Client& client);
    Client* FindClient(ClientId id);
    void Close(Client& client, proto::CloseReason reason);
    void Drop(Client& client, const char* what, std::string_view why);

    void Send(Client& client, const proto::Message& message, bool reliable = true);
    void SendBytes(Client& client, const net::Bytes& bytes, bool reliable = true);
    /// To every member of the room except `except` (0 for none).
    void SendToRoom(Room& room, const proto::Message& message, ClientId except, bool reliable = true);
    void SendBytesToRoom(Room& room, const net::Bytes& bytes, ClientId except, bool reliable = true);
    proto::RoomList RoomListMessage() const;
    void BroadcastRoomList();
    double Now() const;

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
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

/// Printable form of text a client sent (control characters replaced), for log lines.
std::string Printable(std::string_view text, size_t maxLength = 64);

}  // namespace hd::server
