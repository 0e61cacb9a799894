// The online service on a real peer of a local room server: how the HUD hears of the ways a
// room ends (a lost connection shows the network-error panel, leaving does not), the room made
// without a name, and a message that outlives the level's restart.
#include "core/core.h"
#include "counting_hud.h"
#include "online/online_manager.h"
#include "online/room_name.h"
#include "server_process.h"
#include "test_peer.h"

#include <gtest/gtest.h>

#include <csignal>

namespace hd {
namespace {

using net::testing::PumpUntil;
using net::testing::TestPeer;
using test::CountingHud;

class OnlineRoomEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(server.port(), 0);
        GameObject& object = peer.engine.CreateObject("OnlineManager");
        manager = &object.AddComponent<OnlineManager>(peer.net);
        manager->settings.port = server.port();
        manager->settings.gameVersion = HD_VERSION;
        manager->settings.nickname = "Anna";
        hud = &peer.engine.CreateObject("HUD").AddComponent<CountingHud>();
        Core::hud = hud;
        peer.Frame();
    }
    void TearDown() override { Core::hud = nullptr; }
    bool InRoom() {
        return PumpUntil({&peer}, [&] { return peer.net.inRoom(); }, 15);
    }
    net::testing::ServerProcess server;
    TestPeer peer{"Anna"};
    OnlineManager* manager = nullptr;
    CountingHud* hud = nullptr;
};

TEST_F(OnlineRoomEnd, TheRoomWithoutANameIsShownAsEmptyAndHasNoPassword) {
    manager->StartRoutine(manager->CreateRoomEmpty());
    ASSERT_TRUE(InRoom());
    RoomName name;
    ASSERT_TRUE(name.SetRoonJson(peer.net.room()->name).ok()) << peer.net.room()->name;
    EXPECT_EQ(name.name, "Empty");
    EXPECT_FALSE(peer.net.room()->hasPassword);
    EXPECT_EQ(peer.net.room()->maxPlayers, net::RoomOptions{}.maxPlayers);
}

TEST_F(OnlineRoomEnd, LosingTheServerInARoomShowsTheNetworkErrorPanelOnce) {
    manager->StartRoutine(manager->CreateRoom("Den", 2, ""));
    ASSERT_TRUE(InRoom());
    server.Stop(SIGTERM);
    ASSERT_TRUE(PumpUntil({&peer}, [&] { return peer.record.disconnected.has_value(); }, 15));
    EXPECT_EQ(hud->oops, 1);
    EXPECT_EQ(hud->leaves, 0);
    EXPECT_TRUE(peer.net.offlineMode());
}

TEST_F(OnlineRoomEnd, LeavingTheRoomOrLosingTheServerOutsideOneShowsNoPanel) {
    manager->StartRoutine(manager->CreateRoom("Den", 2, ""));
    ASSERT_TRUE(InRoom());
    manager->GoOffline();
    EXPECT_TRUE(peer.net.offlineMode());
    EXPECT_FALSE(peer.net.inRoom());
    // Connected again but in no room: the lobby, not the HUD, says the server went.
    manager->StartRoutine(manager->Connect());
    ASSERT_TRUE(PumpUntil({&peer}, [&] { return peer.net.isConnectedAndReady(); }, 15));
    server.Stop(SIGTERM);
    ASSERT_TRUE(PumpUntil({&peer}, [&] { return peer.record.disconnected.has_value(); }, 15));
    EXPECT_EQ(hud->oops, 0);
    EXPECT_EQ(hud->leaves, 0);
}

TEST_F(OnlineRoomEnd, AMessageAtTheEndOfARoomReachesTheNextLevelsHudToo) {
    using Texts = std::vector<std::string>;
    manager->NoticeAcrossReload("Removed");
    peer.Frame();
    EXPECT_EQ(hud->messages, Texts{"Removed"}) << "shown once on the HUD of now";
    // Leaving starts the level again: its new HUD shows it once more, and only once.
    peer.engine.Destroy(hud->gameObject());
    CountingHud& next = peer.engine.CreateObject("NextHUD").AddComponent<CountingHud>();
    Core::hud = &next;
    for (int i = 0; i < 3; ++i) peer.Frame();
    EXPECT_EQ(next.messages, Texts{"Removed"});
}

}  // namespace
}  // namespace hd
