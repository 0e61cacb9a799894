/*
 * Runs an ENet host on a loopback port and relays packets from a thread of its own. The port is
 * read back before the thread starts, so port() is valid once the constructor returns. From then
 * on only the thread uses the host, until the destructor sets stop_ and joins it.
 */
#include "bare_relay.h"

#include "platform/net/detail/enet_library.h"

#include <enet/enet.h>

namespace hd::net::bench {

BareRelay::BareRelay() {
    EnetLibrary::Acquire();
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    // Port 0 lets the system pick a free one.
    address.port = 0;
    host_ = enet_host_create(&address, 64, 2, 0, 0);
    ENetAddress bound{};
    enet_socket_get_address(host_->socket, &bound);
    port_ = bound.port;
    thread_ = std::thread([this] { Serve(); });
}

BareRelay::~BareRelay() {
    stop_ = true;
    thread_.join();
    enet_host_destroy(host_);
}

void BareRelay::Serve() {
    ENetEvent event;
    while (!stop_) {
        // The 5 ms wait bounds how long an idle thread takes to notice stop_.
        if (enet_host_service(host_, &event, 5) <= 0) continue;
        do {
            // In a do-while, continue still evaluates the condition, which fetches the next event.
            if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
            for (size_t i = 0; i < host_->peerCount; ++i) {
                ENetPeer* other = &host_->peers[i];
                if (other != event.peer && other->state == ENET_PEER_STATE_CONNECTED)
                    enet_peer_send(other, event.channelID,
                                   enet_packet_create(event.packet->data, event.packet->dataLength,
                                                      event.packet->flags & ENET_PACKET_FLAG_RELIABLE));
            }
            enet_packet_destroy(event.packet);
        } while (enet_host_service(host_, &event, 0) > 0);
        enet_host_flush(host_);
    }
}

}  // namespace hd::net::bench
