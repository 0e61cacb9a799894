// Connections, sending, housekeeping and the raw-datagram guard of the room server.
#include "app/server/room_server.h"

#include "platform/core/log.h"
#include "platform/net/detail/datagram_check.h"
#include "platform/net/detail/enet_library.h"

#include <enet/enet.h>

#include <algorithm>
#include <atomic>

namespace hd::server {
namespace {

// The intercept has no user pointer, and there is one server per process.
std::atomic<uint64_t> g_malformedDatagrams{0};
std::atomic<const char*> g_lastMalformedReason{""};
std::atomic<enet_uint32> g_handshakeTimeoutMs{1000};

constexpr uint16_t kUnassignedPeerId = 0x0FFF;

// ENet walks every peer slot of the host on each send and receive pass, in use or not: with
// thousands of slots that walk, not the relay's work, would set a call's latency. The host is
// made with every slot the settings allow but ENet is shown a window of them (`peerCount`):
// the window doubles when a connect request finds it full and shrinks back when the slots at
// its end have stayed free. Slots past the window are always disconnected.
constexpr size_t kSmallestPeerWindow = 64;
std::atomic<size_t> g_allocatedPeers{0};

void WidenPeerWindow(ENetHost* host) {
    const size_t allocated = g_allocatedPeers.load(std::memory_order_relaxed);
    if (host->peerCount < allocated) host->peerCount = std::min(allocated, host->peerCount * 2);
}

// A connect request from a forged address must not be answered with more bytes than it
// carried. ENet answers each with a 48-byte verify (the request is 52) and, left alone,
// resends it for seconds. ENet gives the request the first free peer slot; that slot is
// set up here so the verify goes out once and the slot is freed when its retransmission
// time comes. OnConnect restores normal timing once the handshake completes.
void PrimeFreePeer(ENetHost* host) {
    enet_uint32 handshake = g_handshakeTimeoutMs.load(std::memory_order_relaxed);
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (size_t i = 0; i < host->peerCount; ++i) {
            ENetPeer& peer = host->peers[i];
            if (peer.state != ENET_PEER_STATE_DISCONNECTED) continue;
            if (i + 1 == host->peerCount) WidenPeerWindow(host);  // the last free slot: room for the next
            peer.roundTripTime = handshake;
            peer.roundTripTimeVariance = 0;
            peer.timeoutLimit = 1;
            peer.timeoutMinimum = handshake;
            peer.timeoutMaximum = handshake;
            return;
        }
        WidenPeerWindow(host);  // full: the request takes a slot of the wider window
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
    : settings_(std::move(settings)),
      passwordFailures_(settings_.passwordFailures, settings_.passwordWindowSeconds),
      roomCreations_(settings_.roomCreationsPerMinute, 60),
      logLimiter_(settings_.logLinesPerKind),
      masterOnlyCalls_(settings_.masterOnlyCalls.begin(), settings_.masterOnlyCalls.end()) {}

RoomServer::~RoomServer() {
    if (!host_) return;
    host_->peerCount = g_allocatedPeers.load(std::memory_order_relaxed);  // ENet frees every slot
    enet_host_destroy(host_);
}

void RoomServer::NarrowPeerWindow() {
    if (!host_) return;
    size_t used = 0;  // one past the last slot in use
    for (size_t i = 0; i < host_->peerCount; ++i)
        if (host_->peers[i].state != ENET_PEER_STATE_DISCONNECTED) used = i + 1;
    size_t window = host_->peerCount;
    while (window / 2 >= kSmallestPeerWindow && window / 2 >= used * 2) window /= 2;
    host_->peerCount = window;
}

double RoomServer::Now() const {
    if (fakeClock_) return fakeClock_();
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
    g_allocatedPeers = host_->peerCount;
    host_->peerCount = std::min(host_->peerCount, kSmallestPeerWindow);
    host_->maximumPacketSize = size_t(settings_.maxPacketBytes);
    host_->maximumWaitingData = size_t(settings_.maxWaitingBytes);
    host_->duplicatePeers = size_t(settings_.maxPeersPerAddress);
    host_->intercept = &InterceptDatagram;
    g_handshakeTimeoutMs = enet_uint32(settings_.handshakeTimeoutMs);
    ENetAddress bound{};
    port_ = enet_socket_get_address(host_->socket, &bound) == 0 ? bound.port : settings_.port;
    log::Info("Listening on {}:{} (game {}, protocol {})", settings_.bindAddress, port_, settings_.gameVersion,
              proto::kProtocolVersion);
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
    // Bounded so housekeeping still runs under a flood. Every event fetched is handled: the
    // budget is checked before fetching the next one, never after.
    int budget = settings_.eventsPerService;
    int result = enet_host_service(host_, &event, enet_uint32(timeoutMs));
    while (result > 0) {
        Dispatch(event);
        if (--budget <= 0) break;
        result = enet_host_service(host_, &event, 0);
    }
    if (result < 0) log::Error("Network socket error while receiving");
    PumpBacklogs();
    Housekeeping();
    enet_host_flush(host_);
}

void RoomServer::Dispatch(ENetEvent& event) {
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: OnConnect(event.peer); break;
        case ENET_EVENT_TYPE_DISCONNECT: OnDisconnect(event.peer); break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (auto* client = static_cast<Client*>(event.peer->data); client && !client->closing)
                OnReceive(*client, {event.packet->data, event.packet->dataLength});
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_NONE: break;
    }
}

Client& RoomServer::AddClient(ENetPeer* peer, uint32_t host, std::string address) {
    auto client = std::make_unique<Client>(settings_.messagesPerSecond, settings_.messageBurst);
    client->id = nextClientId_++;
    client->peer = peer;
    client->host = host;
    client->address = std::move(address);
    client->connectedAt = Now();
    Log(false, "connect", "Connect {}", client->address);
    return *clients_.emplace(client->id, std::move(client)).first->second;
}

void RoomServer::OnConnect(ENetPeer* peer) {
    auto timeout = enet_uint32(settings_.peerTimeoutMs);
    enet_peer_timeout(peer, 0, timeout, timeout);
    peer->roundTripTime = ENET_PEER_DEFAULT_ROUND_TRIP_TIME;
    peer->data = &AddClient(peer, peer->address.host, AddressText(peer->address));
}

void RoomServer::OnDisconnect(ENetPeer* peer) {
    auto* client = static_cast<Client*>(peer->data);
    if (!client) return;
    peer->data = nullptr;
    RemoveClient(*client);
}

void RoomServer::RemoveClient(Client& client) {
    LeaveRoom(client, "disconnected");
    Log(false, "disconnect", "Disconnect {}", client.address);
    client.queuedBytes = 0;
    client.pendingBytes = 0;
    Account(client);
    catchingUp_.erase(client.id);
    clients_.erase(client.id);
}

void RoomServer::UseFakeNetwork(std::function<double()> clock, FakeSink sink) {
    fakeClock_ = std::move(clock);
    fakeSink_ = std::move(sink);
}

ClientId RoomServer::ConnectFake(uint32_t host) {
    return AddClient(nullptr, host, fmt::format("fake-{}", host)).id;
}

void RoomServer::ReceiveFake(ClientId id, std::span<const uint8_t> message) {
    if (Client* client = FindClient(id); client && !client->closing) OnReceive(*client, message);
}

void RoomServer::DisconnectFake(ClientId id) {
    if (Client* client = FindClient(id)) RemoveClient(*client);
}

void RoomServer::DrainFake(ClientId id) {
    if (Client* client = FindClient(id)) client->queuedBytes = 0, Account(*client);
}

void RoomServer::TickFake() {
    PumpBacklogs();
    Housekeeping();
}

bool RoomServer::IsOpen(ClientId id) {
    Client* client = FindClient(id);
    return client && !client->closing;
}

void RoomServer::OnReceive(Client& client, std::span<const uint8_t> data) {
    if (!client.bucket.Take(Now())) return Drop(client, "message", "over the rate limit");
    // Every version starts its messages with the version byte, so a greeting from another
    // build is told apart from garbage and refused by name rather than timed out.
    if (!client.greeted && !data.empty() && data[0] != proto::kProtocolVersion) {
        Log(false, "version", "Refused {}: protocol version {} (server speaks {})", client.address, data[0],
            proto::kProtocolVersion);
        return Close(client, proto::CloseReason::VersionMismatch);
    }
    auto decoded = proto::Decode(data);
    if (!decoded) {
        // Honest peers never send these; a few are forgiven, a stream of them is not.
        Drop(client, "message", decoded.error());
        if (++client.badMessages >= settings_.badMessagesBeforeClose) {
            Log(true, "bad-message-close", "Closing {}: {} undecodable messages", client.address, client.badMessages);
            Close(client, proto::CloseReason::BadMessage);
        }
        return;
    }
    if (!client.greeted && !std::holds_alternative<proto::Hello>(*decoded))
        return Drop(client, proto::MessageName(*decoded), "sent before the greeting");
    Handle(client, *decoded);
}

void RoomServer::Close(Client& client, proto::CloseReason reason) {
    if (client.closing) return;
    LeaveRoom(client, reason == proto::CloseReason::Kicked ? "kicked" : "closed by the server");
    client.closing = true;
    client.inLobby = false;
    client.catchingUp = false;
    client.pending.clear();
    client.pendingBytes = 0;
    Account(client);
    catchingUp_.erase(client.id);
    if (client.peer) enet_peer_disconnect(client.peer, uint32_t(reason));
}

void RoomServer::Drop(Client& client, const char* what, std::string_view why) {
    // One line a second per connection at most, so a flood cannot flood the log too.
    ++client.dropsSinceLog;
    double now = Now();
    if (now - client.lastDropLog < kDropLogSeconds) return;
    Log(true, "drop", "Dropped {} from {}: {} ({} dropped since the last line)", what, client.address,
        Printable(why, 160), client.dropsSinceLog);
    client.lastDropLog = now;
    client.dropsSinceLog = 0;
}

void RoomServer::Housekeeping() {
    double now = Now();
    if (now - lastHousekeeping_ < kHousekeepingSeconds) return;
    lastHousekeeping_ = now;
    NarrowPeerWindow();
    std::vector<Client*> silent;
    for (auto& [id, client] : clients_)
        if (!client->greeted && !client->closing && now - client->connectedAt > settings_.helloTimeoutMs / 1000.0)
            silent.push_back(client.get());
    for (Client* client : silent) {
        Log(false, "hello-timeout", "Closing {}: no greeting in time", client->address);
        Close(*client, proto::CloseReason::HelloTimeout);
    }
    std::vector<Client*> all;
    for (auto& [id, client] : clients_) all.push_back(client.get());
    for (Client* client : all) Recount(*client);
    uint64_t malformed = g_malformedDatagrams.load(std::memory_order_relaxed);
    if (malformed != reportedMalformed_ && now - lastMalformedLog_ >= kDropLogSeconds) {
        log::Error("Dropped {} malformed datagrams (last: {})", malformed - reportedMalformed_,
                   g_lastMalformedReason.load(std::memory_order_relaxed));
        reportedMalformed_ = malformed;
        lastMalformedLog_ = now;
    }
    if (roomListDirty_) BroadcastRoomList();
    if (now - lastSweep_ >= std::min(60, settings_.passwordWindowSeconds)) {
        passwordFailures_.Sweep(now);
        roomCreations_.Sweep(now);
        lastSweep_ = now;
    }
    logLimiter_.Flush(now, [](const std::string& kind, uint64_t held, double window) {
        log::Info("... and {} more '{}' lines like these in the last {:g} s", held, kind, window);
    });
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
