// The room's controller on real peers of a local room server: level requests after a master
// change, and removing a player (the master asks the server; the removed peer's controller
// learns it from the cause of its disconnection), and crates looted once for the room.
#include "core/core.h"
#include "counting_hud.h"
#include "items/container.h"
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
        engine.scenes().Register("Shelter2", [](Engine&) {});
        net.SetObjectFactory([this](std::string_view resource, const net::SpawnInfo&) -> GameObject& {
            GameObject& object = engine.CreateObject(std::string(resource));
            object.AddComponent<net::NetworkView>();
            if (resource == "OnlineGameController") controller = &object.AddComponent<OnlineGameController>(net);
            return object;
        });
    }
    Ref<OnlineGameController> controller;
};

/// Three peers in one room with the master's controller on every one.
class ControllerRoom : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(server.port(), 0);
        ASSERT_TRUE(master.CreateRoom(server.port(), net::testing::RoomNameJson("Den", ""), net::testing::ForPlayers(3)));
        ASSERT_NE(master.net.Instantiate("OnlineGameController", Vec3(0), Quat(1, 0, 0, 0), net::ObjectScope::Room, true),
                  nullptr);
        const uint32_t room = master.net.room()->id;
        ASSERT_TRUE(b.JoinRoom(server.port(), room));
        ASSERT_TRUE(c.JoinRoom(server.port(), room));
        ASSERT_TRUE(PumpUntil({&master, &b, &c}, [&] {
            return b.controller && c.controller && master.net.players().size() == 3;
        }));
    }
    net::testing::ServerProcess server;
    ControllerPeer master{"Anna"}, b{"Boris"}, c{"Clara"};
};

TEST_F(ControllerRoom, WhenTheMasterLeavesThePlayersWaitingForALevelAskTheNewOneAndMove) {
    b.controller->WaitOtherPlayer("Shelter2");
    c.controller->WaitOtherPlayer("Shelter2");
    PumpUntil({&master, &b, &c}, [&] { return master.controller->waitPlayerScene.Counts({2, 3}).size() == 1; });
    EXPECT_EQ(b.controller->requestedLevel(), "Shelter2") << "two of three wait";
    // Every peer's waiting panel can list who waits, from what the master published.
    const std::vector<WaitingPlayer> seenByBoris{{"Anna", false, false}, {"Boris", true, true}, {"Clara", true, false}};
    EXPECT_TRUE(PumpUntil({&master, &b, &c}, [&] { return b.controller->WaitingFor("Shelter2") == seenByBoris; }));
    EXPECT_EQ(master.controller->WaitingFor("Shelter2")[0], (WaitingPlayer{"Anna", false, true}));
    EXPECT_EQ(c.controller->WaitingFor("Shelter3")[2], (WaitingPlayer{"Clara", false, true})) << "another level";
    master.net.Disconnect();
    // The new master never had the old one's counts: the room moves only because both ask again.
    ASSERT_TRUE(PumpUntil({&master, &b, &c}, [&] {
        return b.controller->requestedLevel().empty() && c.controller->requestedLevel().empty();
    })) << "the room did not move once the master had left";
    EXPECT_TRUE(b.net.isMasterClient());
}

TEST_F(ControllerRoom, RemovingAPlayerAsksTheServerAndOnlyThatPeerLeaves) {
    log::Capture logs;
    test::CountingHud& hud = b.engine.CreateObject("HUD").AddComponent<test::CountingHud>();
    Core::hud = &hud;
    const auto row = [](OnlineGameController& controller, const TestPeer& peer) {
        controller.RefreshPlayersTable();
        const int actor = peer.net.localPlayer().actorNumber;
        return *std::find_if(controller.playersInfo.begin(), controller.playersInfo.end(),
                             [&](const PlayerInfo& p) { return p.pp.actorNumber == actor; });
    };
    // A master cannot remove itself; a peer that is not the master cannot remove anyone.
    master.controller->DisconnectPlayer(row(*master.controller, master));
    c.controller->DisconnectPlayer(row(*c.controller, b));
    master.controller->DisconnectPlayer(row(*master.controller, b));
    ASSERT_TRUE(PumpUntil({&master, &b, &c}, [&] { return b.record.disconnected.has_value(); }));
    EXPECT_EQ(*b.record.disconnected, net::DisconnectCause::Kicked);
    EXPECT_TRUE(logs.Contains("Removed from the room by its master")) << logs.Text();
    // The removed peer leaves as the player's own "leave room" does, without the error panel.
    EXPECT_EQ(hud.leaves, 1);
    EXPECT_EQ(hud.oops, 0);
    Core::hud = nullptr;
    PumpUntil({&master, &c}, [&] { return master.net.players().size() == 2 && c.net.players().size() == 2; });
    EXPECT_EQ(master.net.players().size(), 2u);
    EXPECT_TRUE(c.net.inRoom()) << "only the named player leaves";
    EXPECT_FALSE(c.record.disconnected.has_value());
}

TEST_F(ControllerRoom, TheRemovalCallIsTakenOnlyFromTheMaster) {
    test::CountingHud& hud = b.engine.CreateObject("HUD").AddComponent<test::CountingHud>();
    Core::hud = &hud;
    const auto call = [&](ControllerPeer& from) {
        from.net.RpcTo(*from.controller->gameObject().GetComponent<net::NetworkView>(), "_DisconnectPlayer",
                       b.net.localPlayer().actorNumber);
    };
    call(c);
    net::testing::PumpFor({&master, &b, &c}, 0.5);
    EXPECT_EQ(hud.leaves, 0) << "a peer cannot send another away";
    call(master);
    EXPECT_TRUE(PumpUntil({&master, &b, &c}, [&] { return hud.leaves == 1; }));
    EXPECT_EQ(hud.oops, 0);
    Core::hud = nullptr;
}

TEST_F(ControllerRoom, TheFirstToOpenACrateLootsItForTheWholeRoomUntilTheRoomMoves) {
    const std::string crate = "Shelter1:250,0,-500", other = "Shelter1:750,0,-500";
    const auto open = [](ControllerPeer& peer, const std::string& key) {
        peer.net.Rpc(*peer.controller->gameObject().GetComponent<net::NetworkView>(), "_LootContainer",
                     net::RpcTarget::MasterClient, {key});
    };
    const int boris = b.net.localPlayer().actorNumber;
    open(b, crate);
    ASSERT_TRUE(PumpUntil({&master, &b, &c}, [&] { return c.controller->loot().LooterOf(crate).has_value(); }));
    open(c, crate);  // too late: the master keeps the first opener
    open(c, other);
    ASSERT_TRUE(PumpUntil({&master, &b, &c}, [&] { return b.controller->loot().LooterOf(other).has_value(); }));
    for (ControllerPeer* peer : {&master, &b, &c}) {
        EXPECT_EQ(peer->controller->loot().LooterOf(crate), boris) << peer->net.localPlayer().nickname;
        EXPECT_EQ(peer->controller->loot().LooterOf(other), c.net.localPlayer().actorNumber);
    }
    EXPECT_FALSE(master.controller->loot().Claim(crate, master.net.localPlayer().actorNumber));
    EXPECT_FALSE(b.controller->loot().Claim("Shelter1:0,0,0", boris)) << "only the master records";

    // The next floor starts with nothing looted.
    for (ControllerPeer* peer : {&master, &b, &c}) peer->controller->WaitOtherPlayer("Shelter2");
    EXPECT_TRUE(PumpUntil({&master, &b, &c}, [&] {
        return !c.controller->loot().LooterOf(crate) && !b.controller->loot().LooterOf(other);
    }));
}

/// Peers opening one crate before any of them has heard the master's record.
class CrateRace : public ControllerRoom {
protected:
    const std::string key = "Shelter1:250,0,-500";
    ObjectInventory& CrateAt(ControllerPeer& peer) {
        auto& crate = peer.engine.CreateObject("Crate").AddComponent<ObjectInventory>();
        crate.items = {FastItem(3, 0, 1, 100, 7), FastItem(4, 0, 2, 100, 8)};
        return crate;
    }
    void Open(ControllerPeer& peer, ObjectInventory& crate) {
        peer.controller->loot().Opened(crate, key, *peer.controller->gameObject().GetComponent<net::NetworkView>());
    }
    bool Settled(std::initializer_list<ControllerPeer*> peers) {
        return PumpUntil({&master, &b, &c}, [&] {
            return std::all_of(peers.begin(), peers.end(),
                               [](ControllerPeer* p) { return p->controller && !p->controller->loot().waiting(); });
        });
    }
};

TEST_F(CrateRace, OnlyThePeerTheMasterHeardFirstGetsTheContents) {
    ObjectInventory &atB = CrateAt(b), &atC = CrateAt(c);
    Open(b, atB);
    Open(c, atC);
    EXPECT_TRUE(atB.items.empty() && atC.items.empty()) << "nothing is shown before the master decides";
    Open(b, atB);  // opened again while waiting: the contents stay aside, not lost
    ASSERT_TRUE(Settled({&b, &c}));
    const std::optional<int> looter = master.controller->loot().LooterOf(key);
    ASSERT_TRUE(looter.has_value());
    const bool borisFirst = *looter == b.net.localPlayer().actorNumber;
    EXPECT_TRUE(borisFirst || *looter == c.net.localPlayer().actorNumber) << *looter;
    ObjectInventory &won = borisFirst ? atB : atC, &lost = borisFirst ? atC : atB;
    EXPECT_EQ(won.items.size(), 2u);
    EXPECT_TRUE(lost.items.empty());
    EXPECT_FALSE(lost.visible) << "a crate another peer took is no longer offered";
    // The master opening it later finds it taken too.
    ObjectInventory& atMaster = CrateAt(master);
    Open(master, atMaster);
    EXPECT_TRUE(atMaster.items.empty());
}

TEST_F(CrateRace, AClaimTheMasterTookAwayWithItGoesToTheNewMaster) {
    ObjectInventory& atB = CrateAt(b);
    Open(b, atB);
    master.net.Disconnect();
    ASSERT_TRUE(Settled({&b})) << "the claim was never decided";
    EXPECT_EQ(atB.items.size(), 2u);
    EXPECT_TRUE(PumpUntil({&b, &c}, [&] { return c.controller->loot().LooterOf(key) == b.net.localPlayer().actorNumber; }));
}

}  // namespace
}  // namespace hd
