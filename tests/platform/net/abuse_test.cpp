// A hostile client on 127.0.0.1 against the real server: floods, slow readers, budgets.
// Sources other than 127.0.0.1 are other loopback addresses; every wait is bounded.
#include "flooder.h"
#include "raw_client.h"
#include "server_process.h"
#include "test_peer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <fmt/format.h>
#include <memory>

namespace hd::net::testing {
namespace {

using namespace proto;

// Lifts the message rate so high that the limit under test, and not the rate limiter, decides what
// happens.
const std::vector<std::string> kNoRateLimit = {"--messages-per-second", "1000000", "--message-burst", "1000000"};

// Takes the arguments by value and appends to that copy, so the shared constant stays unchanged
// for the next server.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more = kNoRateLimit) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// A raw client that created a room and one room object in it.
struct RawRoom {
    // The room belongs to this connection, so tests keep the whole struct alive while they use the
    // ids below.
    RawClient master{nullptr, "Master"};
    uint32_t room = 0;
    uint16_t actor = 0;
    uint32_t view = 0;

    // Returns false when connecting or creating fails, and the ids then stay 0. On success the
    // object has been sent but not confirmed; a test that depends on it waits for Instantiate on
    // another client.
    bool Open(uint16_t port, const std::string& name = "Raw") {
        if (!master.Connect(port)) return false;
        master.Send(CreateRoom{RoomNameJson(name, ""), 16, kRoomOpen | kRoomVisible, {}, {}});
        const JoinedRoom* joined = master.WaitFor<JoinedRoom>();
        if (!joined) return false;
        room = joined->room.id;
        actor = joined->localActor;
        // View ids come in blocks of kViewIdsPerActor, one block per actor, and this picks the
        // second id of the block: actor 1 gets kViewIdsPerActor + 1.
        view = actor * kViewIdsPerActor + 1;
        master.Send(Instantiate{0, view, 0, true, "Enemy/Zombie", Vec3(0), Quat(1, 0, 0, 0)});
        return true;
    }
};

// Returns a client that is already in the room, or null if either step fails. The source address
// is a parameter because the server keeps limits per address.
std::unique_ptr<RawClient> Joiner(uint16_t port, uint32_t room, const std::string& ip, const std::string& nick = "raw") {
    auto client = std::make_unique<RawClient>(ip.c_str(), nick);
    if (!client->Connect(port)) return nullptr;
    client->Send(JoinRoom{room, ""});
    if (!client->WaitFor<JoinedRoom>()) return nullptr;
    return client;
}

// Keeps the order of arrival and takes the first argument where it is an integer; calls with no
// arguments or with a blob in front are passed over.
std::vector<int> CallArgs(const RawClient& client) {
    std::vector<int> out;
    for (const Message& m : client.received)
        if (auto* call = std::get_if<Call>(&m); call && !call->args.empty())
            if (auto* i = std::get_if<int32_t>(&call->args[0])) out.push_back(*i);
    return out;
}

TEST(Abuse, NoEventIsLostWhenOneServiceRoundRunsOutOfBudget) {
    ServerProcess server(With({"--events-per-service", "2"}));
    ASSERT_NE(server.port(), 0) << server.Log();
    RawRoom room;
    ASSERT_TRUE(room.Open(server.port()));
    auto watcher = Joiner(server.port(), room.room, "127.0.0.1");
    ASSERT_TRUE(watcher);
    ASSERT_TRUE(watcher->WaitForCount<Instantiate>(1));

    // Calls, connects and disconnects all at once, far past two events a round.
    const int calls = 3000, comers = 12;
    std::vector<std::unique_ptr<RawClient>> joined;
    for (int i = 0; i < calls; ++i) {
        room.master.Send(Call{0, room.view, "_AnimSetFloat", CallTarget::Others, 0, false, {int32_t(i)}});
        // 3000 / 12 is 250, so a client joins at calls 0, 250 and so on up to 2750, which makes
        // 12. Each join waits for its answer, so connects fall in the middle of the stream of
        // calls.
        if (i % (calls / comers) == 0) {
            joined.push_back(Joiner(server.port(), room.room, fmt::format("127.0.1.{}", 1 + joined.size())));
            ASSERT_TRUE(joined.back()) << server.Log();
        }
        // Pumping both ends now and then keeps traffic moving, so that the watcher does not look
        // like a reader that has stalled.
        if (i % 100 == 0) watcher->Pump(0.001), room.master.Pump(0.001);
    }
    for (auto& comer : joined) comer->Disconnect();
    ASSERT_TRUE(watcher->WaitForCount<PlayerLeft>(comers, 10));
    ASSERT_TRUE(watcher->WaitForCount<Call>(calls, 10)) << watcher->Count<Call>() << " of " << calls;
    std::vector<int> expected(calls);
    for (int i = 0; i < calls; ++i) expected[i] = i;
    // Comparing the whole sequence catches a lost, repeated or swapped call, which the count above
    // would partly miss.
    EXPECT_EQ(CallArgs(*watcher), expected) << "every call once, in order";
    EXPECT_EQ(watcher->Count<PlayerEntered>(), size_t(comers));
    // The master has not been pumped since the sending loop, so it needs a moment to take in the
    // departures before they are counted.
    room.master.Pump(0.2);
    EXPECT_EQ(room.master.Count<PlayerLeft>(), size_t(comers)) << "no ghost members";
}

// Sanitizer builds keep freed memory in a quarantine; it is no part of what the server holds.
struct SmallQuarantine {
    // Holds the old value for the destructor, with a flag beside it because a variable that was
    // unset must be removed again, not set to an empty string.
    std::string saved;
    bool had;
    SmallQuarantine() : had(std::getenv("ASAN_OPTIONS") != nullptr) {
        if (had) saved = std::getenv("ASAN_OPTIONS");
        // Adds to options already there instead of replacing them: "a=1" becomes
        // "a=1:quarantine_size_mb=1".
        setenv("ASAN_OPTIONS", (saved + (saved.empty() ? "" : ":") + "quarantine_size_mb=1").c_str(), 1);
    }
    ~SmallQuarantine() { had ? setenv("ASAN_OPTIONS", saved.c_str(), 1) : unsetenv("ASAN_OPTIONS"); }
};

TEST(Abuse, BufferedBytesAndReadersThatNeverReadStayWithinTheBudgets) {
    // Has to come before the server, whose process takes its environment at start; declared first,
    // it is also restored last.
    SmallQuarantine quarantine;
    // 8 << 10 is 8192 KiB, or 8 MiB; the shift by 10 below turns it into the bytes that the option
    // expects.
    const long totalBudgetKiB = 8 << 10;
    ServerProcess server(With({"--max-buffered-bytes-per-room", "1048576", "--max-queued-bytes-per-connection",
                               "524288", "--max-total-bytes", std::to_string(totalBudgetKiB << 10),
                               "--max-peers-per-address", "16"}));
    ASSERT_NE(server.port(), 0) << server.Log();
    RawRoom room;
    ASSERT_TRUE(room.Open(server.port()));
    // Lets the room and its object settle, so the memory they take is part of the baseline.
    room.master.Pump(0.3);
    const long before = server.ResidentKiB();

    const Bytes blob(60000, 7);
    const int buffered = 120;
    for (int i = 0; i < buffered; ++i) {
        room.master.Send(Call{0, room.view, "_ChangeWeapon", CallTarget::Others, 0, true, {blob}});
        room.master.Pump(0.005);
    }
    // 1,048,576 / 60,000 is 17 in whole blobs, so at least 103 of the 120 calls must be refused;
    // any overhead per call can only raise that.
    ASSERT_TRUE(room.master.WaitForCount<Refused>(buffered - 1048576 / 60000, 20)) << room.master.Count<Refused>();
    for (const Message& m : room.master.received)
        if (auto* refused = std::get_if<Refused>(&m)) {
            EXPECT_EQ(refused->request, Call::kType);
            EXPECT_EQ(refused->viewId, room.view);
            EXPECT_EQ(refused->why, RefusedWhy::RoomBufferFull);
        }

    // Joiners that read their JoinedRoom and then nothing more.
    std::vector<std::unique_ptr<RawClient>> sleepers;
    // Eight more connections fit under the 16 allowed per address. They are never pumped after
    // joining, so what the room sends them piles up.
    for (int i = 0; i < 8; ++i) {
        sleepers.push_back(Joiner(server.port(), room.room, "127.0.2.1"));
        ASSERT_TRUE(sleepers.back()) << server.Log();
    }
    for (int i = 0; i < 100; ++i) {
        // Not buffered this time, so the full room buffer does not refuse it. Nine blobs come to
        // 540,000 bytes, already past the 524,288 allowed for one connection.
        room.master.Send(Call{0, room.view, "_AnimSetTrigget", CallTarget::Others, 0, false, {blob}});
        room.master.Pump(0.005);
    }
    room.master.Pump(1.0);
    const long after = server.ResidentKiB();
    // Queued without limits, 100 blobs for 8 readers would be 48 MB, about twice the 24 MiB
    // accepted here. The 16 MiB on top leaves space for memory outside the budget.
    EXPECT_LT(after - before, totalBudgetKiB + (16 << 10)) << "before " << before << " KiB, after " << after;
    EXPECT_TRUE(server.WaitForLog("does not read fast enough", 5)) << server.Log();
    EXPECT_TRUE(room.master.connected()) << "the sender keeps its connection";
}

TEST(Abuse, ListingsAndJoinsLargerThanAMessageStillArrive) {
    ServerProcess server(With({"--max-peers-per-address", "100", "--max-rooms-per-address", "100",
                               "--room-creations-per-minute", "1000"}));
    ASSERT_NE(server.port(), 0) << server.Log();
    // 70 rooms whose names are near the longest allowed: over 64 KiB of listing together.
    std::vector<std::unique_ptr<RawClient>> creators;
    const std::string longName(900, 'n');
    for (int i = 0; i < 70; ++i) {
        // The vector keeps each creator connected to the end of the test, so the rooms still exist
        // when the browser asks for the list.
        creators.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(creators.back()->Connect(server.port()));
        creators.back()->Send(CreateRoom{RoomNameJson(fmt::format("{:02}{}", i, longName), "pw"), 4, 3, {}, {}});
        ASSERT_NE(creators.back()->WaitFor<JoinedRoom>(), nullptr) << i;
    }
    TestPeer browser("Browser");
    ASSERT_TRUE(browser.Connect(server.port()));
    ASSERT_TRUE(browser.net.JoinLobby());
    ASSERT_TRUE(PumpUntil({&browser}, [&] { return browser.record.rooms.size() == 70; }, 10))
        << browser.record.rooms.size();

    // A room's properties stay within what one JoinedRoom can carry.
    RawClient& master = *creators[0];
    // Each value of 20,000 bytes is acceptable alone; it is the second, bringing the total to
    // 40,000, that has to be refused.
    master.Send(SetRoomProperties{{{"Rooms", Bytes(20000, 1)}}});
    master.Send(SetRoomProperties{{{"Rooms2", Bytes(20000, 2)}}});
    ASSERT_NE(master.WaitFor<Refused>(), nullptr);
    EXPECT_EQ(master.WaitFor<Refused>()->why, RefusedWhy::PropertiesFull);
    TestPeer joiner("Joiner");
    // Relies on JoinedRoom being the second message the creator received; std::get throws if
    // another type stands there.
    uint32_t roomId = std::get<JoinedRoom>(master.received[1]).room.id;
    ASSERT_TRUE(joiner.JoinRoom(server.port(), roomId, "pw")) << JoinErrorText(joiner.record.joinError);
    ASSERT_NE(joiner.net.FindRoomProperty("Rooms"), nullptr);
    EXPECT_EQ(joiner.net.FindRoomProperty("Rooms2"), nullptr) << "the refused change was not half-applied";
}

TEST(Abuse, RoomCreationFloodFromManyAddressesLeavesRoomForOthers) {
    ServerProcess server(kNoRateLimit);
    ASSERT_NE(server.port(), 0) << server.Log();
    std::vector<std::unique_ptr<RawClient>> flood;
    int created = 0;
    for (int address = 0; address < 13; ++address)
        for (int connection = 0; connection < 8; ++connection) {
            flood.push_back(std::make_unique<RawClient>(fmt::format("127.0.3.{}", address + 1).c_str()));
            // A refused connect is expected here and is skipped, but the client stays in the list
            // and later counts as no room.
            if (!flood.back()->Connect(server.port())) continue;
            flood.back()->Send(CreateRoom{RoomNameJson("Squat", ""), 2, 3, {}, {}});
            flood.back()->Pump(0.02);
        }
    for (auto& client : flood) {
        client->Pump(0.01);
        created += client->Count<JoinedRoom>() ? 1 : 0;
    }
    // 104 connections try, but four rooms for each of 13 addresses allow 52 at most.
    EXPECT_LE(created, 13 * 4) << "rooms per address are limited";
    TestPeer honest("Honest");
    EXPECT_TRUE(honest.CreateRoom(server.port(), RoomNameJson("Mine", ""))) << JoinErrorText(honest.record.createError);
}

TEST(Abuse, HalfOpenStormLetsLegitimateConnectsThrough) {
    ServerProcess server;
    ASSERT_NE(server.port(), 0) << server.Log();
    // About 3,000 forged connects a second from 1,500 addresses, the whole time honest
    // clients connect.
    std::atomic<bool> storming{true};
    std::thread storm([&] {
        Flooder flooder(server.port());
        FloodTotals totals;
        auto start = std::chrono::steady_clock::now();
        for (uint32_t next = 0; storming; ++next) {
            flooder.SendConnectFrom((127u << 24) | (4u << 16) | (next % 1500 + 1), totals, next);
            if (next % 30 == 0) {
                flooder.Drain(totals);
                // Every 30 sends it waits for a time counted from the start, 10 ms further each
                // round, which gives 3,000 a second. A late round is caught up instead of slowing
                // the whole storm.
                std::this_thread::sleep_until(start + std::chrono::milliseconds(next / 3));
            }
        }

    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the table fills first
    int succeeded = 0;
    for (int honest = 0; honest < 20; ++honest) {
        RawClient client(fmt::format("127.0.6.{}", honest + 1).c_str());
        succeeded += client.Connect(server.port()) ? 1 : 0;
        client.Disconnect();
    }
    // The thread must be stopped and joined before this scope ends, since destroying a running
    // std::thread terminates the program. That is why the honest clients are counted and checked
    // afterwards, with no ASSERT in between.
    storming = false;
    storm.join();
    EXPECT_GE(succeeded, 19);

}

TEST(Abuse, LogFloodStaysSmall) {
    // Creations per minute are raised as well, so rooms really are created and the log limit alone
    // has to keep the output small.
    ServerProcess server(With({"--room-creations-per-minute", "100000", "--log-lines-per-kind", "5"}));
    ASSERT_NE(server.port(), 0) << server.Log();
    RawClient noisy;
    ASSERT_TRUE(noisy.Connect(server.port()));
    for (int i = 0; i < 300; ++i) {
        noisy.Send(CreateRoom{RoomNameJson("Churn", ""), 2, 3, {}, {}});
        noisy.Send(LeaveRoom{});
        noisy.Send(JoinRoom{999999, ""});
    }
    // Waiting for 300 departures shows the server has worked through the creates and leaves before
    // its log is measured.
    ASSERT_TRUE(noisy.WaitForCount<LeftRoom>(300, 10));
    EXPECT_LT(server.Log().size(), 8000u) << "1,800 events would write over 100 KB";
    EXPECT_TRUE(server.WaitForLog("more 'create' lines like these", 12)) << server.Log();
}

TEST(Abuse, UndecodableMessagesCloseTheConnectionAfterAFew) {
    ServerProcess server({"--bad-messages-before-close", "4"});
    ASSERT_NE(server.port(), 0) << server.Log();
    RawClient garbler;
    ASSERT_TRUE(garbler.Connect(server.port()));
    // If this counted as a bad message, the three below would make four and the connection would
    // already be closed at the first check.
    garbler.Send(JoinRoom{12345, ""});  // refused by policy: no room, but not a bad message
    for (int i = 0; i < 3; ++i) garbler.SendBytes({kProtocolVersion, 200});
    garbler.Pump(0.3);
    EXPECT_TRUE(garbler.connected()) << "a few are forgiven";
    // The fourth bad message reaches the limit. Its type is known but its body is missing, so a
    // short message must count like an unknown type.
    garbler.SendBytes({kProtocolVersion, Kick::kType});  // ends early
    // Gives the server up to two seconds to close and leaves the loop as soon as it does.
    for (int i = 0; i < 200 && garbler.connected(); ++i) garbler.Pump(0.01);
    EXPECT_FALSE(garbler.connected());
    EXPECT_EQ(CloseReason(garbler.closeData()), CloseReason::BadMessage);
}

}  // namespace
}  // namespace hd::net::testing
