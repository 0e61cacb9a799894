#pragma once
// Sends junk datagrams and forged connect requests to a server from other loopback
// addresses (127.0.0.2 ... 127.0.0.9), and counts what comes back to them.
#include "platform/net/detail/values.h"

#include <netinet/in.h>
#include <vector>

namespace hd::net::testing {

struct FloodTotals {
    size_t datagrams = 0;
    size_t bytesSent = 0;
    size_t connectBytes = 0;  ///< of the forged connect requests, the only datagrams ENet answers
    size_t bytesReceived = 0;
};

class Flooder {
public:
    static constexpr int kAddresses = 8;

    explicit Flooder(uint16_t port);
    ~Flooder();
    Flooder(const Flooder&) = delete;
    Flooder& operator=(const Flooder&) = delete;
    bool ready() const { return sockets_.size() == kAddresses; }

    /// Sends `junk` datagrams with `connects` forged connect requests spread among them,
    /// paced a little so the kernel buffer, not the server, is what limits them.
    void Run(size_t junk, size_t connects, FloodTotals& totals, uint32_t seed = 7);
    /// A connect request as an ENet client would send it, from flood address `index`.
    void SendConnect(size_t index, FloodTotals& totals, uint32_t connectId = 1);
    /// A connect request from any loopback address (host order, e.g. 127.3.0.1), so a storm
    /// can come from more addresses than the server's per-address limit would hold back.
    void SendConnectFrom(uint32_t sourceHost, FloodTotals& totals, uint32_t connectId);
    /// Counts what the server sent back to the flood addresses.
    void Drain(FloodTotals& totals);

private:
    void Send(int fd, Bytes datagram, FloodTotals& totals);

    sockaddr_in target_{};
    std::vector<int> sockets_;
    int anySource_ = -1;
};

}  // namespace hd::net::testing
