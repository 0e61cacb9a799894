#include "platform/core/log.h"
#include "platform/net/detail/enet_library.h"
#include "platform/net/detail/transport.h"

#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace hd::net::detail {
namespace {

/// ENet acknowledges only while its host is serviced. A main thread that stalls (a floor
/// built under a software renderer on a loaded machine) would let the server's reliable
/// messages go unacknowledged until either side times the link out, so a keeper thread
/// services the host whenever the main thread has not for a while; what it receives waits
/// for the next Poll. Every ENet call on the host holds `mutex_`.
class EnetTransport final : public Transport {
public:
    EnetTransport(ENetHost* host, ENetPeer* peer, std::string where)
        : host_(host), peer_(peer), where_(std::move(where)), keeper_([this] { Keep(); }) {}
    ~EnetTransport() override {
        stop_ = true;
        keeper_.join();
        if (peer_) enet_peer_reset(peer_);
        enet_host_destroy(host_);
    }

    void Poll(std::deque<std::unique_ptr<Incoming>>& out) override {
        std::vector<Event> events;
        {
            std::lock_guard lock(mutex_);
            events.swap(held_);
            Service(events);
            lastPoll_ = Clock::now().time_since_epoch().count();
        }
        for (Event& event : events) Deliver(event, out);
    }

    bool Send(const proto::Message& message, bool reliable) override {
        Bytes bytes = proto::Encode(message);
        if (bytes.size() > proto::kMaxMessageBytes) {
            log::Error("Network: {} of {} bytes is larger than the server accepts ({}); not sent",
                       proto::MessageName(message), bytes.size(), proto::kMaxMessageBytes);
            return false;
        }
        std::lock_guard lock(mutex_);
        if (!peer_ || !connected_) return false;
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (enet_peer_send(peer_, reliable ? proto::kReliableChannel : proto::kStreamChannel, packet) < 0) {
            enet_packet_destroy(packet);
            return false;
        }
        return true;
    }

    void Close() override {
        std::lock_guard lock(mutex_);
        if (peer_) enet_peer_disconnect(peer_, 0);
    }

    void Flush() override {
        std::lock_guard lock(mutex_);
        enet_host_flush(host_);
    }

private:
    using Clock = std::chrono::steady_clock;
    /// The main thread has not serviced the host for this long: the keeper does.
    static constexpr auto kStall = std::chrono::milliseconds(100);

    struct Event {
        Incoming::Kind kind = Incoming::Kind::Message;
        Bytes data;
        uint32_t closeData = 0;
        bool wasConnected = false;
    };

    /// Runs ENet until it has nothing more; holds `mutex_`.
    void Service(std::vector<Event>& events) {
        ENetEvent event;
        while (peer_ && enet_host_service(host_, &event, 0) > 0) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    connected_ = true;
                    events.push_back({Incoming::Kind::Connected, {}, 0, true});
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    events.push_back({Incoming::Kind::Message,
                                      Bytes(event.packet->data, event.packet->data + event.packet->dataLength), 0,
                                      true});
                    enet_packet_destroy(event.packet);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    events.push_back({Incoming::Kind::Closed, {}, event.data, connected_});
                    peer_ = nullptr;  // ENet has reset it
                    break;
                case ENET_EVENT_TYPE_NONE: break;
            }
        }
    }

    void Keep() {
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const auto since = Clock::now().time_since_epoch().count() - lastPoll_.load();
            if (since < std::chrono::duration_cast<Clock::duration>(kStall).count()) continue;
            std::lock_guard lock(mutex_);
            Service(held_);
        }
    }

    void Deliver(Event& event, std::deque<std::unique_ptr<Incoming>>& out) {
        auto in = std::make_unique<Incoming>();
        in->kind = event.kind;
        in->closeData = event.closeData;
        in->wasConnected = event.wasConnected;
        if (event.kind == Incoming::Kind::Message) {
            auto decoded = proto::Decode(event.data);
            if (!decoded) return log::Error("Network: bad message from {}: {}", where_, decoded.error());
            in->message = std::move(*decoded);
        }
        out.push_back(std::move(in));
    }

    ENetHost* host_;
    ENetPeer* peer_;
    std::string where_;
    bool connected_ = false;
    std::mutex mutex_;
    std::vector<Event> held_;  // received by the keeper, for the next Poll
    std::atomic<Clock::rep> lastPoll_{Clock::now().time_since_epoch().count()};
    std::atomic<bool> stop_{false};
    std::thread keeper_;  // last: it starts once everything above exists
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
