// Connections, sending, housekeeping and the raw-datagram guard of the room server.
#include "app/server/room_server.h"

#include "platform/core/log.h"
#include "platform/net/detail/datagram_check.h"
#include "platform/net/detail/enet_library.h"

#include <enet/enet.h>

#include <atomic>

namespace hd::server {
namespace {

// The intercept has no user pointer, and there is one server per process.
std::atomic<uint64_t> g_malformedDatagrams{0};
std::atomic<const char*> g_lastMalformedReason{""};
std::atomic<enet_uint32> g_handshakeTimeoutMs{1000};

constexpr uint16_t kUnassignedPeerId = 0x0FFF;

// A connect request from a forged address must not be answered with more bytes than it
// carried. ENet answers each with a 48-byte verify (the request is 52) and, left alone,
// resends it for seconds. ENet gives the request the first free peer slot; that slot is
// set up here so the verify goes out once and the slot is freed when its retransmission
// time comes. OnConnect restores normal timing once the handshake completes.
void PrimeFreePeer(ENetHost* host) {
    enet_uint32 handshake = g_handshakeTimeoutMs.load(std::memory_order_relaxed);
    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer& peer = host->peers[i];
        if (peer.state != ENET_PEER_STATE_DISCONNECTED) continue;
        peer.roundTripTime = handshake;
        peer.roundTripTimeVariance = 0;
        peer.timeoutLimit = 1;
        peer.timeoutMinimum = handshake;
        peer.timeoutMaximum = handshake;
        return;
    }
}

int InterceptDatagram(ENetHost* host, ENetEvent*) {
    net::DatagramLimits limits;
    limits.maximumPacketSize = host->maximumPacketSize;
    limits.channelLimit = host->channelLimit;
    limits.checksum = host->checksum != nullptr;
    const char* why = net::CheckDatagram({host->receivedData, host->receivedDataLength}, limits);
    if (why) {
        g_malformedDatagrams.fetch_add(1, std::memory_order_relaxed);
        g_lastMalformedReason.store(why, std::memory_order_relaxed);
        return 1;  // consumed: ENet never parses it
    }
    uint16_t peerId = uint16_t(host->receivedData[0] << 8 | host->receivedData[1]) & kUnassignedPeerId;
    if (peerId == kUnassignedPeerId) PrimeFreePeer(host);  // a connect request
    return 0;
}

std::string AddressText(const ENetAddress& address) {
    char ip[64] = "?";
    enet_address_get_host_ip(&address, ip, sizeof ip);
    return fmt::format("{}:{}", ip, address.port);
}

constexpr double kHousekeepingSeconds = 0.1;
constexpr double kDropLogSeconds = 1.0;

}  // namespace

std::string Printable(std::string_view text, size_t maxLength) {
    std::string out;
    for (char c : text.substr(0, maxLength)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    if (text.size() > maxLength) out += "...";
    return out;
}

RoomServer::RoomServer(ServerSettings settings)
    : settings_(std::move(settings)), passwordFailures_(settings_.passwordFailures, settings_.passwordWindowSeconds) {}

RoomServer::~RoomServer() {
    if (host_) enet_host_destroy(host_);
}

double RoomServer::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

Result<void> RoomServer::Start() {
    if (!net::EnetLibrary::Acquire()) return Error{"ENet could not be initialised"};
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, settings_.bindAddress.c_str()) != 0)
        return Error{fmt::format("--bind: '{}' is not an IPv4 address", settings_.bindAddress)};
    address.port = settings_.port;
    host_ = enet_host_create(&address, size_t(settings_.maxPeers), proto::kChannelCount, 0, 0);
    if (!host_)
        return Error{fmt::format("cannot listen on {}:{} (port in use?)", settings_.bindAddress, settings_.port)};
    host_->maximumPacketSize = size_t(settings_.maxPacketBytes);
    host_->maximumWaitingData = size_t(settings_.maxWaitingBytes);
    host_->duplicatePeers = size_t(settings_.maxPeersPerAddress);
    host_->intercept = &InterceptDatagram;
    g_handshakeTimeoutMs = enet_uint32(settings_.handshakeTimeoutMs);
    ENetAddress bound{};
    port_ = enet_socket_get_address(host_->socket, &bound) == 0 ? bound.port : settings_.port;
    log::Info("Listening on {}:{}", settings_.bindAddress, port_);
    return Ok();
}

void RoomServer::Run(const volatile std::sig_atomic_t& stop) {
    while (!stop) Service(5);
    log::Info("Stopping: closing {} connections", clients_.size());
    for (auto& [id, client] : clients_) enet_peer_disconnect(client->peer, uint32_t(proto::CloseReason::ServerShutdown));
    enet_host_flush(host_);
}

void RoomServer::Service(int timeoutMs) {
    ENetEvent event;
    // Bounded so housekeeping still runs under a flood.
    int budget = 4096;
    int result = enet_host_service(host_, &event, enet_uint32(timeoutMs));
    while (result > 0 && budget-- > 0) {
        Dispatch(event);
        result = enet_host_service(host_, &event, 0);
    }
    if (result < 0) log::Error("Network socket error while receiving");
    Housekeeping();
    enet_host_flush(host_);
}

void RoomServer::Dispatch(ENetEvent& event) {
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: OnConnect(event.peer); break;
        case ENET_EVENT_TYPE_DISCONNECT: OnDisconnect(event.peer); break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (auto* client = static_cast<Client*>(event.peer->data); client && !client->closing)
                OnReceive(*client, event.packet);
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_NONE: break;
    }
}

void RoomServer::OnConnect(ENetPeer* peer) {
    auto client = std::make_unique<Client>(settings_.messagesPerSecond, settings_.messageBurst);
    client->id = nextClientId_++;
    client->peer = peer;
    client->host = peer->address.host;
    client->address = AddressText(peer->address);
    client->connectedAt = Now();
    auto timeout = enet_uint32(settings_.peerTimeoutMs);
    enet_peer_timeout(peer, 0, timeout, timeout);
    peer->roundTripTime = ENET_PEER_DEFAULT_ROUND_TRIP_TIME;
    peer->data = client.get();
    log::Info("Connect {}", client->address);
    clients_.emplace(client->id, std::move(client));
}

void RoomServer::OnDisconnect(ENetPeer* peer) {
    auto* client = static_cast<Client*>(peer->data);
    if (!client) return;
    LeaveRoom(*client, "disconnected");
    log::Info("Disconnect {}", client->address);
    peer->data = nullptr;
    clients_.erase(client->id);
}

void RoomServer::OnReceive(Client& client, ENetPacket* packet) {
    if (!client.bucket.Take(Now())) return Drop(client, "message", "over the rate limit");
    auto decoded = proto::Decode({packet->data, packet->dataLength});
    if (!decoded) return Drop(client, "message", decoded.error());
    if (!client.greeted && !std::holds_alternative<proto::Hello>(*decoded))
        return Drop(client, proto::MessageName(*decoded), "sent before the greeting");
    Handle(client, *decoded);
}

void RoomServer::Close(Client& client, proto::CloseReason reason) {
    if (client.closing) return;
    LeaveRoom(client, reason == proto::CloseReason::Kicked ? "kicked" : "closed by the server");
    client.closing = true;
    client.inLobby = false;
    enet_peer_disconnect(client.peer, uint32_t(reason));
}

void RoomServer::Drop(Client& client, const char* what, std::string_view why) {
    // One line a second per connection at most, so a flood cannot flood the log too.
    ++client.dropsSinceLog;
    double now = Now();
    if (now - client.lastDropLog < kDropLogSeconds) return;
    log::Error("Dropped {} from {}: {} ({} dropped since the last line)", what, client.address, Printable(why, 160),
               client.dropsSinceLog);
    client.lastDropLog = now;
    client.dropsSinceLog = 0;
}

void RoomServer::Housekeeping() {
    double now = Now();
    if (now - lastHousekeeping_ < kHousekeepingSeconds) return;
    lastHousekeeping_ = now;
    std::vector<Client*> silent;
    for (auto& [id, client] : clients_)
        if (!client->greeted && !client->closing && now - client->connectedAt > settings_.helloTimeoutMs / 1000.0)
            silent.push_back(client.get());
    for (Client* client : silent) {
        log::Info("Closing {}: no greeting in time", client->address);
        Close(*client, proto::CloseReason::HelloTimeout);
    }
    uint64_t malformed = g_malformedDatagrams.load(std::memory_order_relaxed);
    if (malformed != reportedMalformed_ && now - lastMalformedLog_ >= kDropLogSeconds) {
        log::Error("Dropped {} malformed datagrams (last: {})", malformed - reportedMalformed_,
                   g_lastMalformedReason.load(std::memory_order_relaxed));
        reportedMalformed_ = malformed;
        lastMalformedLog_ = now;
    }
    if (roomListDirty_) BroadcastRoomList();
    if (now - lastSweep_ >= settings_.passwordWindowSeconds) {
        passwordFailures_.Sweep(now);
        lastSweep_ = now;
    }
}

proto::RoomList RoomServer::RoomListMessage() const {
    proto::RoomList list;
    for (const auto& [id, room] : rooms_)
        if (room.flags & proto::kRoomVisible) list.rooms.push_back(room.Listing());
    return list;
}

void RoomServer::BroadcastRoomList() {
    roomListDirty_ = false;
    net::Bytes bytes = proto::Encode(RoomListMessage());
    for (auto& [id, client] : clients_)
        if (client->inLobby) SendBytes(*client, bytes);
}

void RoomServer::Send(Client& client, const proto::Message& message, bool reliable) {
    SendBytes(client, proto::Encode(message), reliable);
}

void RoomServer::SendBytes(Client& client, const net::Bytes& bytes, bool reliable) {
    if (client.closing) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (enet_peer_send(client.peer, reliable ? proto::kReliableChannel : proto::kStreamChannel, packet) < 0)
        enet_packet_destroy(packet);
}

void RoomServer::SendToRoom(Room& room, const proto::Message& message, ClientId except, bool reliable) {
    SendBytesToRoom(room, proto::Encode(message), except, reliable);
}

void RoomServer::SendBytesToRoom(Room& room, const net::Bytes& bytes, ClientId except, bool reliable) {
    // One packet shared by every receiver; ENet frees it after the last send.
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    for (const RoomMember& member : room.members) {
        if (member.client == except) continue;
        Client* client = FindClient(member.client);
        if (client && !client->closing)
            enet_peer_send(client->peer, reliable ? proto::kReliableChannel : proto::kStreamChannel, packet);
    }
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

Client* RoomServer::FindClient(ClientId id) {
    auto it = clients_.find(id);
    return it == clients_.end() ? nullptr : it->second.get();
}

Room* RoomServer::RoomOf(const Client& client) {
    auto it = rooms_.find(client.roomId);
    return client.roomId && it != rooms_.end() ? &it->second : nullptr;
}

}  // namespace hd::server
