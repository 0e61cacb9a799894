// Junk datagrams and forged connection attempts from other loopback addresses must leave
// the server up, its memory bounded, its answers no larger than the requests, and the
// legitimate players connected and answered.
#include "flooder.h"
#include "server_process.h"
#include "test_peer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace hd::net::testing {
namespace {

// With these counts Flooder::Run sends one connect request per 100 junk datagrams.
constexpr size_t kJunkDatagrams = 100000;
constexpr size_t kConnectAttempts = 1000;

// Sets up two players who answer each other through the server, floods it from a second thread
// while they keep playing, then checks the counters, the memory and that the players still get
// answers.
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
    // The guest's copy of the ball arrives over the network, so it must exist before the reference
    // below is taken and its RPC registered.
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return guest.net.FindView(ball.viewId()) != nullptr; }));
    NetworkView& copy = *guest.net.FindView(ball.viewId());
    copy.RegisterRpc("_Ping", [&](const NetArgs&, const MessageInfo& info) {
        guest.net.RpcTo(copy, "_Pong", info.senderActor);
    });
    host.net.RpcTo(ball, "_Ping", guest.net.localPlayer().actorNumber);
    // One full round trip before the flood shows that the ping path works, so missing pongs later
    // can be put down to the flood.
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return pongs == 1; }));
    // Taken after both players are in the room, so that the cost of setting them up does not count
    // as growth.
    long memoryBefore = server.ResidentKiB();

    FloodTotals totals;
    // Written by the flood thread and read by the pumping loop, hence atomic. The totals are not,
    // so this thread leaves them alone until after the join.
    std::atomic<bool> done{false};
    std::thread flood([&] {
        flooder.Run(kJunkDatagrams, kConnectAttempts, totals);
        done = true;
    });
    int pingsDuringFlood = 0;
    PumpUntil({&host, &guest}, [&] {
        // Pings on every sixth frame keep real traffic flowing during the flood, and only while
        // the host is still in its room.
        if (host.engine.time().frameCount % 6 == 0 && host.net.inRoom())
            host.net.RpcTo(ball, "_Ping", guest.net.localPlayer().actorNumber), ++pingsDuringFlood;
        return done.load();
    }, 60);
    // Must come before the totals are used here, and before the captured locals go out of scope.
    flood.join();
    // Late verifies would arrive within the handshake time.
    PumpFor({&host, &guest}, 1.0);
    flooder.Drain(totals);

    ASSERT_TRUE(server.running());
    // Send counts a datagram only once the kernel took it, so equality also shows that none of the
    // 101000 was given up.
    EXPECT_EQ(totals.datagrams, kJunkDatagrams + kConnectAttempts);
    // A forged connect is 52 bytes, so 1000 of them allow at most 52000 bytes in return.
    EXPECT_LE(totals.bytesReceived, totals.connectBytes) << "answers to forged requests must not be larger";
    long memoryAfter = server.ResidentKiB();
    // Both readings are in KiB, so the allowance is 16 MiB.
    EXPECT_LT(memoryAfter - memoryBefore, 16 * 1024) << "server memory grew by " << memoryAfter - memoryBefore << " KiB";
    EXPECT_TRUE(host.net.inRoom());
    EXPECT_TRUE(guest.net.inRoom());
    EXPECT_FALSE(host.record.disconnected.has_value());

    int before = pongs;
    host.net.RpcTo(ball, "_Ping", guest.net.localPlayer().actorNumber);
    EXPECT_TRUE(PumpUntil({&host, &guest}, [&] { return pongs > before; }));
    // Guards against a flood that ended before a single ping was sent, which would leave the
    // checks on the players with little meaning.
    EXPECT_GT(pingsDuringFlood, 0);
    EXPECT_TRUE(server.WaitForLog("malformed datagrams", 1));
}

// Sends one connect request and never completes the handshake, so the bytes that come back are all
// the server spends on an unconfirmed address.
TEST(Flood, ForgedConnectRequestGetsNoMoreBytesThanItCarried) {
    ServerProcess server({"--handshake-timeout-ms", "500"});
    ASSERT_NE(server.port(), 0) << server.Log();
    Flooder flooder(server.port());
    ASSERT_TRUE(flooder.ready());
    FloodTotals totals;
    flooder.SendConnect(0, totals);
    // Long enough for ENet's own resends (at 0.5 s and 1.5 s) to have shown up.
    for (int i = 0; i < 170; ++i) {
        // 170 rounds of 10 ms wait at least 1.7 s, just past the second resend at 1.5 s.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        flooder.Drain(totals);
    }
    // Without this check, a server that stays silent would pass the limit below.
    EXPECT_GT(totals.bytesReceived, 0u) << "the request should be answered once";
    EXPECT_LE(totals.bytesReceived, totals.connectBytes);
}

}  // namespace
}  // namespace hd::net::testing
