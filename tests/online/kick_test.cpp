// Removing a player from a room: the master asks the server, and the removed peer's own
// controller learns it from the cause of its disconnection.
#include "online/online_game_controller.h"
#include "platform/core/log.h"
#include "server_process.h"
#include "test_peer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace hd {
namespace {

using net::testing::PumpUntil;
using net::testing::TestPeer;

/// A peer whose factory makes the room's controller, as the game's does.
struct ControllerPeer : TestPeer {
    explicit ControllerPeer(std::string nickname) : TestPeer(std::move(nickname)) {
        // The factory keeps this peer's address, so a ControllerPeer must stay where it was built.
        // It runs for the objects the peer spawns itself and for those the room sends it.
        net.SetObjectFactory([this](std::string_view resource, const net::SpawnInfo&) -> GameObject& {
            GameObject& object = engine.CreateObject(std::string(resource));
            object.AddComponent<net::NetworkView>();
            if (resource == "OnlineGameController") controller = &object.AddComponent<OnlineGameController>(net);
            return object;
        });
    }
    // Empty until the factory has made the room's controller here, so a joined peer has to be
    // pumped before this is used.
    Ref<OnlineGameController> controller;
};

TEST(RemovingAPlayer, TheMasterAsksTheServerAndOnlyTheRemovedPeerLeaves) {
    net::testing::ServerProcess server;
    ASSERT_NE(server.port(), 0);
    ControllerPeer master("Anna"), victim("Boris"), other("Clara");
    ASSERT_TRUE(master.CreateRoom(server.port(), net::testing::RoomNameJson("Den", ""), net::testing::ForPlayers(3)));
    // Only the master spawns the controller. As a room object it also reaches the two peers that
    // join later, whose factories then fill in their own pointer.
    ASSERT_NE(master.net.Instantiate("OnlineGameController", Vec3(0), Quat(1, 0, 0, 0), net::ObjectScope::Room, true),
              nullptr);
    const uint32_t room = master.net.room()->id;
    ASSERT_TRUE(victim.JoinRoom(server.port(), room));
    ASSERT_TRUE(other.JoinRoom(server.port(), room));
    // The rows looked up below need each controller to exist and all three players to be known to
    // the master.
    ASSERT_TRUE(PumpUntil({&master, &victim, &other}, [&] {
        return victim.controller && other.controller && master.net.players().size() == 3;
    }));

    log::Capture logs;
    // Refreshes the controller's table, then finds the peer's row by actor number. The result of
    // the search is dereferenced unchecked, so the peer must still be in the room. The row is
    // returned by value and outlives the next refresh.
    const auto row = [](OnlineGameController& controller, const TestPeer& peer) {
        controller.RefreshPlayersTable();
        const int actor = peer.net.localPlayer().actorNumber;
        return *std::find_if(controller.playersInfo.begin(), controller.playersInfo.end(),
                             [&](const PlayerInfo& p) { return p.pp.actorNumber == actor; });
    };
    // A master cannot remove itself; a peer that is not the master cannot remove anyone.
    master.controller->DisconnectPlayer(row(*master.controller, master));
    other.controller->DisconnectPlayer(row(*other.controller, victim));
    master.controller->DisconnectPlayer(row(*master.controller, victim));
    // All three are pumped because the request leaves through the master's connection and its
    // effect arrives on the victim's.
    ASSERT_TRUE(PumpUntil({&master, &victim, &other}, [&] { return victim.record.disconnected.has_value(); }));
    EXPECT_EQ(*victim.record.disconnected, net::DisconnectCause::Kicked);
    EXPECT_TRUE(logs.Contains("Removed from the room by its master")) << logs.Text();
    // The remaining peers hear of the departure some frames later, so the counts are read only
    // after this wait.
    PumpUntil({&master, &other}, [&] { return master.net.players().size() == 2 && other.net.players().size() == 2; });
    EXPECT_EQ(master.net.players().size(), 2u);
    EXPECT_TRUE(other.net.inRoom()) << "only the named player leaves";
    EXPECT_FALSE(other.record.disconnected.has_value());
}

}  // namespace
}  // namespace hd
