/*
 * Drives one ENet connection by hand, sending encoded messages or raw bytes and collecting the
 * decoded answers. All arriving traffic goes through Pump, which also keeps connected_ and peer_
 * up to date, so the waiting methods are loops around short Pump calls. Open or Connect must have
 * succeeded before anything is sent.
 */
#include "raw_client.h"

#include "platform/net/detail/enet_library.h"

#include <enet/enet.h>

#include <chrono>

namespace hd::net::testing {

RawClient::RawClient(const char* sourceIp, std::string nickname) : nickname_(std::move(nickname)) {
    EnetLibrary::Acquire();
    ENetAddress local{};
    if (sourceIp) enet_address_set_host_ip(&local, sourceIp);
    // One outgoing peer and no bandwidth limits. With a source address the port stays 0, so the
    // system picks a free one.
    host_ = enet_host_create(sourceIp ? &local : nullptr, 1, proto::kChannelCount, 0, 0);
}

void RawClient::Disconnect() {
    if (!peer_) return;
    enet_peer_disconnect(peer_, 0);
    // The disconnect is only a request; Pump clears peer_ once the closing event arrives, which
    // ends the wait early.
    for (double waited = 0; waited < 2 && peer_; waited += 0.01) Pump(0.01);
}

RawClient::~RawClient() {
    if (peer_) enet_peer_reset(peer_);
    enet_host_destroy(host_);
}

bool RawClient::Open(uint16_t port) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    peer_ = enet_host_connect(host_, &address, proto::kChannelCount, 0);
    for (double waited = 0; waited < 5 && !connected_; waited += 0.01) Pump(0.01);
    return connected_;
}

bool RawClient::Connect(uint16_t port, const std::string& version) {
    if (!Open(port)) return false;
    Send(proto::Hello{version, nickname_});
    return WaitFor<proto::Welcome>() != nullptr;
}

void RawClient::Send(const proto::Message& message, bool reliable) {
    Bytes bytes = proto::Encode(message);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    enet_peer_send(peer_, reliable ? proto::kReliableChannel : proto::kStreamChannel, packet);
    // Sends now instead of at the next Pump.
    enet_host_flush(host_);
}

void RawClient::SendBytes(const Bytes& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    enet_peer_send(peer_, proto::kReliableChannel, packet);
    enet_host_flush(host_);
}

void RawClient::Pump(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    ENetEvent event;
    auto handle = [&] {
        if (event.type == ENET_EVENT_TYPE_CONNECT) connected_ = true;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            connected_ = false;
            closeData_ = event.data;
            peer_ = nullptr;
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            auto decoded = proto::Decode({event.packet->data, event.packet->dataLength});
            // Bytes that do not decode are dropped without a trace in received.
            if (decoded) received.push_back(std::move(*decoded));
            enet_packet_destroy(event.packet);
        }
    };
    for (;;) {
        while (peer_ && enet_host_service(host_, &event, 0) > 0) handle();
        // Checked after draining, so even Pump(0) handles what has already arrived.
        if (!peer_ || std::chrono::steady_clock::now() >= end) return;
        if (enet_host_service(host_, &event, 1) > 0) handle();  // waits for traffic, up to a millisecond
    }
}

}  // namespace hd::net::testing
