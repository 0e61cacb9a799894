#include "platform/core/log.h"
#include "platform/net/detail/enet_library.h"
#include "platform/net/detail/transport.h"

#include <enet/enet.h>

namespace hd::net::detail {
namespace {

class EnetTransport final : public Transport {
public:
    EnetTransport(ENetHost* host, ENetPeer* peer, std::string where) : host_(host), peer_(peer), where_(std::move(where)) {}
    ~EnetTransport() override {
        if (peer_) enet_peer_reset(peer_);
        enet_host_destroy(host_);
    }

    void Poll(std::deque<std::unique_ptr<Incoming>>& out) override {
        ENetEvent event;
        while (peer_ && enet_host_service(host_, &event, 0) > 0) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT: {
                    connected_ = true;
                    auto in = std::make_unique<Incoming>();
                    in->kind = Incoming::Kind::Connected;
                    out.push_back(std::move(in));
                    break;
                }
                case ENET_EVENT_TYPE_RECEIVE: {
                    auto decoded = proto::Decode({event.packet->data, event.packet->dataLength});
                    enet_packet_destroy(event.packet);
                    if (!decoded) {
                        log::Error("Network: bad message from {}: {}", where_, decoded.error());
                        break;
                    }
                    auto in = std::make_unique<Incoming>();
                    in->message = std::move(*decoded);
                    out.push_back(std::move(in));
                    break;
                }
                case ENET_EVENT_TYPE_DISCONNECT: {
                    auto in = std::make_unique<Incoming>();
                    in->kind = Incoming::Kind::Closed;
                    in->closeData = event.data;
                    in->wasConnected = connected_;
                    out.push_back(std::move(in));
                    peer_ = nullptr;  // ENet has reset it
                    break;
                }
                case ENET_EVENT_TYPE_NONE: break;
            }
        }
    }

    bool Send(const proto::Message& message, bool reliable) override {
        if (!peer_ || !connected_) return false;
        Bytes bytes = proto::Encode(message);
        if (bytes.size() > proto::kMaxMessageBytes) {
            log::Error("Network: {} of {} bytes is larger than the server accepts ({}); not sent",
                       proto::MessageName(message), bytes.size(), proto::kMaxMessageBytes);
            return false;
        }
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (enet_peer_send(peer_, reliable ? proto::kReliableChannel : proto::kStreamChannel, packet) < 0) {
            enet_packet_destroy(packet);
            return false;
        }
        return true;
    }

    void Close() override {
        if (peer_) enet_peer_disconnect(peer_, 0);
    }

    void Flush() override { enet_host_flush(host_); }

private:
    ENetHost* host_;
    ENetPeer* peer_;
    std::string where_;
    bool connected_ = false;
};

}  // namespace

Result<std::unique_ptr<Transport>> ConnectEnet(const ConnectSettings& settings) {
    if (!EnetLibrary::Acquire()) return Error{"ENet could not be initialised"};
    std::string where = fmt::format("{}:{}", settings.host, settings.port);
    ENetAddress address{};
    if (enet_address_set_host(&address, settings.host.c_str()) != 0)
        return Error{fmt::format("unknown server host '{}'", settings.host)};
    address.port = settings.port;
    ENetHost* host = enet_host_create(nullptr, 1, proto::kChannelCount, 0, 0);
    if (!host) return Error{"could not open a network socket"};
    ENetPeer* peer = enet_host_connect(host, &address, proto::kChannelCount, 0);
    if (!peer) {
        enet_host_destroy(host);
        return Error{fmt::format("could not start connecting to {}", where)};
    }
    auto timeout = enet_uint32(std::max(settings.timeoutMs, 100));
    enet_peer_timeout(peer, 0, timeout, timeout);
    return std::unique_ptr<Transport>(std::make_unique<EnetTransport>(host, peer, std::move(where)));
}

}  // namespace hd::net::detail
