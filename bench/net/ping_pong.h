#pragma once
// Two headless peers in a room with a ping/pong pair of receivers on one object: a call
// A -> server -> B -> server -> A, for round-trip figures.
#include "test_peer.h"

#include <chrono>

namespace hd::net::bench {

struct PingPong {
    testing::TestPeer a{"A"}, b{"B"};
    NetworkView* ball = nullptr;
    int pongs = 0;

    bool Setup(uint16_t port) {
        if (!a.CreateRoom(port, testing::RoomNameJson("Bench", "")) || !b.JoinRoom(port, a.net.room()->id))
            return false;
        ball = a.net.Instantiate("Ball", Vec3(0), Quat(1, 0, 0, 0))->GetComponent<NetworkView>();
        ball->RegisterRpc("_Pong", [this](const NetArgs&, const MessageInfo&) { ++pongs; });
        if (!testing::PumpUntil({&a, &b}, [&] { return b.net.FindView(ball->viewId()) != nullptr; })) return false;
        NetworkView* copy = b.net.FindView(ball->viewId());
        copy->RegisterRpc("_Ping", [this, copy](const NetArgs& args, const MessageInfo& info) {
            b.net.RpcTo(*copy, "_Pong", info.senderActor, args);
        });
        return true;
    }
    /// One call there and back; false if no answer came within 2 s.
    bool RoundTrip() {
        int before = pongs;
        a.net.RpcTo(*ball, "_Ping", b.net.localPlayer().actorNumber, {Vec3(1, 2, 3), 0.5f});
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (pongs == before) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            a.Frame();
            b.Frame();
        }
        return true;
    }
};

}  // namespace hd::net::bench
