// Real server process on 127.0.0.1 with headless client engines; every wait is bounded.
#include "raw_client.h"
#include "server_process.h"
#include "test_peer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hd::net::testing {
namespace {

// Starts a separate server process and plays several peers against it from one test thread,
// checking what they record and what the server logs. A peer advances only while it is named in a
// PumpUntil or PumpFor call, so leaving it out is how a stalled client is simulated. The usual
// path is create a room, join it, act on one peer, pump, then check another. Tests on this fixture
// share one set of server options; the Connection tests further down start their own server,
// because they depend on other limits or on stopping it.
class Multiplayer : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no room, actor number or password count
    // carries over. Tests rely on both values: the stall test outlasts the 2000 ms, and the
    // password test makes exactly three wrong guesses.
    ServerProcess server{{"--peer-timeout-ms", "2000", "--password-failures", "3"}};
    uint16_t port() const { return server.port(); }

    // Port 0 means the server did not come up. A fatal failure in SetUp keeps the test body from
    // running against nothing.
    void SetUp() override { ASSERT_NE(server.port(), 0) << "server did not start:\n" << server.Log(); }

    // A room-owned object on the master with receivers for the call names given.
    static NetworkView& MakeObject(TestPeer& peer, const std::string& resource, ObjectScope scope) {
        // The scope is the caller's choice, so the object can belong to the room or to the
        // creating player. The late joiner test reads the position (1, 2, 3) back from its own
        // copy, so changing it here breaks that check.
        GameObject* object = peer.net.Instantiate(resource, Vec3(1, 2, 3), Quat(1, 0, 0, 0), scope);
        EXPECT_NE(object, nullptr);
        return *object->GetComponent<NetworkView>();
    }
};

// Takes the first argument of each call, so calls with {5} and {7} give {5, 7}. A call without
// arguments, or whose first value is not an int32, throws and fails the test.
std::vector<int> ArgsAsInts(const std::vector<NetArgs>& calls) {
    std::vector<int> out;
    for (const NetArgs& args : calls) out.push_back(std::get<int32_t>(args.at(0)));
    return out;
}

// Follows one password from the room list to a successful join, with the two refusals in between
// made on the same guest to show that neither costs it its place in the lobby.
TEST_F(Multiplayer, LobbyListsRoomsWithoutTheirPasswordAndServerChecksIt) {
    TestPeer host("Anna"), guest("Boris");
    ASSERT_TRUE(host.CreateRoom(port(), RoomNameJson("Cellar", "s3cret"), ForPlayers(3)));
    ASSERT_TRUE(guest.Connect(port()));
    ASSERT_TRUE(guest.net.JoinLobby());
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return !guest.record.rooms.empty(); }));

    const RoomInfo& listed = guest.record.rooms.at(0);
    // The password is part of the room-name JSON the host sends, so the listed name must equal the
    // same JSON with the password emptied. The flag checked next is what still tells a guest that
    // one is needed.
    EXPECT_EQ(listed.name, RoomNameJson("Cellar", ""));
    EXPECT_TRUE(listed.hasPassword);
    EXPECT_EQ(listed.playerCount, 1);
    EXPECT_EQ(listed.maxPlayers, 3);
    EXPECT_EQ(server.Log().find("s3cret"), std::string::npos) << "password must never be logged";

    EXPECT_FALSE(guest.JoinRoom(port(), listed.id, "guess"));
    EXPECT_EQ(guest.record.joinError, JoinError::WrongPassword);
    EXPECT_TRUE(guest.net.inLobby()) << "a refused join leaves the guest in the lobby";
    // The right password is given with an id no room has, so the id alone can be the reason for
    // the refusal.
    EXPECT_FALSE(guest.JoinRoom(port(), listed.id + 100, "s3cret"));
    EXPECT_EQ(guest.record.joinError, JoinError::RoomNotFound);

    ASSERT_TRUE(guest.JoinRoom(port(), listed.id, "s3cret"));
    // The guest's join is already complete here, but the host learns of it only once its own
    // frames run.
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return host.record.entered.size() == 1; }));
    EXPECT_EQ(host.record.entered[0].nickname, "Boris");
    ASSERT_EQ(guest.net.players().size(), 2u);
    EXPECT_EQ(guest.net.players()[0].nickname, "Anna");
    // The creator is actor 1 and the next to join is actor 2; the log line checked at the end
    // names the same number.
    EXPECT_EQ(guest.net.players()[0].actorNumber, 1);
    EXPECT_TRUE(guest.net.players()[0].isMaster);
    EXPECT_EQ(guest.net.localPlayer().actorNumber, 2);
    EXPECT_FALSE(guest.net.isMasterClient());
    EXPECT_TRUE(host.net.isMasterClient());
    EXPECT_TRUE(server.WaitForLog("Join room 1 actor 2 'Boris'", 2));
}

TEST_F(Multiplayer, RoomListFollowsVisibilityAndShowsOnlyLobbyProperties) {
    TestPeer host("Host"), browser("Browser");
    RoomOptions options = ForPlayers(2);
    options.isVisible = false;
    // Both properties are set on the room but just "Map" is named as a lobby key, so "Rooms" must
    // be missing from the list and still reach a peer that joins.
    options.properties = {{"Map", 2}, {"Rooms", Bytes{9, 9}}};
    options.lobbyPropertyKeys = {"Map"};
    ASSERT_TRUE(host.CreateRoom(port(), RoomNameJson("Hidden", ""), options));
    ASSERT_TRUE(browser.Connect(port()));
    ASSERT_TRUE(browser.net.JoinLobby());
    ASSERT_TRUE(PumpUntil({&host, &browser}, [&] { return browser.net.inLobby(); }));
    // Something that must not happen cannot be waited for, so the test lets a fixed time pass in
    // the lobby before checking that the list is still empty.
    PumpFor({&host, &browser}, 0.2);
    EXPECT_TRUE(browser.record.rooms.empty()) << "an invisible room is not listed";

    ASSERT_TRUE(host.net.SetRoomVisible(true));
    ASSERT_TRUE(PumpUntil({&host, &browser}, [&] { return browser.record.rooms.size() == 1; }));
    EXPECT_EQ(browser.record.rooms[0].lobbyProperties, (Properties{{"Map", 2}}));
    EXPECT_TRUE(browser.record.rooms[0].isOpen);

    ASSERT_TRUE(browser.JoinRoom(port(), browser.record.rooms[0].id));
    EXPECT_EQ(std::get<Bytes>(*browser.net.FindRoomProperty("Rooms")), (Bytes{9, 9})) << "members see every property";
    // The browser is a member of the room by now, so this is refused for not being the master and
    // not for being outside.
    EXPECT_FALSE(browser.net.SetRoomVisible(false)) << "only the master changes the flags";
    ASSERT_TRUE(host.net.SetRoomOpen(false));
    ASSERT_TRUE(PumpUntil({&host, &browser}, [&] { return !browser.net.room()->isOpen; }));
    // Closing the room must leave the other flag as it was set before.
    EXPECT_TRUE(browser.net.room()->isVisible);
}

// The loop uses up the three failures the fixture allows. The third is still answered as a wrong
// password, and the fourth attempt is the first to be turned away unchecked.
TEST_F(Multiplayer, RepeatedWrongPasswordsFromOneAddressAreRefusedForAWhile) {
    TestPeer host("Anna"), guest("Boris");
    ASSERT_TRUE(host.CreateRoom(port(), RoomNameJson("Cellar", "pw")));
    uint32_t room = host.net.room()->id;
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(guest.JoinRoom(port(), room, "nope"));
        EXPECT_EQ(guest.record.joinError, JoinError::WrongPassword);
    }
    // Even the right password waits out the window now.
    EXPECT_FALSE(guest.JoinRoom(port(), room, "pw"));
    EXPECT_EQ(guest.record.joinError, JoinError::TooManyAttempts);
}

TEST_F(Multiplayer, RefusalsAreReportedAsTheirReason) {
    struct Case {
        const char* name;
        RoomOptions options;
        bool closeFirst;
        int guests;
        JoinError expected;
    };
    // A room for one player is already full with its host in it, so a single guest is enough to be
    // refused. The closed room has three places free, which leaves the closed flag as the only
    // reason.
    const Case cases[] = {
        {"full room", ForPlayers(1), false, 1, JoinError::RoomFull},
        {"closed room", ForPlayers(4), true, 1, JoinError::RoomClosed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPeer host("Host"), guest("Guest");
        ASSERT_TRUE(host.CreateRoom(port(), RoomNameJson(c.name, ""), c.options));
        if (c.closeFirst) {
            ASSERT_TRUE(host.net.SetRoomOpen(false));
            // The guest's request travels on a connection of its own, so nothing orders it after
            // the host's. Pumping the host first gives the closing time to reach the server;
            // without it the guest might still get in.
            PumpFor({&host}, 0.1);
        }
        EXPECT_FALSE(guest.JoinRoom(port(), host.net.room()->id));
        EXPECT_EQ(guest.record.joinError, c.expected);
    }
}

// Sets up three kinds of call before the second peer exists: buffered, unbuffered, and buffered on
// an object that is then destroyed. Only the first kind may be replayed.
TEST_F(Multiplayer, LateJoinerGetsBufferedCallsInOrderButNotThoseOfGoneObjects) {
    TestPeer host("Host"), late("Late");
    ASSERT_TRUE(host.CreateRoom(port(), RoomNameJson("Buffer", "")));
    ASSERT_TRUE(host.net.LoadLevel("Shelter"));
    NetworkView& enemy = MakeObject(host, "Enemy/Zombie", ObjectScope::Room);
    NetworkView& loot = MakeObject(host, "Loot/Box", ObjectScope::Room);
    // The numbers 1 to 5 make a lost, repeated or reordered call visible in the list compared
    // below.
    for (int i = 1; i <= 5; ++i) host.net.Rpc(enemy, "_SetSpawnPoint", RpcTarget::Others, {i}, true);
    host.net.Rpc(enemy, "_showDamage", RpcTarget::Others, {99}, false);
    host.net.Rpc(loot, "_SetBusy", RpcTarget::Others, {7}, true);
    // The id is taken before Destroy, since the view should not be read afterwards; the last check
    // uses it to show that the late peer has no such object.
    const uint32_t lootId = loot.viewId();
    ASSERT_TRUE(host.net.Destroy(loot));
    PumpFor({&host}, 0.2);

    std::vector<NetArgs> spawnPoints, damage, busy;
    // The factory has to be in place before the join, because the room's objects and their
    // buffered calls arrive with it. Registering the receivers while the object is built means
    // they are there when the replay comes.
    late.net.SetObjectFactory([&](std::string_view resource, const SpawnInfo&) -> GameObject& {
        GameObject& object = late.engine.CreateObject(std::string(resource));
        auto& view = object.AddComponent<NetworkView>();
        view.RegisterRpc("_SetSpawnPoint", [&](const NetArgs& a, const MessageInfo&) { spawnPoints.push_back(a); });
        view.RegisterRpc("_showDamage", [&](const NetArgs& a, const MessageInfo&) { damage.push_back(a); });
        view.RegisterRpc("_SetBusy", [&](const NetArgs& a, const MessageInfo&) { busy.push_back(a); });
        return object;
    });
    ASSERT_TRUE(late.JoinRoom(port(), host.net.room()->id));
    ASSERT_TRUE(PumpUntil({&host, &late}, [&] { return spawnPoints.size() == 5; }));
    // The five expected calls are in; a little more time lets a wrongly replayed one show up
    // before the lists are checked for being empty.
    PumpFor({&host, &late}, 0.1);

    EXPECT_EQ(ArgsAsInts(spawnPoints), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(damage.empty()) << "unbuffered calls are not replayed";
    EXPECT_TRUE(busy.empty()) << "calls of a destroyed object are gone with it";
    EXPECT_EQ(late.loadedLevels, (std::vector<std::string>{"Shelter"}));
    NetworkView* copy = late.net.FindView(enemy.viewId());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->resourceName(), "Enemy/Zombie");
    EXPECT_FALSE(copy->isMine());
    EXPECT_EQ(copy->transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(late.net.FindView(lootId), nullptr);
}

/// The objects a level places itself, built alike on every peer: three barrels whose
/// "_Explode" is written down as "index from actor".
std::vector<NetworkView*> BuildLevel(TestPeer& peer, std::vector<std::string>& heard) {
    std::vector<NetworkView*> views;
    for (uint32_t i = 0; i < 3; ++i) {
        // The key is worked out from the same two numbers on each peer, so the copies of a barrel
        // match without one peer sending its id to the others. It also serves as the view id that
        // FindView takes.
        NetworkView* view = peer.net.AddSceneView(peer.engine.CreateObject("Barrel"), SceneViewKey(2, i));
        EXPECT_NE(view, nullptr);
        // A refused view is left out, which makes the result shorter and shifts later indices.
        // Callers that index into it need all three.
        if (!view) continue;
        // The index is copied into the receiver, but the list is held by reference, so it must
        // outlive any pumping of this peer.
        view->RegisterRpc("_Explode", [&heard, i](const NetArgs&, const MessageInfo& info) {
            heard.push_back(std::to_string(i) + " from " + std::to_string(info.senderActor));
        });
        views.push_back(view);
    }
    return views;
}

// Takes three barrels through different fates: barrel 0 is left alone, barrel 1 is shot and
// removed, barrel 2 gets a buffered call. The late joiner must end up with the same picture
// although it builds its level after joining.
TEST_F(Multiplayer, LevelObjectsShareCallsAndALateJoinerBuildingItsLevelLaterGetsTheirState) {
    TestPeer host("Host"), guest("Guest"), late("Late");
    ASSERT_TRUE(host.CreateRoom(port(), RoomNameJson("Barrels", "")));
    ASSERT_TRUE(host.net.LoadLevel("World"));
    PumpFor({&host}, 0.1);  // the room is on its level before the guest comes
    ASSERT_TRUE(guest.JoinRoom(port(), host.net.room()->id));
    std::vector<std::string> hostHeard, guestHeard, lateHeard;
    std::vector<NetworkView*> hostViews = BuildLevel(host, hostHeard), guestViews = BuildLevel(guest, guestHeard);
    ASSERT_EQ(guestViews.size(), 3u);
    EXPECT_TRUE(hostViews[0]->isMine() && !guestViews[0]->isMine()) << "the master decides for the level's objects";
    EXPECT_EQ(host.net.AddSceneView(host.engine.CreateObject("Stray"), SceneViewKey(16, 0)), nullptr)
        << "a key past the level's range";
    PumpFor({&host, &guest}, 0.2);

    // The guest shoots barrel 1: every peer hears it, and the master removes it for all.
    ASSERT_TRUE(guest.net.Rpc(*guestViews[1], "_Explode", RpcTarget::All));
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return hostHeard.size() == 1 && guestHeard.size() == 1; }));
    // With the guest as actor 2 this is "1 from 2". The host must hear the guest as the sender,
    // not itself or the server.
    const std::string fromGuest = "1 from " + std::to_string(guest.net.localPlayer().actorNumber);
    EXPECT_EQ(hostHeard, std::vector<std::string>{fromGuest});
    EXPECT_EQ(guestHeard, std::vector<std::string>{fromGuest});
    EXPECT_FALSE(guest.net.Destroy(*guestViews[1])) << "only the master removes a level object";
    ASSERT_TRUE(host.net.Destroy(*hostViews[1]));
    // The key is computed afresh because barrel 1's view is being removed on both peers, so its
    // pointers are no longer to be used.
    const uint32_t gone = SceneViewKey(2, 1);
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return guest.net.FindView(gone) == nullptr; }));
    // A buffered call on barrel 2 reaches later joiners too.
    ASSERT_TRUE(host.net.Rpc(*hostViews[2], "_Explode", RpcTarget::Others, {}, true));

    // The late joiner's level is not built yet when the room's messages arrive: they wait.
    ASSERT_TRUE(late.JoinRoom(port(), host.net.room()->id));
    PumpFor({&host, &guest, &late}, 0.3);
    EXPECT_TRUE(lateHeard.empty());
    // Building the level adds the views the waiting messages are meant for, so the removal of
    // barrel 1 and the call on barrel 2 can now take effect.
    BuildLevel(late, lateHeard);
    ASSERT_TRUE(PumpUntil({&host, &guest, &late}, [&] { return late.net.FindView(gone) == nullptr; }))
        << "the removed barrel stays standing for a late joiner";
    // The result is ignored on purpose: if nothing arrives, the comparison below fails and shows
    // what was heard. It expects a single entry, so the unbuffered shot at barrel 1 must not be
    // replayed either.
    PumpUntil({&host, &guest, &late}, [&] { return !lateHeard.empty(); }, 1);
    EXPECT_EQ(lateHeard, std::vector<std::string>{"2 from " + std::to_string(host.net.localPlayer().actorNumber)});
    EXPECT_NE(late.net.FindView(SceneViewKey(2, 0)), nullptr);

    // On the next level the old level's objects hear nothing more.
    ASSERT_TRUE(host.net.LoadLevel("Shelter"));
    // The guest's levels are "World", loaded on joining, and "Shelter", so a size of two means the
    // change has reached it.
    ASSERT_TRUE(PumpUntil({&host, &guest, &late}, [&] { return guest.loadedLevels.size() == 2; }));
    EXPECT_EQ(guest.net.FindView(SceneViewKey(2, 0)), nullptr);
    EXPECT_FALSE(guest.net.Rpc(*guestViews[0], "_Explode", RpcTarget::All));
}

// The first master never adds its barrels, so the server has not heard of them from it. The guest
// has already built its own as an ordinary member and must make them known when it becomes master.
TEST_F(Multiplayer, AMasterLeavingBeforeNamingItsLevelObjectsLeavesThemToTheNextMaster) {
    TestPeer host("Host"), guest("Guest"), late("Late");
    ASSERT_TRUE(host.CreateRoom(port(), RoomNameJson("Handover", "")));
    ASSERT_TRUE(host.net.LoadLevel("World"));
    PumpFor({&host}, 0.1);
    ASSERT_TRUE(guest.JoinRoom(port(), host.net.room()->id));
    std::vector<std::string> guestHeard, lateHeard;
    BuildLevel(guest, guestHeard);  // the master leaves before its level is built
    host.net.Disconnect();
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return guest.net.isMasterClient(); }));
    ASSERT_TRUE(late.JoinRoom(port(), guest.net.room()->id));
    std::vector<NetworkView*> lateViews = BuildLevel(late, lateHeard);
    PumpFor({&guest, &late}, 0.2);
    // The call comes from the late joiner and has to pass through the server to reach the guest,
    // which works only if the server knows barrel 0.
    ASSERT_TRUE(late.net.Rpc(*lateViews[0], "_Explode", RpcTarget::All));
    EXPECT_TRUE(PumpUntil({&guest, &late}, [&] { return guestHeard.size() == 1; }))
        << "the new master's level objects are known to the server";
}

TEST_F(Multiplayer, APeerWhoseMainThreadStallsKeepsItsPlaceAndGetsWhatWasSent) {
    TestPeer host("Host"), guest("Guest");
    ASSERT_TRUE(host.CreateRoom(port(), RoomNameJson("Stall", "")));
    ASSERT_TRUE(guest.JoinRoom(port(), host.net.room()->id));
    NetworkView& object = MakeObject(host, "Loot/Box", ObjectScope::Room);
    // The receiver goes onto the guest's copy of the object, so that copy must exist before the
    // stall begins.
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return guest.net.FindView(object.viewId()) != nullptr; }));
    std::vector<NetArgs> got;
    guest.net.FindView(object.viewId())->RegisterRpc("_SetBusy", [&](const NetArgs& a, const MessageInfo&) {
        got.push_back(a);
    });
    // The guest's frames stop for twice the server's silence limit (a long floor load) while
    // the master keeps sending.
    for (int i = 0; i < 20; ++i) {
        // Sent 0.2 seconds apart, the 20 calls cover 4 seconds against a peer timeout of 2. The
        // guest is left out of the pumping, so its frames stand still throughout.
        host.net.Rpc(object, "_SetBusy", RpcTarget::Others, {i});
        PumpFor({&host}, 0.2);
    }
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return got.size() == 20; }));
    // Builds 0 to 19 in order, so a call lost, doubled or swapped during the stall fails the
    // comparison.
    EXPECT_EQ(ArgsAsInts(got), [] {
        std::vector<int> v(20);
        for (int i = 0; i < 20; ++i) v[size_t(i)] = i;
        return v;
    }());
    EXPECT_FALSE(guest.record.disconnected.has_value());
    EXPECT_TRUE(host.record.left.empty()) << "the server kept the stalled peer";
}

// The guest joins before any level is loaded and so goes through both, while the late peer must
// see just the current one.
TEST_F(Multiplayer, MovingToAnotherLevelDropsTheOldLevelsObjectsForJoiners) {
    TestPeer host("Host"), guest("Guest"), late("Late");
    ASSERT_TRUE(host.CreateRoom(port(), RoomNameJson("Levels", "")));
    ASSERT_TRUE(guest.JoinRoom(port(), host.net.room()->id));
    ASSERT_TRUE(host.net.LoadLevel("World"));
    NetworkView& oldEnemy = MakeObject(host, "Enemy/Old", ObjectScope::Room);
    // The last argument is what sets this object apart from the enemy above: it makes the
    // controller outlive the level change, so it can still be read after LoadLevel and must appear
    // for the late joiner.
    GameObject* controller =
        host.net.Instantiate("OnlineGameController", Vec3(0), Quat(1, 0, 0, 0), ObjectScope::Room, true);
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(host.net.LoadLevel("Shelter"));
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return guest.loadedLevels.size() == 2; }));
    EXPECT_EQ(guest.loadedLevels, (std::vector<std::string>{"World", "Shelter"})) << "every peer follows the master";

    ASSERT_TRUE(late.JoinRoom(port(), host.net.room()->id));
    uint32_t controllerId = controller->GetComponent<NetworkView>()->viewId();
    ASSERT_TRUE(PumpUntil({&host, &guest, &late}, [&] { return late.net.FindView(controllerId) != nullptr; }))
        << server.Log();
    EXPECT_EQ(late.net.FindView(oldEnemy.viewId()), nullptr);
    EXPECT_EQ(late.loadedLevels, (std::vector<std::string>{"Shelter"}));
}

TEST_F(Multiplayer, StreamValuesReachTheOtherPeersAndForgedOnesAreDropped) {
    TestPeer owner("Owner"), watcher("Watcher");
    ASSERT_TRUE(owner.CreateRoom(port(), RoomNameJson("Streams", "")));
    std::vector<Vec3> seen;
    std::vector<int> senders;
    watcher.net.SetObjectFactory([&](std::string_view resource, const SpawnInfo&) -> GameObject& {
        GameObject& object = watcher.engine.CreateObject(std::string(resource));
        // The watcher passes no writer, just a reader. Values must be read in the order and with
        // the types the owner writes them, first the Vec3 and then the float.
        object.AddComponent<NetworkView>().Observe(nullptr, [&](StreamReader& in, const MessageInfo& info) {
            Vec3 p = in.Read<Vec3>();
            float speed = in.Read<float>();
            // The fixed 1.5 shows that the second value was read from the right place; a failed or
            // misread stream is not counted.
            if (!in.failed() && speed == 1.5f) seen.push_back(p), senders.push_back(info.senderActor);
        });
        return object;
    });
    ASSERT_TRUE(watcher.JoinRoom(port(), owner.net.room()->id));

    NetworkView& player = MakeObject(owner, "Player", ObjectScope::Player);
    float x = 0;
    // Each write moves x on by one, so later values are larger and the order of arrival can be
    // checked.
    player.Observe([&](StreamWriter& out) { out.Write(Vec3(x += 1, 0, 0)), out.Write(1.5f); }, nullptr);
    ASSERT_TRUE(PumpUntil({&owner, &watcher}, [&] { return seen.size() >= 3; }));
    EXPECT_LT(seen[0].x, seen.back().x) << "values arrive in the order written";
    EXPECT_EQ(senders[0], owner.net.localPlayer().actorNumber);

    // A third peer writing the owner's object is refused by the server.
    RawClient forger;
    ASSERT_TRUE(forger.Connect(port()));
    // The forger joins as a real member of the room, so what it sends next must be refused over
    // ownership and not for coming from outside.
    forger.Send(proto::JoinRoom{owner.net.room()->id, ""});
    ASSERT_NE(forger.WaitFor<proto::JoinedRoom>(), nullptr);
    size_t before = seen.size();
    player.Observe(nullptr, nullptr);  // the real owner goes quiet
    PumpFor({&owner, &watcher}, 0.2);
    // Values already on their way when the owner went quiet have arrived by now. Counting earlier
    // would let them pass for forged ones.
    before = seen.size();
    // The forged values have the shape and the 1.5 the watcher's reader accepts, so they would
    // raise the count if the server let them through.
    forger.Send(proto::Streams{0, {{player.viewId(), {Vec3(-50, 0, 0), 1.5f}}}}, false);
    forger.Send(proto::Destroy{0, player.viewId()});
    forger.Pump(0.1);
    PumpFor({&owner, &watcher}, 0.3);
    EXPECT_EQ(seen.size(), before);
    EXPECT_NE(watcher.net.FindView(player.viewId()), nullptr);
    EXPECT_TRUE(server.WaitForLog("Dropped Streams from", 2));
}

TEST_F(Multiplayer, MasterLeavingHandsTheRoomToTheNextPeerWithPropertiesIntact) {
    TestPeer first("First"), second("Second"), third("Third");
    ASSERT_TRUE(first.CreateRoom(port(), RoomNameJson("Migrate", "")));
    uint32_t room = first.net.room()->id;
    ASSERT_TRUE(second.JoinRoom(port(), room));
    ASSERT_TRUE(third.JoinRoom(port(), room));
    ASSERT_TRUE(first.net.SetRoomProperties({{"Map", 3}, {"TimeOfDay", 0.25f}, {"Rooms", Bytes{1, 2, 3}}}));
    const uint32_t bossId = MakeObject(first, "Enemy/Boss", ObjectScope::Room).viewId();
    // The third peer must hold both the properties and the boss before the master goes, or the
    // later checks would not show that they survived the handover.
    ASSERT_TRUE(PumpUntil({&first, &second, &third}, [&] {
        return third.net.FindRoomProperty("Map") && third.net.FindView(bossId);
    }));

    first.net.LeaveRoom();
    ASSERT_TRUE(PumpUntil({&first, &second, &third}, [&] { return third.record.masters.size() == 1; }));
    // The wait above ends when the third peer has heard of the change; the second may be a frame
    // behind, and the next checks depend on it.
    PumpUntil({&first, &second, &third}, [&] { return second.record.masters.size() == 1; });
    EXPECT_EQ(third.record.masters[0], second.net.localPlayer().actorNumber);
    EXPECT_TRUE(second.net.isMasterClient());
    EXPECT_EQ(std::get<int32_t>(*third.net.FindRoomProperty("Map")), 3);
    EXPECT_EQ(std::get<Bytes>(*second.net.FindRoomProperty("Rooms")), (Bytes{1, 2, 3}));
    NetworkView* boss = second.net.FindView(bossId);
    ASSERT_NE(boss, nullptr) << "room objects stay with the room";
    EXPECT_TRUE(boss->isMine()) << "the new master decides for room objects";

    ASSERT_TRUE(second.net.SetRoomProperties({{"Map", 4}}));
    ASSERT_TRUE(PumpUntil({&second, &third}, [&] {
        return std::get<int32_t>(*third.net.FindRoomProperty("Map")) == 4;
    }));
    PumpFor({&second, &third}, 0.05);
    for (TestPeer* peer : {&second, &third}) {
        SCOPED_TRACE(peer->nickname);
        ASSERT_FALSE(peer->record.propertyChanges.empty());
        // The last change holds just the key that was written, not the whole set, although
        // "TimeOfDay" and "Rooms" are still on the room.
        EXPECT_EQ(peer->record.propertyChanges.back(), (Properties{{"Map", 4}})) << "every peer, the writer too, is told";
    }
}

TEST_F(Multiplayer, OversizedMessageIsRefusedBeforeItCanStallTheLink) {
    TestPeer host("Host"), guest("Guest");
    ASSERT_TRUE(host.CreateRoom(port(), RoomNameJson("Big", "")));
    ASSERT_TRUE(guest.JoinRoom(port(), host.net.room()->id));
    // The value alone is one byte over the message limit, so no encoding of it could fit. The call
    // reports this at once, with no pumping needed.
    EXPECT_FALSE(host.net.SetRoomProperties({{"Rooms", Bytes(proto::kMaxMessageBytes + 1)}}));
    EXPECT_EQ(host.net.FindRoomProperty("Rooms"), nullptr) << "a refused change is not kept locally either";
    ASSERT_TRUE(host.net.SetRoomProperties({{"Rooms", Bytes(proto::kMaxMessageBytes / 4, 7)}}));
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return guest.net.FindRoomProperty("Rooms") != nullptr; }));
    EXPECT_EQ(std::get<Bytes>(*guest.net.FindRoomProperty("Rooms")).size(), proto::kMaxMessageBytes / 4);
}

TEST_F(Multiplayer, SwitchingToOfflineModeLeavesTheRoomAndActsLocally) {
    TestPeer host("Host"), guest("Guest");
    ASSERT_TRUE(host.CreateRoom(port(), RoomNameJson("Offline", "")));
    ASSERT_TRUE(guest.JoinRoom(port(), host.net.room()->id));
    NetworkView& hostObject = MakeObject(host, "Player", ObjectScope::Player);
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return guest.net.FindView(hostObject.viewId()) != nullptr; }));

    // The switch takes effect inside the call: the checks that follow run without pumping. The
    // host, however, learns of it through the server and has to be pumped.
    guest.net.SetOfflineMode(true);
    EXPECT_FALSE(guest.net.inRoom());
    // Without a server the peer counts as its own master, so game code that asks for the master
    // still runs.
    EXPECT_TRUE(guest.net.isMasterClient());
    EXPECT_EQ(guest.net.state(), ClientState::Disconnected);
    EXPECT_EQ(guest.net.FindView(hostObject.viewId()), nullptr) << "the room's objects went with the room";
    EXPECT_NE(guest.net.Instantiate("Player", Vec3(0), Quat(1, 0, 0, 0)), nullptr);
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return host.record.left.size() == 1; }));
}

TEST_F(Multiplayer, KilledClientIsDroppedAndTheRoomGoesOn) {
    TestPeer host("Host");
    ASSERT_TRUE(host.CreateRoom(port(), RoomNameJson("Kill", "")));
    uint32_t room = host.net.room()->id;
    // The child makes its own peer after the fork and leaves by being killed or through _exit. It
    // must not return into the test, where its copies of the host and the server process would be
    // destroyed a second time.
    pid_t child = fork();
    if (child == 0) {
        TestPeer doomed("Doomed");
        if (doomed.JoinRoom(port(), room))
            for (;;) doomed.Frame(), usleep(1000);
        _exit(1);
    }
    ASSERT_GT(child, 0);
    // The result is kept and asserted only after the child has been killed and reaped; asserting
    // here would return early and leave it running.
    bool entered = PumpUntil({&host}, [&] { return host.record.entered.size() == 1; });
    // SIGKILL cannot be caught, so the child gets no chance to say goodbye and the server has to
    // notice the silence.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(entered);

    // The server needs its 2000 ms of silence before it gives the peer up, so this wait is given a
    // wider bound of its own.
    ASSERT_TRUE(PumpUntil({&host}, [&] { return host.record.left.size() == 1; }, 10));
    EXPECT_EQ(host.record.left[0].nickname, "Doomed");
    EXPECT_EQ(host.net.players().size(), 1u);

    TestPeer next("Next");
    std::vector<NetArgs> got;
    next.net.SetObjectFactory([&](std::string_view resource, const SpawnInfo&) -> GameObject& {
        GameObject& object = next.engine.CreateObject(std::string(resource));
        object.AddComponent<NetworkView>().RegisterRpc("_Explode", [&](const NetArgs& a, const MessageInfo&) {
            got.push_back(a);
        });
        return object;
    });
    ASSERT_TRUE(next.JoinRoom(port(), room));
    NetworkView& barrel = MakeObject(host, "Items/Barrel", ObjectScope::Player);
    host.net.Rpc(barrel, "_Explode", RpcTarget::All, {1});
    EXPECT_TRUE(PumpUntil({&host, &next}, [&] { return got.size() == 1; }));
}

TEST_F(Multiplayer, NicknamesCannotForgeServerLogLines) {
    TestPeer peer("Eve\nKick actor 1 from room 1 by actor 1");
    ASSERT_TRUE(peer.CreateRoom(port(), RoomNameJson("Log", "")));
    ASSERT_TRUE(server.WaitForLog("Join room", 2));
    std::string log = server.Log();
    // A name written out raw would start a new line that reads like the server's own record of a
    // kick.
    EXPECT_EQ(log.find("\nKick actor"), std::string::npos) << log;
    // The line break is replaced by a question mark, which keeps the whole nickname on one line.
    EXPECT_NE(log.find("'Eve?Kick actor 1"), std::string::npos) << log;
}

TEST_F(Multiplayer, OnlyTheMasterCanKick) {
    TestPeer master("Master"), victim("Victim");
    ASSERT_TRUE(master.CreateRoom(port(), RoomNameJson("Kick", "")));
    uint32_t room = master.net.room()->id;
    ASSERT_TRUE(victim.JoinRoom(port(), room));
    // A raw client skips the check that KickPlayer makes on the sending side, so these requests
    // reach the server and test its own check.
    RawClient forger;
    ASSERT_TRUE(forger.Connect(port()));
    forger.Send(proto::JoinRoom{room, ""});
    ASSERT_NE(forger.WaitFor<proto::JoinedRoom>(), nullptr);

    forger.Send(proto::Kick{uint16_t(victim.net.localPlayer().actorNumber)});
    forger.Send(proto::Kick{uint16_t(master.net.localPlayer().actorNumber)});
    forger.Pump(0.1);
    EXPECT_TRUE(server.WaitForLog("only the master may", 2));
    // Gives a wrongly accepted kick time to reach its target before both are checked for still
    // being in the room.
    PumpFor({&master, &victim}, 0.3);
    EXPECT_TRUE(victim.net.inRoom());
    EXPECT_TRUE(master.net.inRoom());

    EXPECT_FALSE(victim.net.KickPlayer(master.net.localPlayer().actorNumber)) << "refused before it is sent";
    ASSERT_TRUE(master.net.KickPlayer(victim.net.localPlayer().actorNumber));
    ASSERT_TRUE(PumpUntil({&master, &victim}, [&] { return victim.record.disconnected.has_value(); }));
    EXPECT_EQ(*victim.record.disconnected, DisconnectCause::Kicked);
    EXPECT_FALSE(victim.net.inRoom());
    EXPECT_TRUE(PumpUntil({&master}, [&] { return master.record.left.size() == 1; }));
}

TEST_F(Multiplayer, CallsReachTheirTargetsOnly) {
    TestPeer a("A"), b("B"), c("C");
    ASSERT_TRUE(a.CreateRoom(port(), RoomNameJson("Targets", "")));
    ASSERT_TRUE(b.JoinRoom(port(), a.net.room()->id));
    ASSERT_TRUE(c.JoinRoom(port(), a.net.room()->id));
    std::map<std::string, std::vector<std::string>> got;  // peer -> calls received
    NetworkView& view = MakeObject(b, "Player", ObjectScope::Player);
    ASSERT_TRUE(PumpUntil({&a, &b, &c}, [&] { return a.net.FindView(view.viewId()) && c.net.FindView(view.viewId()); }));
    // All three peers get all four receivers, the sender included, so a call delivered to the
    // wrong peer is recorded and not lost.
    for (auto [peer, name] : {std::pair{&a, "a"}, {&b, "b"}, {&c, "c"}}) {
        NetworkView* v = peer->net.FindView(view.viewId());
        for (const char* method : {"_all", "_others", "_master", "_one"})
            v->RegisterRpc(method, [&got, name, method](const NetArgs&, const MessageInfo&) {
                got[name].push_back(method);
            });
    }
    b.net.Rpc(view, "_all", RpcTarget::All);
    b.net.Rpc(view, "_others", RpcTarget::Others);
    b.net.Rpc(view, "_master", RpcTarget::MasterClient);
    b.net.RpcTo(view, "_one", c.net.localPlayer().actorNumber);
    ASSERT_TRUE(PumpUntil({&a, &b, &c}, [&] { return got["c"].size() == 3 && got["a"].size() == 3; }));
    // The wait above ends at three calls for a and c; the extra time lets a surplus one arrive and
    // spoil the exact lists below.
    PumpFor({&a, &b, &c}, 0.1);
    // Peer a created the room and is its master, so it gets "_master" but not "_one". The sender b
    // hears itself only through All.
    EXPECT_EQ(got["a"], (std::vector<std::string>{"_all", "_others", "_master"}));
    EXPECT_EQ(got["b"], (std::vector<std::string>{"_all"}));
    EXPECT_EQ(got["c"], (std::vector<std::string>{"_all", "_others", "_one"}));
}

}  // namespace
}  // namespace hd::net::testing

namespace hd::net::testing {
namespace {

// Nine players are one over the limit and eight are just on it. The refused request must not use
// up the single room the server allows, or the second one would fail too.
TEST(Connection, CreateRequestsBeyondTheServersLimitsAreRefused) {
    ServerProcess server({"--max-rooms", "1", "--max-players-per-room", "8"});
    ASSERT_NE(server.port(), 0) << server.Log();
    TestPeer first("First"), second("Second");
    EXPECT_FALSE(first.CreateRoom(server.port(), RoomNameJson("Huge", ""), ForPlayers(9)));
    EXPECT_EQ(first.record.createError, JoinError::InvalidRequest);
    ASSERT_TRUE(first.CreateRoom(server.port(), RoomNameJson("Only", ""), ForPlayers(8)));
    EXPECT_FALSE(second.CreateRoom(server.port(), RoomNameJson("Another", "")));
    EXPECT_EQ(second.record.createError, JoinError::RoomLimitReached);
    EXPECT_TRUE(second.net.isConnectedAndReady()) << "a refusal keeps the connection";
}

TEST(Connection, HundredsOfConnectionsAtOnceAreServedAndTheServerKeepsServingAfterTheyLeave) {
    // The server shows ENet a small window of its peer slots and widens it as connections
    // come: every one of them must still find a slot, in several rounds.
    ServerProcess server({"--max-peers-per-address", "4095", "--max-peers", "400"});
    ASSERT_NE(server.port(), 0) << server.Log();
    for (int round = 0; round < 2; ++round) {
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int i = 0; i < 300; ++i) {
            clients.push_back(std::make_unique<RawClient>());
            ASSERT_TRUE(clients.back()->Connect(server.port())) << "connection " << i << " of round " << round;
        }
        // The last to connect opens the room and the first joins it, so slots from both ends of
        // the range are shown to be served.
        RawClient& host = *clients.back();
        host.Send(proto::CreateRoom{RoomNameJson("Crowd", ""), 2, 3, {}, {}});
        const proto::JoinedRoom* created = host.WaitFor<proto::JoinedRoom>();
        ASSERT_NE(created, nullptr);
        clients.front()->Send(proto::JoinRoom{created->room.id, ""});
        EXPECT_NE(clients.front()->WaitFor<proto::JoinedRoom>(), nullptr) << "the first and the last meet in a room";
        for (auto& client : clients) client->Disconnect();
    }
    EXPECT_TRUE(server.running());
}

TEST(Connection, SilentConnectionsAreClosedAndBadOrExcessMessagesDropped) {
    ServerProcess server({"--hello-timeout-ms", "300", "--messages-per-second", "5", "--message-burst", "5"});
    ASSERT_NE(server.port(), 0) << server.Log();

    RawClient silent;
    // Opens the connection without the greeting that Connect would make, which is what the hello
    // timeout waits for.
    ASSERT_TRUE(silent.Open(server.port()));
    // Up to 300 steps of 0.01 seconds give 3 seconds, ten times the hello timeout, and the loop
    // ends as soon as the server closes.
    for (int i = 0; i < 300 && silent.connected(); ++i) silent.Pump(0.01);
    EXPECT_FALSE(silent.connected());
    EXPECT_EQ(proto::CloseReason(silent.closeData()), proto::CloseReason::HelloTimeout);

    RawClient noisy;
    ASSERT_TRUE(noisy.Connect(server.port()));
    // Twenty messages at once against a burst of 5 and a refill of 5 per second leave most of them
    // over the limit.
    for (int i = 0; i < 20; ++i) noisy.Send(proto::LeaveLobby{});
    EXPECT_TRUE(server.WaitForLog("over the rate limit", 3));
    noisy.Pump(1.2);  // the bucket refills, and drop lines may be logged again
    // The version byte is valid, so the message gets as far as its type and is dropped for that.
    noisy.SendBytes({proto::kProtocolVersion, 200, 3});  // unknown type
    EXPECT_TRUE(server.WaitForLog("unknown message type 200", 2));
    noisy.Send(proto::CreateRoom{RoomNameJson("Still here", ""), 2, 3, {}, {}});
    EXPECT_NE(noisy.WaitFor<proto::JoinedRoom>(), nullptr) << "dropping messages does not drop the connection";
    EXPECT_TRUE(noisy.connected());
}

TEST(Connection, ServerStopsCleanlyOnSignalAndTellsItsClients) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ServerProcess server;
        ASSERT_NE(server.port(), 0) << server.Log();
        TestPeer peer("Stayer");
        ASSERT_TRUE(peer.CreateRoom(server.port(), RoomNameJson("Stop", "")));
        // The peer is not pumped while the server stops, so the farewell must be readable
        // afterwards, when the server is already gone.
        EXPECT_EQ(server.Stop(signal), 0);
        EXPECT_TRUE(server.WaitForLog("Stopped", 1));
        ASSERT_TRUE(PumpUntil({&peer}, [&] { return peer.record.disconnected.has_value(); }));
        EXPECT_EQ(*peer.record.disconnected, DisconnectCause::ServerShutdown);
    }
}

// A UDP port that is held open but never answers, so nothing else can take it meanwhile.
class SilentPort {
public:
    // The zeroed address asks for port 0, which lets the system pick a free one, and getsockname
    // then reads back which it was. If either call fails the port stays 0, which the test checks
    // before using it.
    SilentPort() : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentPort() { close(fd_); }
    uint16_t port() const { return port_; }

private:
    // Stays open as long as the object lives, which is what keeps the port taken, so the object
    // must outlast the peers that connect to it.
    int fd_;
    uint16_t port_ = 0;
};

TEST(Connection, EndingsWithoutAServerAreReportedWithTheirCause) {
    struct Case {
        const char* name;
        bool cancel;
        DisconnectCause expected;
    };
    // A cancelled attempt is still reported, with None as its cause; that differs from no report
    // at all, which is why the test first waits for the optional to be filled.
    const Case cases[] = {{"nobody answers", false, DisconnectCause::ConnectFailed},
                          {"cancelled while connecting", true, DisconnectCause::None}};
    SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPeer peer("Lonely");
        ConnectSettings settings;
        settings.port = silent.port();
        settings.gameVersion = HD_VERSION;
        settings.timeoutMs = 300;
        ASSERT_TRUE(peer.net.Connect(settings));
        EXPECT_EQ(peer.net.state(), ClientState::Connecting);
        EXPECT_FALSE(peer.net.offlineMode());
        // Cancels before the first frame is pumped, while the state is still Connecting.
        if (c.cancel) peer.net.Disconnect();
        ASSERT_TRUE(PumpUntil({&peer}, [&] { return peer.record.disconnected.has_value(); }, 10));
        EXPECT_EQ(*peer.record.disconnected, c.expected);
        EXPECT_EQ(peer.net.state(), ClientState::Disconnected);
        EXPECT_FALSE(peer.net.isConnectedAndReady());
    }
}

}  // namespace
}  // namespace hd::net::testing
