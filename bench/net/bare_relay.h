#pragma once
// The least an ENet relay can do: forward every packet to the other connected peers on
// the same channel. The yardstick the room server's relay is measured against.
#include <atomic>
#include <cstdint>
#include <thread>

struct _ENetHost;

namespace hd::net::bench {

class BareRelay {
public:
    BareRelay();
    ~BareRelay();
    uint16_t port() const { return port_; }

private:
    void Serve();

    _ENetHost* host_ = nullptr;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace hd::net::bench
