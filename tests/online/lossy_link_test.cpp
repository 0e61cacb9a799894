// A client whose link loses 5 % of the datagrams each way, in a room of three on the real room
// server (127.0.0.1): its copies end within a unit of where their owners put them, the owners'
// copies of its body too, every remote call arrives once and in order, and it changes level
// with the room. Every wait is bounded.
#include "online/rigidbody_network.h"
#include "platform/physics/physics.h"
#include "server_process.h"
#include "support/lossy_udp_proxy.h"
#include "test_peer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <thread>

namespace hd {
namespace {

using net::testing::PumpUntil;
using net::testing::TestPeer;

constexpr int kProbes = 60;

/// A peer whose "Body" objects follow the stream and record the "_Probe" calls they receive.
struct Peer {
    TestPeer peer;
    std::map<int, std::vector<int32_t>> probesFrom;  // sender actor → sequence numbers, in arrival order
    GameObject* body = nullptr;

    explicit Peer(const std::string& nickname) : peer(nickname) {
        peer.engine.AddSystem<PhysicsWorld>(peer.engine);
        peer.net.SetObjectFactory([this](std::string_view resource, const net::SpawnInfo&) -> GameObject& {
            GameObject& object = peer.engine.CreateObject(std::string(resource));
            auto& view = object.AddComponent<net::NetworkView>();
            object.AddComponent<SphereCollider>();
            object.AddComponent<Rigidbody>().SetUseGravity(false);
            object.AddComponent<RigidbodyNetwork>().movePhysics = MovePhysics::Lerp;
            view.RegisterRpc("_Probe", [this](const net::NetArgs& args, const net::MessageInfo& info) {
                if (const int32_t* seq = net::ArgAt<int32_t>(args, 0)) probesFrom[info.senderActor].push_back(*seq);
            });
            return object;
        });
    }
    int actor() const { return peer.net.localPlayer().actorNumber; }
    Vec3 position() const { return body->GetComponent<Rigidbody>()->position(); }
    /// This peer's copy of `owner`'s body, or null.
    const Rigidbody* CopyOf(const Peer& owner) const {
        net::NetworkView* view = peer.net.FindView(owner.body->GetComponent<net::NetworkView>()->viewId());
        return view ? view->gameObject().GetComponent<Rigidbody>() : nullptr;
    }
};

TEST(LossyLink, AClientLosingFivePercentEachWayStaysInStepWithTheRoom) {
    net::testing::ServerProcess server{{"--services", "off"}};
    ASSERT_NE(server.port(), 0) << server.Log();
    test::LossyUdpProxy link(server.port(), 5, 20261225);
    ASSERT_NE(link.port(), 0);
    Peer master("Anna"), steady("Boris"), lossy("Clara");
    const auto until = [&](const std::function<bool()>& done, double seconds) {
        return PumpUntil({&master.peer, &steady.peer, &lossy.peer}, done, seconds);
    };

    ASSERT_TRUE(master.peer.CreateRoom(server.port(), net::testing::RoomNameJson("Far", ""), net::testing::ForPlayers(3)));
    const uint32_t room = master.peer.net.room()->id;
    ASSERT_TRUE(steady.peer.JoinRoom(server.port(), room));
    ASSERT_TRUE(lossy.peer.JoinRoom(link.port(), room)) << "joins through the lossy link";
    Peer* peers[] = {&master, &steady, &lossy};
    for (Peer* p : peers) {
        p->body = p->peer.net.Instantiate("Body", Vec3(float(p->actor()), 0, 0), Quat(1, 0, 0, 0));
        ASSERT_NE(p->body, nullptr);
    }
    ASSERT_TRUE(until([&] {
        for (Peer* a : peers)
            for (Peer* b : peers)
                if (a != b && !a->CopyOf(*b)) return false;
        return true;
    }, 10)) << "every peer has a copy of every body";

    // Everyone walks a circle and sends numbered calls to the others, then stops.
    for (int frame = 0, sent = 0; frame < 600; ++frame) {
        for (Peer* p : peers) {
            const float a = float(frame) * 0.02f + float(p->actor());
            p->body->GetComponent<Rigidbody>()->SetPosition(Vec3(std::cos(a) * 6, 0, std::sin(a) * 6));
            if (frame % 10 == 0 && sent < kProbes)
                p->peer.net.Rpc(*p->body->GetComponent<net::NetworkView>(), "_Probe", net::RpcTarget::Others,
                                {int32_t(sent + 1)});
        }
        if (frame % 10 == 0) ++sent;
        for (Peer* p : peers) p->peer.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto settled = [&] {
        for (Peer* a : peers)
            for (Peer* b : peers)
                if (a != b && glm::distance(a->CopyOf(*b)->position(), b->position()) > 1.0f) return false;
        return true;
    };
    EXPECT_TRUE(until(settled, 10));
    until([] { return false; }, 1);  // and it stays so
    for (Peer* a : peers)
        for (Peer* b : peers) {
            if (a == b) continue;
            EXPECT_LE(glm::distance(a->CopyOf(*b)->position(), b->position()), 1.0f)
                << a->peer.nickname << "'s copy of " << b->peer.nickname;
        }

    std::vector<int32_t> everyProbe(kProbes);
    for (int i = 0; i < kProbes; ++i) everyProbe[size_t(i)] = i + 1;
    ASSERT_TRUE(until([&] {
        for (Peer* a : peers)
            for (Peer* b : peers)
                if (a != b && a->probesFrom[b->actor()].size() < size_t(kProbes)) return false;
        return true;
    }, 10));
    for (Peer* a : peers)
        for (Peer* b : peers) {
            if (a == b) continue;
            EXPECT_EQ(a->probesFrom[b->actor()], everyProbe) << b->peer.nickname << " to " << a->peer.nickname;
        }

    // The master moves the room on; the lossy client follows.
    ASSERT_TRUE(master.peer.net.LoadLevel("Shelter2"));
    EXPECT_TRUE(until([&] {
        return !lossy.peer.loadedLevels.empty() && lossy.peer.net.roomLevel() == "Shelter2";
    }, 10));
    EXPECT_EQ(lossy.peer.loadedLevels, std::vector<std::string>{"Shelter2"});
    EXPECT_TRUE(lossy.peer.net.inRoom());

    // The link really lost datagrams both ways.
    EXPECT_GT(link.toServer().dropped, 0u);
    EXPECT_GT(link.toClient().dropped, 0u);
}

}  // namespace
}  // namespace hd
