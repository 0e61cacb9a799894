#pragma once
// A UDP relay on 127.0.0.1 between one client and a server that loses a share of the
// datagrams in each direction: the client's link as a bad mobile network would give it.
#include <atomic>
#include <cstdint>
#include <thread>

namespace hd::test {

class LossyUdpProxy {
public:
    /// Forwards to 127.0.0.1:`serverPort`, dropping `lossPercent` of the datagrams each way,
    /// drawn from `seed`. `port()` is 0 when the sockets could not be opened.
    LossyUdpProxy(uint16_t serverPort, double lossPercent, uint32_t seed);
    ~LossyUdpProxy();
    LossyUdpProxy(const LossyUdpProxy&) = delete;
    LossyUdpProxy& operator=(const LossyUdpProxy&) = delete;

    /// Where the client connects.
    uint16_t port() const { return port_; }

    struct Totals {
        uint64_t forwarded = 0;
        uint64_t dropped = 0;
    };
    Totals toServer() const { return {toServerForwarded_, toServerDropped_}; }
    Totals toClient() const { return {toClientForwarded_, toClientDropped_}; }

private:
    void Run(double lossPercent, uint32_t seed);

    int front_ = -1;  // the client's side
    int back_ = -1;   // the server's side
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> toServerForwarded_{0}, toServerDropped_{0}, toClientForwarded_{0}, toClientDropped_{0};
    std::thread thread_;
};

}  // namespace hd::test
