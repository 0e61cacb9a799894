// Peers of different builds meet a real server (or one of the previous protocol) and are
// told why they cannot play together, on both sides, instead of timing out or being counted
// as garbage.
#include "raw_client.h"
#include "server_process.h"
#include "test_peer.h"

#include "platform/net/detail/enet_library.h"

#include <enet/enet.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace hd::net::testing {
namespace {

using Clock = std::chrono::steady_clock;

// What a server of the previous protocol does with a newer client: it cannot decode the
// greeting, so it waits out its greeting time and closes the connection with reason 4.
class PreviousProtocolServer {
public:
    PreviousProtocolServer() {
        EnetLibrary::Acquire();
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        host_ = enet_host_create(&address, 4, proto::kChannelCount, 0, 0);
        ENetAddress bound{};
        if (host_ && enet_socket_get_address(host_->socket, &bound) == 0) port_ = bound.port;
        if (host_) thread_ = std::thread([this] { Serve(); });
    }
    ~PreviousProtocolServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (host_) enet_host_destroy(host_);
    }
    uint16_t port() const { return port_; }
    /// First byte of the first message the client sent (its protocol version); 0 before one.
    int greetingVersion() const { return greetingVersion_; }

private:
    void Serve() {
        ENetPeer* peer = nullptr;
        Clock::time_point connectedAt{};
        while (!stop_) {
            ENetEvent event;
            if (enet_host_service(host_, &event, 5) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT) peer = event.peer, connectedAt = Clock::now();
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    if (greetingVersion_ == 0 && event.packet->dataLength > 0)
                        greetingVersion_ = event.packet->data[0];
                    enet_packet_destroy(event.packet);
                }
                if (event.type == ENET_EVENT_TYPE_DISCONNECT) peer = nullptr;
            }
            if (peer && Clock::now() - connectedAt > std::chrono::milliseconds(300)) {
                enet_peer_disconnect(peer, uint32_t(proto::CloseReason::HelloTimeout));
                peer = nullptr;
            }
        }
    }

    ENetHost* host_ = nullptr;
    uint16_t port_ = 0;
    std::atomic<int> greetingVersion_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(Versions, APeerOfAnotherBuildIsRefusedWithTheReasonOnBothSides) {
    ServerProcess server;
    ASSERT_NE(server.port(), 0) << server.Log();
    {
        SCOPED_TRACE("another game version");
        TestPeer peer("Old");
        EXPECT_FALSE(peer.Connect(server.port(), "0.0.0-old"));
        ASSERT_TRUE(peer.record.disconnected.has_value());
        EXPECT_EQ(*peer.record.disconnected, DisconnectCause::VersionMismatch);
        EXPECT_EQ(peer.net.state(), ClientState::Disconnected);
        EXPECT_TRUE(server.WaitForLog("game version '0.0.0-old'", 2)) << server.Log();
    }
    {
        SCOPED_TRACE("a client of the previous protocol");
        RawClient old;
        ASSERT_TRUE(old.Open(server.port()));
        Bytes hello = proto::Encode(proto::Hello{HD_VERSION, "Old"});
        hello[0] = proto::kProtocolVersion - 1;
        old.SendBytes(hello);
        for (int i = 0; i < 200 && old.connected(); ++i) old.Pump(0.01);
        EXPECT_FALSE(old.connected());
        EXPECT_EQ(proto::CloseReason(old.closeData()), proto::CloseReason::VersionMismatch)
            << "closed by name, not after the greeting time or as a bad message";
        EXPECT_TRUE(server.WaitForLog(fmt::format("protocol version {} (server speaks {})",
                                                  proto::kProtocolVersion - 1, proto::kProtocolVersion),
                                      2))
            << server.Log();
    }
    {
        SCOPED_TRACE("a server of the previous protocol");
        PreviousProtocolServer older;
        ASSERT_NE(older.port(), 0);
        TestPeer peer("New");
        EXPECT_FALSE(peer.Connect(older.port()));
        ASSERT_TRUE(peer.record.disconnected.has_value());
        EXPECT_EQ(*peer.record.disconnected, DisconnectCause::VersionMismatch);
        EXPECT_EQ(older.greetingVersion(), proto::kProtocolVersion);
    }
    EXPECT_TRUE(server.running());
}

}  // namespace
}  // namespace hd::net::testing
