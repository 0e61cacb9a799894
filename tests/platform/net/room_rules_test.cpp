// Room rules a hostile peer tries to get around: names, passwords, kicks, master-only calls,
// actor numbers, and the order a joiner sees. Real server on 127.0.0.1, bounded waits.
#include "raw_client.h"
#include "server_process.h"
#include "test_peer.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace hd::net::testing {
namespace {

using namespace proto;

// Lifts the message limits far above what the tests send, so that a burst is judged by the rule
// under test and not by the rate limit.
const std::vector<std::string> kNoRateLimit = {"--messages-per-second", "1000000", "--message-burst", "1000000"};

// Counts the alerts the master receives and keeps the seconds given by the latest one.
struct Guessing : NetworkListener {
    int alerts = 0, throttledSeconds = 0;
    void OnPasswordGuessing(int, int seconds) override { ++alerts, throttledSeconds = seconds; }
};

TEST(RoomRules, NamesFailClosedAndQuotesRoundTrip) {
    ServerProcess server;
    ASSERT_NE(server.port(), 0) << server.Log();
    RawClient raw;
    ASSERT_TRUE(raw.Connect(server.port()));
    // Three ways to be invalid: a lone 0xE9 byte is not UTF-8, the second text is not JSON, and
    // the third is valid JSON whose password is a number instead of a string.
    const std::string refused[] = {
        "{\"name\":\"Caf\xe9\",\"password\":\"latin1\"}",  // Latin-1
        "Cellar with password latin1",                     // not JSON
        R"({"name":"Cellar","password":7})",
    };
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        // WaitFor looks through everything received so far, so without this it would return the
        // refusal of the previous name.
        raw.received.clear();
        raw.Send(CreateRoom{name, 2, 3, {}, {}});
        const JoinFailed* failed = raw.WaitFor<JoinFailed>();
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->reason, RefuseReason::InvalidRoomName);
    }

    TestPeer host("Host"), guest("Guest");
    // Both strings hold a quote and a backslash, the characters that JSON has to escape.
    const std::string display = "Quote \" and \\ back", password = "p\"w\\d";
    ASSERT_TRUE(host.CreateRoom(server.port(), RoomNameJson(display, password)));
    ASSERT_TRUE(guest.Connect(server.port()));
    ASSERT_TRUE(guest.net.JoinLobby());
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return guest.record.rooms.size() == 1; }));
    // Parsed before comparing, so the check is on the unescaped value and not on how the server
    // writes its JSON.
    auto listed = nlohmann::json::parse(guest.record.rooms[0].name);
    EXPECT_EQ(listed["name"], display);
    EXPECT_EQ(listed["password"], "");
    // In JSON text the password's start p"w is written p\"w, so the search is for the escaped
    // form.
    EXPECT_EQ(guest.record.rooms[0].name.find("p\\\"w"), std::string::npos) << "no listing carries a password";
    // Joining with the plain password shows that its quote and backslash also survived the way to
    // the server.
    EXPECT_TRUE(guest.JoinRoom(server.port(), guest.record.rooms[0].id, password));
}

TEST(RoomRules, DistributedGuessingIsHeldToTheRoomLimitAndTheMasterIsTold) {
    ServerProcess server({"--room-guesses-per-minute", "10", "--room-guess-delay-seconds", "20", "--password-failures",
                          "3"});
    ASSERT_NE(server.port(), 0) << server.Log();
    TestPeer host("Host");
    Guessing guessing;
    host.net.AddListener(guessing);
    ASSERT_TRUE(host.CreateRoom(server.port(), RoomNameJson("Vault", "right")));
    const uint32_t room = host.net.room()->id;

    int checked = 0, throttled = 0;
    for (int address = 0; address < 20; ++address) {
        RawClient guesser(fmt::format("127.0.5.{}", address + 1).c_str());
        ASSERT_TRUE(guesser.Connect(server.port()));
        for (int guess = 0; guess < 3; ++guess) {
            // Drops the answer to the last guess; otherwise WaitFor would return it at once and it
            // would be counted twice.
            guesser.received.clear();
            guesser.Send(JoinRoom{room, fmt::format("wrong{}", guess)});
            const JoinFailed* failed = guesser.WaitFor<JoinFailed>();
            ASSERT_NE(failed, nullptr);
            checked += failed->reason == RefuseReason::WrongPassword ? 1 : 0;
            if (failed->reason == RefuseReason::RoomThrottled) {
                ++throttled;
                EXPECT_GT(failed->retryAfterSeconds, 0);
            }
        }
        // Gives the host a turn after each address, since the waits above serve only the guesser.
        host.Frame();
    }
    EXPECT_LE(checked, 10) << "60 guesses from 20 addresses, at most the room's 10 checked";
    // With 10 of the 60 checked, 50 are left to be throttled; the lower bound leaves room for a
    // few answers with another reason.
    EXPECT_GT(throttled, 40);
    ASSERT_TRUE(PumpUntil({&host}, [&] { return guessing.alerts > 0; }));
    EXPECT_GT(guessing.throttledSeconds, 0);

    // The trade-off: an honest player with the right password waits too, and is told how long.
    TestPeer honest("Honest");
    EXPECT_FALSE(honest.JoinRoom(server.port(), room, "right"));
    EXPECT_EQ(honest.record.joinError, JoinError::RoomThrottled);
    EXPECT_GT(honest.net.joinRetryAfterSeconds(), 0);
    EXPECT_NE(JoinRefusalText(honest.record.joinError, honest.net.joinRetryAfterSeconds()).find("try again in "),
              std::string::npos);
    // The listener was declared after host and is destroyed before it, so it is taken off first to
    // leave no dangling reference behind.
    host.net.RemoveListener(guessing);
}

TEST(RoomRules, KickHoldsUntilTheMasterLiftsIt) {
    ServerProcess server;
    ASSERT_NE(server.port(), 0) << server.Log();
    TestPeer master("Master");
    ASSERT_TRUE(master.CreateRoom(server.port(), RoomNameJson("Kick", "")));
    const uint32_t room = master.net.room()->id;
    {
        // Lives in its own block, so the kicked peer is gone before another one uses its nickname.
        TestPeer victim("Victim");
        ASSERT_TRUE(victim.JoinRoom(server.port(), room));
        // The master can only name a player it knows of, so the kick waits until both are in its
        // list.
        ASSERT_TRUE(PumpUntil({&master, &victim}, [&] { return master.net.players().size() == 2; }));
        ASSERT_TRUE(master.net.KickPlayer(victim.net.localPlayer().actorNumber));
        ASSERT_TRUE(PumpUntil({&master, &victim}, [&] { return victim.record.disconnected.has_value(); }));
    }
    struct Case {
        const char* nickname;
        bool retryAfter;  // the address ban lifts by itself; the nickname's lasts with the room
    };
    // Both attempts come from the kicked player's address. "Victim" is held by its nickname and
    // gets no waiting time, while "NewName" can only be held by the address and is told how long.
    for (Case c : {Case{"Victim", false}, Case{"NewName", true}}) {
        SCOPED_TRACE(c.nickname);
        TestPeer again(c.nickname);
        EXPECT_FALSE(again.JoinRoom(server.port(), room));
        EXPECT_EQ(again.record.joinError, JoinError::Kicked);
        EXPECT_EQ(again.net.joinRetryAfterSeconds() > 0, c.retryAfter);
    }
    ASSERT_TRUE(master.net.LiftKicks());
    // Gives the request time to reach the server; the next join uses another connection and could
    // otherwise overtake it.
    PumpFor({&master}, 0.1);
    TestPeer back("Victim");
    EXPECT_TRUE(back.JoinRoom(server.port(), room)) << JoinErrorText(back.record.joinError);
}

// The peer sends 8 master-only and 17 shared calls on one object. The 17 must arrive at the master
// and the 8 must come back as refusals; then the master sends the same 8 and they must reach the
// peer.
TEST(RoomRules, MasterOnlyCallsAreDroppedFromOthersAndSharedOnesPass) {
    ServerProcess server(kNoRateLimit);
    ASSERT_NE(server.port(), 0) << server.Log();
    TestPeer master("Master"), peer("Peer");
    ASSERT_TRUE(master.CreateRoom(server.port(), RoomNameJson("Calls", "")));
    ASSERT_TRUE(peer.JoinRoom(server.port(), master.net.room()->id));
    GameObject* object = master.net.Instantiate("OnlineGameController", Vec3(0), Quat(1, 0, 0, 0), ObjectScope::Room);
    ASSERT_NE(object, nullptr);
    NetworkView& view = *object->GetComponent<NetworkView>();
    // The peer needs its own copy of the view before it can call on it.
    ASSERT_TRUE(PumpUntil({&master, &peer}, [&] { return peer.net.FindView(view.viewId()) != nullptr; }));

    const std::vector<std::string> masterOnly = {"_DisconnectPlayer", "MoveToScene", "_Spawn", "_SetSpawnPoint",
                                                 "_dead", "_showDamage", "_switchOnLoot", "_SetActive"};
    const std::vector<std::string> shared = {
        "_DamageMessage", "_SetActiveMonument", "AddDictionaryWaitScene", "_RemoveWaitingPlayer", "_Explode",
        "_WakeUp", "_DropItem", "_DestroyMaster", "_ChangeWeapon", "_ChangeClothes", "_WaitPlayers",
        "_AnimSetFloat", "_AnimSetBool", "_AnimSetInt", "_AnimSetTrigget", "_AnimSetSpeed", "_SetLayersWeight"};
    // Receivers are registered for the master-only names too, so one that slipped through would be
    // recorded here and not go unnoticed.
    std::vector<std::string> got;
    for (const auto& names : {masterOnly, shared})
        for (const std::string& name : names)
            view.RegisterRpc(name, [&got, name](const NetArgs&, const MessageInfo&) { got.push_back(name); });
    std::vector<RequestRefusal> refusals;
    struct Refusals : NetworkListener {
        // A local struct cannot use the function's local variables, so it gets a pointer to the
        // list. The pointer must be set before AddListener, as a refusal writes through it.
        std::vector<RequestRefusal>* out;
        void OnRequestRefused(const RequestRefusal& r) override { out->push_back(r); }
    } listener;
    listener.out = &refusals;
    peer.net.AddListener(listener);

    NetworkView& copy = *peer.net.FindView(view.viewId());
    for (const auto& names : {masterOnly, shared})
        for (const std::string& name : names) peer.net.Rpc(copy, name, RpcTarget::Others);
    ASSERT_TRUE(PumpUntil({&master, &peer}, [&] { return got.size() == shared.size(); }));
    ASSERT_TRUE(PumpUntil({&master, &peer}, [&] { return refusals.size() == masterOnly.size(); }));
    // The waits above end as soon as the counts match; this extra time lets a surplus call arrive
    // and spoil the comparison below.
    PumpFor({&master, &peer}, 0.1);
    // Compares the order as well as the names, so the calls must arrive in the order they were
    // sent.
    EXPECT_EQ(got, shared) << "only the calls any peer may send arrived";
    for (const RequestRefusal& r : refusals) {
        EXPECT_EQ(r.request, "Call");
        EXPECT_EQ(r.cause, RefusalCause::MasterOnly);
    }
    EXPECT_TRUE(server.WaitForLog("is the master's call", 2));

    got.clear();
    // Sent before the peer has receivers for them. That works because the peer handles its traffic
    // only in the PumpUntil below, after the registrations.
    for (const std::string& name : masterOnly) master.net.Rpc(view, name, RpcTarget::Others);
    std::vector<std::string> atPeer;
    for (const std::string& name : masterOnly)
        copy.RegisterRpc(name, [&atPeer, name](const NetArgs&, const MessageInfo&) { atPeer.push_back(name); });
    ASSERT_TRUE(PumpUntil({&master, &peer}, [&] { return atPeer.size() == masterOnly.size(); })) << "the master may";
    peer.net.RemoveListener(listener);
}

// Rooms are out of the list outside the open world, so players meet by the room's name.
TEST(RoomRules, JoiningByNameTakesTheNewestOpenRoomOfThatNameEvenUnlisted) {
    ServerProcess server(kNoRateLimit);
    ASSERT_NE(server.port(), 0) << server.Log();
    RoomOptions hidden;
    hidden.isVisible = false;
    RoomOptions closed;
    closed.isOpen = false;
    // Creation order decides the result. Of the three rooms called Den the last one is closed, so
    // a join by that name must land in the middle one, newer.
    TestPeer older("Older"), newer("Newer"), newest("Newest"), attic("Attic");
    ASSERT_TRUE(older.CreateRoom(server.port(), RoomNameJson("Den", ""), hidden));
    ASSERT_TRUE(newer.CreateRoom(server.port(), RoomNameJson("Den", ""), hidden));
    ASSERT_TRUE(newest.CreateRoom(server.port(), RoomNameJson("Den", ""), closed));
    ASSERT_TRUE(attic.CreateRoom(server.port(), RoomNameJson("Attic", "key"), hidden));
    struct Case {
        const char* name;
        const char* password;
        uint32_t room;  // 0: refused
        JoinError error;
    };
    // The name has to match exactly: "den" finds nothing, and neither does the full JSON text,
    // because the match is on the display name inside it.
    const Case cases[] = {
        {"Den", "", newer.net.room()->id, JoinError::None},
        {"Attic", "key", attic.net.room()->id, JoinError::None},
        {"Attic", "nope", 0, JoinError::WrongPassword},
        {"den", "", 0, JoinError::RoomNotFound},
        {R"({"name":"Den","password":""})", "", 0, JoinError::RoomNotFound},
        {"Cellar", "", 0, JoinError::RoomNotFound},
    };
    TestPeer joiner("Joiner");
    ASSERT_TRUE(joiner.Connect(server.port()));
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} / {}", c.name, c.password));
        // Cleared so that the wait below does not end on the error of the previous case.
        joiner.record.joinError = JoinError::None;
        ASSERT_TRUE(joiner.net.JoinRoomByName(c.name, c.password));
        // Ends on either outcome, so a refused case does not have to run into a timeout.
        ASSERT_TRUE(PumpUntil({&joiner}, [&] { return joiner.net.inRoom() || joiner.record.joinError != JoinError::None; }));
        EXPECT_EQ(joiner.record.joinError, c.error);
        EXPECT_EQ(joiner.net.inRoom() ? joiner.net.room()->id : 0u, c.room);
        if (joiner.net.inRoom()) {
            ASSERT_TRUE(joiner.net.LeaveRoom());
            // The next case starts from a connected peer outside any room, so both conditions are
            // awaited.
            ASSERT_TRUE(PumpUntil({&joiner}, [&] { return !joiner.net.inRoom() && joiner.net.isConnectedAndReady(); }));
        }
    }
}

TEST(RoomRules, ThousandsOfJoinsAndLeavesLeaveTheRoomJoinable) {
    ServerProcess server(kNoRateLimit);
    ASSERT_NE(server.port(), 0) << server.Log();
    RawClient master;
    ASSERT_TRUE(master.Connect(server.port()));
    master.Send(CreateRoom{RoomNameJson("Revolving", ""), 4, 3, {}, {}});
    const JoinedRoom* created = master.WaitFor<JoinedRoom>();
    ASSERT_NE(created, nullptr);
    // Copied out because created points into master.received, whose elements may move when a later
    // Pump adds to it.
    const uint32_t room = created->room.id;
    RawClient visitor;
    ASSERT_TRUE(visitor.Connect(server.port()));
    const int cycles = 4200;
    for (int i = 0; i < cycles; ++i) {
        visitor.Send(JoinRoom{room, ""});
        // Sent without waiting for the join to be answered. Both messages use the same reliable
        // channel, so the server still handles the join first.
        visitor.Send(LeaveRoom{});
        // Every 200 cycles, first at i = 199, the visitor waits until all leaves so far are
        // answered. This keeps the unanswered messages bounded, and the master gets a moment to
        // take in its own traffic.
        if (i % 200 == 199) {
            ASSERT_TRUE(visitor.WaitForCount<LeftRoom>(size_t(i + 1), 10)) << i;
            master.Pump(0.001);
        }
    }
    ASSERT_TRUE(visitor.WaitForCount<LeftRoom>(cycles, 10));
    // One refused join among the thousands would show up here, even if later ones succeeded.
    EXPECT_EQ(visitor.Count<JoinFailed>(), 0u);
    TestPeer last("Last");
    ASSERT_TRUE(last.JoinRoom(server.port(), room)) << JoinErrorText(last.record.joinError);
    // The master holds 1 and the visitor has left, so the lowest free number is 2 again despite
    // 4200 joins.
    EXPECT_EQ(last.net.localPlayer().actorNumber, 2) << "freed numbers are reused";
}

TEST(RoomRules, JoinerSeesTheBacklogFirstAndLiveMessagesBehindItInOrder) {
    // The batch size is small on purpose: 300 calls with 200 bytes of padding each make over 60000
    // bytes of backlog, about thirty batches of 2048, so live calls arrive while it is still being
    // sent.
    ServerProcess server(
        {"--backlog-batch-bytes", "2048", "--messages-per-second", "1000000", "--message-burst", "1000000"});
    ASSERT_NE(server.port(), 0) << server.Log();
    RawClient master;
    ASSERT_TRUE(master.Connect(server.port()));
    master.Send(CreateRoom{RoomNameJson("Order", ""), 4, 3, {}, {}});
    const JoinedRoom* created = master.WaitFor<JoinedRoom>();
    ASSERT_NE(created, nullptr);
    // Both values are taken from created now, before further pumping can move the message it
    // points to. The view id lies in the range of the creating actor.
    const uint32_t room = created->room.id, view = created->localActor * kViewIdsPerActor + 1;
    master.Send(Instantiate{0, view, 0, true, "Enemy/Zombie", Vec3(0), Quat(1, 0, 0, 0)});
    const Bytes pad(200, 1);
    int n = 0;
    // Numbers the calls from 0 to 299 and marks them as buffered, so they form the backlog for the
    // later joiner.
    for (; n < 300; ++n) master.Send(Call{0, view, "_SetSpawnPoint", CallTarget::Others, 0, true, {int32_t(n), pad}});
    // Lets the server receive the backlog before the joiner, on a connection of its own, asks to
    // join.
    master.Pump(0.3);

    RawClient joiner;
    ASSERT_TRUE(joiner.Connect(server.port()));
    joiner.Send(JoinRoom{room, ""});
    // Live calls, buffered and not, while the joiner is still catching up.
    for (int live = 0; live < 100; ++live, ++n) {
        master.Send(Call{0, view, "_SetSpawnPoint", CallTarget::Others, 0, live % 2 == 0, {int32_t(n), pad}});
        // Short, rare pumps let the joiner take in part of the backlog between live calls, so the
        // two really overlap.
        if (live % 10 == 0) joiner.Pump(0.002);
    }
    // By now n is 400: 300 from the backlog and 100 live.
    ASSERT_TRUE(joiner.WaitForCount<Call>(size_t(n), 10)) << joiner.Count<Call>();
    std::vector<int> seen;
    for (const Message& m : joiner.received)
        if (auto* call = std::get_if<Call>(&m)) seen.push_back(std::get<int32_t>(call->args[0]));
    // The calls must read 0 to 399 without a gap, repeat or swap, whichever way each of them
    // reached the joiner.
    std::vector<int> expected(n);
    for (int i = 0; i < n; ++i) expected[i] = i;
    EXPECT_EQ(seen, expected);
    // Index 0 holds the Welcome from connecting, so the first message about the room is at index
    // 1.
    EXPECT_TRUE(std::holds_alternative<JoinedRoom>(joiner.received.at(1))) << "JoinedRoom comes first";
}

TEST(RoomRules, RefusedCreationIsUndoneOnTheSenderSoPeersAgree) {
    ServerProcess server({"--max-buffered-bytes-per-room", "2048"});
    ASSERT_NE(server.port(), 0) << server.Log();
    TestPeer master("Master");
    ASSERT_TRUE(master.CreateRoom(server.port(), RoomNameJson("Tight", "")));
    std::vector<uint32_t> ids;
    for (int i = 0; i < 40; ++i) {
        GameObject* object = master.net.Instantiate("Enemy/Zombie", Vec3(0), Quat(1, 0, 0, 0), ObjectScope::Room);
        // The object exists on the master at once, before the server has answered; a refusal can
        // only take it away later.
        ASSERT_NE(object, nullptr);
        ids.push_back(object->GetComponent<NetworkView>()->viewId());
    }
    // Time for the refusals to come back and remove the objects they concern.
    PumpFor({&master}, 0.5);
    size_t alive = 0;
    for (uint32_t id : ids) alive += master.net.FindView(id) ? 1 : 0;
    EXPECT_GT(alive, 0u);
    EXPECT_LT(alive, ids.size()) << "creations past the room's budget are undone here too";
    TestPeer late("Late");
    ASSERT_TRUE(late.JoinRoom(server.port(), master.net.room()->id));
    // The creations are alike in size, so the budget takes the first ones and refuses the rest.
    // With 12 alive, for example, ids[11] is the last one accepted, and once it has arrived the
    // joiner has caught up.
    ASSERT_TRUE(PumpUntil({&master, &late}, [&] { return late.net.FindView(ids[alive - 1]) != nullptr; }));
    PumpFor({&master, &late}, 0.2);
    // Compares both peers id by id, so an object that exists on only one side fails with its id
    // shown.
    for (uint32_t id : ids) EXPECT_EQ(late.net.FindView(id) != nullptr, master.net.FindView(id) != nullptr) << id;
}

TEST(RoomRules, OnlyTheMasterNamesLevelObjectsAndOnlyInTheLevelsRange) {
    ServerProcess server(kNoRateLimit);
    ASSERT_NE(server.port(), 0) << server.Log();
    RawClient master, guest;
    ASSERT_TRUE(master.Connect(server.port()));
    master.Send(CreateRoom{RoomNameJson("Level", ""), 4, 3, {}, {}});
    const JoinedRoom* created = master.WaitFor<JoinedRoom>();
    ASSERT_NE(created, nullptr);
    const uint32_t room = created->room.id;
    master.Send(LoadLevel{"Shelter1"});
    ASSERT_TRUE(guest.Connect(server.port()));
    guest.Send(JoinRoom{room, ""});
    ASSERT_NE(guest.WaitFor<JoinedRoom>(), nullptr);
    master.Pump(0.2);

    // The guest's call on a level object reaches the master only once the master named it.
    const auto reaches = [&](uint32_t id) {
        // Sends a call on the id in question and one on id + 1, which must already be named. If no
        // call arrives the probe has failed; one means that only the marker passed, two that the
        // id passed as well. The marker tells a refused call from a broken connection.
        master.received.clear();
        guest.Send(Call{0, id, "_Explode", CallTarget::All, 0, false, {}});
        guest.Send(Call{0, id + 1, "_Explode", CallTarget::All, 0, false, {}});  // named: the marker
        if (!master.WaitFor<Call>()) return false;
        master.Pump(0.1);
        return master.Count<Call>() == 2;
    };
    // The marker is barrel + 1 because the probe above calls on id + 1; it is named first, and
    // barrel stays unnamed until the refused cases are done.
    const uint32_t barrel = SceneViewKey(2, 7), marker = barrel + 1;
    master.Send(SceneObjects{"Shelter1", {marker}});
    master.Pump(0.1);
    struct Case {
        const char* what;
        bool fromMaster;
        SceneObjects naming;
    };
    // The last two cases put a bad id next to barrel. Since barrel must stay unnamed, one bad id
    // has to refuse the whole message, wherever it stands in the list.
    const Case refused[] = {
        {"from a player who is not the master", false, {"Shelter1", {barrel}}},
        {"for a level the room is not on", true, {"Shelter2", {barrel}}},
        {"with an id of actor 1's range", true, {"Shelter1", {barrel, kViewIdsPerActor + 5}}},
        {"with id 0", true, {"Shelter1", {0, barrel}}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        (c.fromMaster ? master : guest).Send(c.naming);
        (c.fromMaster ? master : guest).Pump(0.1);
        EXPECT_FALSE(reaches(barrel));
    }
    // The same ids from the master, for the current level and without a bad one, are accepted, so
    // the refusals above were due to the differences alone.
    master.Send(SceneObjects{"Shelter1", {barrel}});
    master.Pump(0.1);
    EXPECT_TRUE(reaches(barrel));

    // The master removes it: a joiner, who builds the level with it, is told; named again it
    // stays gone.
    guest.received.clear();
    master.Send(Destroy{0, barrel});
    const Destroy* removed = guest.WaitFor<Destroy>();
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->viewId, barrel);
    // Naming a removed object again must not bring it back, or the peers that destroyed it would
    // disagree with the master.
    master.Send(SceneObjects{"Shelter1", {barrel}});
    master.Pump(0.1);
    EXPECT_FALSE(reaches(barrel));
    RawClient late;
    ASSERT_TRUE(late.Connect(server.port()));
    late.Send(JoinRoom{room, ""});
    // The joiner was not there for the removal, so the server has to tell it afterwards.
    removed = late.WaitFor<Destroy>();
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->viewId, barrel);

    // The next level has objects of its own: the old one's are forgotten, removals too.
    master.Send(LoadLevel{"Shelter2"});
    master.Pump(0.1);
    master.received.clear();
    // The marker was named and never removed, so if its call no longer arrives, the level change
    // is the cause.
    guest.Send(Call{0, marker, "_Explode", CallTarget::All, 0, false, {}});
    guest.Pump(0.2);
    master.Pump(0.2);
    EXPECT_EQ(master.Count<Call>(), 0u) << "a level object does not outlive its level";
    late.Disconnect();
    RawClient later;
    ASSERT_TRUE(later.Connect(server.port()));
    later.Send(JoinRoom{room, ""});
    ASSERT_NE(later.WaitFor<JoinedRoom>(), nullptr);
    // Nothing is expected, so this can only wait a fixed time for a removal left over from the old
    // level to show up.
    later.Pump(0.3);
    EXPECT_EQ(later.Count<Destroy>(), 0u);
}

}  // namespace
}  // namespace hd::net::testing
