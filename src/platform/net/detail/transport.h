#pragma once
// The client's link to the server, behind an interface so the service does not see ENet.
#include "platform/core/result.h"
#include "platform/net/detail/protocol.h"
#include "platform/net/net.h"

#include <memory>
#include <vector>

namespace hd::net::detail {

/// One thing that happened on the link, in arrival order.
struct Incoming {
    enum class Kind { Connected, Message, Closed } kind = Kind::Message;
    proto::Message message;
    uint32_t closeData = 0;    ///< the server's CloseReason when Closed
    bool wasConnected = false; ///< Closed after the link was up (lost), not while connecting
};

class Transport {
public:
    virtual ~Transport() = default;
    /// Appends what arrived since the last poll. Undecodable packets are logged and dropped.
    virtual void Poll(std::deque<std::unique_ptr<Incoming>>& out) = 0;
    /// Queues a message; `reliable` false sends it on the latest-wins stream channel.
    /// False (and logged) if it is larger than the server accepts or the link is down.
    virtual bool Send(const proto::Message& message, bool reliable = true) = 0;
    /// Starts a graceful close; a Closed event follows.
    virtual void Close() = 0;
    /// Pushes queued messages out now.
    virtual void Flush() = 0;
};

/// Starts an ENet connection to the server in `settings`.
Result<std::unique_ptr<Transport>> ConnectEnet(const ConnectSettings& settings);

}  // namespace hd::net::detail
