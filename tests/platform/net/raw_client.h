#pragma once
// A client that speaks the message format directly, to send what the service never would
// (forged kicks, streams for others' objects, malformed bytes).
#include "platform/net/detail/protocol.h"

#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace hd::net::testing {

class RawClient {
public:
    /// `sourceIp` picks the loopback address it sends from ("127.0.0.5"); default 127.0.0.1.
    explicit RawClient(const char* sourceIp = nullptr, std::string nickname = "raw");
    ~RawClient();
    /// Connects and greets; bounded wait. False if the server did not welcome it.
    bool Connect(uint16_t port, const std::string& version = HD_VERSION);
    /// Opens the ENet connection only, without greeting.
    bool Open(uint16_t port);
    void Send(const proto::Message& message, bool reliable = true);
    void SendBytes(const Bytes& bytes);
    /// Services the link for `seconds`, collecting what arrives.
    void Pump(double seconds);
    /// Pumps until a message of type T arrives (bounded); returns it or null.
    template <typename T>
    const T* WaitFor(double seconds = 5) {
        for (double waited = 0; waited < seconds; waited += 0.01) {
            for (const auto& m : received)
                if (auto* found = std::get_if<T>(&m)) return found;
            Pump(0.01);
        }
        return nullptr;
    }
    /// Messages of type T received so far.
    template <typename T>
    size_t Count() const {
        size_t n = 0;
        for (const auto& m : received) n += std::holds_alternative<T>(m) ? 1 : 0;
        return n;
    }
    /// Pumps until `n` messages of type T have arrived (bounded); true if they did.
    template <typename T>
    bool WaitForCount(size_t n, double seconds = 5) {
        for (double waited = 0; Count<T>() < n; waited += 0.01) {
            if (waited >= seconds || !connected_) return false;
            Pump(0.01);
        }
        return true;
    }
    /// Closes the connection politely and waits (bounded) until the server acknowledged it.
    void Disconnect();
    bool connected() const { return connected_; }
    uint32_t closeData() const { return closeData_; }

    std::vector<proto::Message> received;

private:
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    uint32_t closeData_ = 0;
    std::string nickname_;
};

}  // namespace hd::net::testing
