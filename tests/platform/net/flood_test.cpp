// Junk datagrams and forged connection attempts from other loopback addresses must leave
// the server up, its memory bounded, its answers no larger than the requests, and the
// legitimate players connected and answered.
#include "fuzz_inputs.h"
#include "server_process.h"
#include "test_peer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace hd::net::testing {
namespace {

constexpr int kFloodAddresses = 8;  // 127.0.0.2 ... 127.0.0.9
constexpr size_t kJunkDatagrams = 100000;
constexpr size_t kConnectAttempts = 1000;

struct FloodTotals {
    size_t datagrams = 0;
    size_t bytesSent = 0;
    size_t connectBytes = 0;  ///< of the forged connect requests, the only datagrams ENet answers
    size_t bytesReceived = 0;
};

class Flooder {
public:
    explicit Flooder(uint16_t port) {
        target_.sin_family = AF_INET;
        target_.sin_port = htons(port);
        target_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < kFloodAddresses; ++i) {
            int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + uint32_t(i));
            if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) sockets_.push_back(fd);
        }
    }
    ~Flooder() {
        for (int fd : sockets_) close(fd);
    }
    bool ready() const { return sockets_.size() == kFloodAddresses; }

    // Sends the junk with a forged connect request every few datagrams, paced a little so
    // the kernel buffer (not the server) is not what drops them.
    void Run(FloodTotals& totals) {
        std::mt19937 random(7);
        const std::vector<Bytes> seeds = fuzz::DatagramSeeds();
        const size_t every = kJunkDatagrams / kConnectAttempts;
        for (size_t i = 0; i < kJunkDatagrams; ++i) {
            Send(sockets_[i % sockets_.size()], fuzz::NextInput(random, seeds), totals);
            if (i % every == 0) SendConnect(random() % sockets_.size(), totals, random());
            if (i % 64 == 0) {
                Drain(totals);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        }
    }
    /// A connect request as an ENet client would send it, from flood address `index`.
    void SendConnect(size_t index, FloodTotals& totals, uint32_t connectId = 1) {
        Bytes forged = fuzz::DatagramSeeds().back();
        for (size_t b = 0; b < 4; ++b) forged[44 + b] = uint8_t(connectId >> (8 * b));
        Send(sockets_[index], forged, totals);
        totals.connectBytes += forged.size();
    }
    /// Counts what the server sent back to the forged addresses.
    void Drain(FloodTotals& totals) {
        uint8_t buffer[4096];
        for (int fd : sockets_)
            for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) totals.bytesReceived += size_t(n);
    }

private:
    void Send(int fd, Bytes datagram, FloodTotals& totals) {
        if (datagram.empty()) datagram.push_back(0);
        for (int attempt = 0; attempt < 100; ++attempt) {
            ssize_t n = sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&target_),
                               sizeof target_);
            if (n > 0) return ++totals.datagrams, totals.bytesSent += size_t(n), void();
            std::this_thread::sleep_for(std::chrono::microseconds(100));  // socket buffer full
        }
    }

    sockaddr_in target_{};
    std::vector<int> sockets_;
};

TEST(Flood, ServerStaysUpBoundedAndAnswersItsPlayers) {
    ServerProcess server({"--max-peers-per-address", "4", "--handshake-timeout-ms", "500", "--hello-timeout-ms",
                          "1000", "--peer-timeout-ms", "5000"});
    ASSERT_NE(server.port(), 0) << server.Log();
    Flooder flooder(server.port());
    ASSERT_TRUE(flooder.ready()) << "cannot bind the other loopback addresses";

    TestPeer host("Host"), guest("Guest");
    ASSERT_TRUE(host.CreateRoom(server.port(), RoomNameJson("Flood", "")));
    ASSERT_TRUE(guest.JoinRoom(server.port(), host.net.room()->id));
    int pongs = 0;
    NetworkView& ball = *host.net.Instantiate("Ball", Vec3(0), Quat(1, 0, 0, 0))->GetComponent<NetworkView>();
    ball.RegisterRpc("_Pong", [&](const NetArgs&, const MessageInfo&) { ++pongs; });
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return guest.net.FindView(ball.viewId()) != nullptr; }));
    NetworkView& copy = *guest.net.FindView(ball.viewId());
    copy.RegisterRpc("_Ping", [&](const NetArgs&, const MessageInfo& info) {
        guest.net.RpcTo(copy, "_Pong", info.senderActor);
    });
    host.net.RpcTo(ball, "_Ping", guest.net.localPlayer().actorNumber);
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return pongs == 1; }));
    long memoryBefore = server.ResidentKiB();

    FloodTotals totals;
    std::atomic<bool> done{false};
    std::thread flood([&] {
        flooder.Run(totals);
        done = true;
    });
    int pingsDuringFlood = 0;
    PumpUntil({&host, &guest}, [&] {
        if (host.engine.time().frameCount % 6 == 0 && host.net.inRoom())
            host.net.RpcTo(ball, "_Ping", guest.net.localPlayer().actorNumber), ++pingsDuringFlood;
        return done.load();
    }, 60);
    flood.join();
    // Late verifies would arrive within the handshake time.
    PumpFor({&host, &guest}, 1.0);
    flooder.Drain(totals);

    ASSERT_TRUE(server.running());
    EXPECT_EQ(totals.datagrams, kJunkDatagrams + kConnectAttempts);
    EXPECT_LE(totals.bytesReceived, totals.connectBytes) << "answers to forged requests must not be larger";
    long memoryAfter = server.ResidentKiB();
    EXPECT_LT(memoryAfter - memoryBefore, 16 * 1024) << "server memory grew by " << memoryAfter - memoryBefore << " KiB";
    EXPECT_TRUE(host.net.inRoom());
    EXPECT_TRUE(guest.net.inRoom());
    EXPECT_FALSE(host.record.disconnected.has_value());

    int before = pongs;
    host.net.RpcTo(ball, "_Ping", guest.net.localPlayer().actorNumber);
    EXPECT_TRUE(PumpUntil({&host, &guest}, [&] { return pongs > before; }));
    EXPECT_GT(pingsDuringFlood, 0);
    EXPECT_TRUE(server.WaitForLog("malformed datagrams", 1));
}

TEST(Flood, ForgedConnectRequestGetsNoMoreBytesThanItCarried) {
    ServerProcess server({"--handshake-timeout-ms", "500"});
    ASSERT_NE(server.port(), 0) << server.Log();
    Flooder flooder(server.port());
    ASSERT_TRUE(flooder.ready());
    FloodTotals totals;
    flooder.SendConnect(0, totals);
    // Long enough for ENet's own resends (at 0.5 s and 1.5 s) to have shown up.
    for (int i = 0; i < 170; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        flooder.Drain(totals);
    }
    EXPECT_GT(totals.bytesReceived, 0u) << "the request should be answered once";
    EXPECT_LE(totals.bytesReceived, totals.connectBytes);
}

}  // namespace
}  // namespace hd::net::testing
