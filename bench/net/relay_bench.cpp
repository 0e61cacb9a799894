// Round trip of a remote call A -> server -> B -> server -> A, against the same two hops
// through a bare ENet relay; the same under a flood; and stream relay throughput with the
// server's processor share, from which the rooms one core holds follow.
#include "bare_relay.h"
#include "ping_pong.h"
#include "flooder.h"
#include "raw_client.h"
#include "server_process.h"
#include "test_peer.h"

#include "platform/net/detail/enet_library.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <atomic>
#include <string>
#include <chrono>
#include <thread>

namespace hd::net::bench {
namespace {

using testing::PumpUntil;
using testing::RoomNameJson;
using testing::ServerProcess;
using testing::TestPeer;
using SteadyClock = std::chrono::steady_clock;

// Round trips back to back exceed the per-connection message limit a game client lives
// under; the benchmark measures latency, so it lifts the limit.
const std::vector<std::string> kUnlimited = {"--messages-per-second", "1000000", "--message-burst", "1000000"};

// Times one PingPong::RoundTrip per iteration, with server start and room set-up outside the
// clock. Wall time is reported because part of each trip is spent in the server process, which
// this thread's CPU time does not count.
void BM_CallRoundTrip_RoomServer(benchmark::State& state) {
    ServerProcess server(kUnlimited);
    PingPong game;
    if (!game.Setup(server.port())) return state.SkipWithError("room set-up failed");
    for (auto _ : state)
        if (!game.RoundTrip()) return state.SkipWithError("no answer in 2 s");
}
BENCHMARK(BM_CallRoundTrip_RoomServer)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);

void BM_CallRoundTrip_RoomServerUnderFlood(benchmark::State& state) {
    ServerProcess server(kUnlimited);
    PingPong game;
    if (!game.Setup(server.port())) return state.SkipWithError("room set-up failed");
    testing::Flooder flooder(server.port());
    if (!flooder.ready()) return state.SkipWithError("cannot bind the other loopback addresses");
    // Both are shared with the flood thread. The flag is atomic because the two threads use it at
    // once; totals is a plain object, so it is read here only after the join.
    std::atomic<bool> stop{false};
    testing::FloodTotals totals;
    std::thread flood([&] {
        // A new seed goes to each run. The flag is tested between runs, so after stop is set the
        // join still waits for the run in progress to end.
        for (uint32_t seed = 1; !stop; ++seed) flooder.Run(2000, 20, totals, seed);
    });
    for (auto _ : state)
        if (!game.RoundTrip()) {
            // Leaves the loop instead of returning: the thread must be joined first, since
            // destroying a joinable std::thread terminates the program.
            state.SkipWithError("no answer in 2 s");
            break;
        }
    stop = true;
    flood.join();
    state.counters["flood_datagrams"] = double(totals.datagrams);
}
BENCHMARK(BM_CallRoundTrip_RoomServerUnderFlood)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);

// One frame of a client engine in a room with nothing arriving: the polling cost the
// round trips above pay on every turn of their loop.
void BM_ClientFrameInRoom(benchmark::State& state) {
    // Default limits are enough here, as the timed loop calls nothing but Frame on one client.
    ServerProcess server;
    PingPong game;
    if (!game.Setup(server.port())) return state.SkipWithError("room set-up failed");
    for (auto _ : state) game.a.Frame();
}
BENCHMARK(BM_ClientFrameInRoom)->Unit(benchmark::kMicrosecond);

// A bare ENet client for the relay: sends a packet, waits for one.
struct BareClient {
    // A null address makes a host that only connects out: one peer, two channels, and zeros for no
    // bandwidth limit either way. The ENet library has to be initialised before this initialiser
    // runs.
    ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetPeer* peer = nullptr;
    ~BareClient() { enet_host_destroy(host); }
    // Waits up to 2 s for the first event, and succeeds only if that event is the connection. A
    // timeout or a different event gives false. The same two-second bound serves as the limit for
    // an answer in the round trips.
    bool Connect(uint16_t port) {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        peer = enet_host_connect(host, &address, 2, 0);
        ENetEvent event;
        bool connected = enet_host_service(host, &event, 2000) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
        enet_host_flush(host);  // the handshake's last acknowledgement
        return connected;
    }
    void Send(const Bytes& bytes) {
        // ENet copies the bytes into the packet, so the caller can send the same buffer again on
        // the next trip. Without the flush the packet would stay queued until the host is next
        // serviced, and that wait would be counted as latency.
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host);
    }
    // Never blocks: the zero timeout takes what has already arrived. It stops at the first packet,
    // frees it and returns true, leaving later packets for the next call; events of other kinds
    // are dropped on the way.
    bool Poll() {
        ENetEvent event;
        while (enet_host_service(host, &event, 0) > 0)
            if (event.type == ENET_EVENT_TYPE_RECEIVE) return enet_packet_destroy(event.packet), true;
        return false;
    }
};

void BM_CallRoundTrip_BareRelay(benchmark::State& state) {
    // Comes before the relay and the clients, because their ENet hosts are made as they are
    // constructed.
    EnetLibrary::Acquire();
    BareRelay relay;
    BareClient a, b;
    if (!a.Connect(relay.port()) || !b.Connect(relay.port())) return state.SkipWithError("relay connect failed");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // both known to the relay
    // The call is encoded once before the loop, so encoding is not part of the trip. The answer
    // reuses it with a method name of the same length, which keeps the two packets alike in size.
    proto::Call ping{1, 1 << 20, "_Ping", proto::CallTarget::Player, 2, false, {Vec3(1, 2, 3), 0.5f}};
    const Bytes pingBytes = proto::Encode(ping);
    ping.method = "_Pong";
    const Bytes pongBytes = proto::Encode(ping);
    for (auto _ : state) {
        a.Send(pingBytes);
        auto deadline = SteadyClock::now() + std::chrono::seconds(2);
        bool answered = false;
        // One thread plays both clients. Each turn lets B answer if the ping has come, then looks
        // for that answer at A, so a trip usually takes several turns. The deadline keeps a lost
        // connection from hanging the run.
        while (!answered && SteadyClock::now() < deadline) {
            if (b.Poll()) b.Send(pongBytes);
            answered = a.Poll();
        }
        if (!answered) return state.SkipWithError("no answer in 2 s");
    }
}
BENCHMARK(BM_CallRoundTrip_BareRelay)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);

/// "met" or "NOT met", for a goal printed beside its figure.
std::string Goal(const char* goal, bool met) { return std::string(goal) + (met ? ": met" : ": NOT met"); }

// The same call there and back between two raw clients, through the room server and through
// the bare relay, in alternating blocks of one run: the relay's own cost as a ratio. The
// argument is the server's connection slots (0: its default): ENet walks every slot on each
// send pass, so the slots, not the game's checks, set most of the difference.
void BM_CallRoundTripRatio(benchmark::State& state) {
    EnetLibrary::Acquire();
    // Copied so that --max-peers can be added for this run without changing the shared list.
    // Argument 0 adds nothing and leaves the server at its own default.
    std::vector<std::string> limits = kUnlimited;
    if (state.range(0) > 0) limits.insert(limits.end(), {"--max-peers", std::to_string(state.range(0))});
    ServerProcess server(limits);
    testing::RawClient roomA, roomB;
    if (!roomA.Connect(server.port()) || !roomB.Connect(server.port())) return state.SkipWithError("connect failed");
    roomA.Send(proto::CreateRoom{RoomNameJson("Ratio", ""), 2, 3, {}, {}});
    const proto::JoinedRoom* created = roomA.WaitFor<proto::JoinedRoom>();
    if (!created) return state.SkipWithError("create failed");
    const int actorA = created->localActor;
    roomB.Send(proto::JoinRoom{created->room.id, ""});
    const proto::JoinedRoom* joined = roomB.WaitFor<proto::JoinedRoom>();
    if (!joined) return state.SkipWithError("join failed");
    const int actorB = joined->localActor;
    // View ids are laid out in blocks of kViewIdsPerActor, one block per actor, and this is the
    // block's start plus one. With a block of 1000, actor 2 would get 2001. Both calls below name
    // this view.
    const uint32_t viewId = uint32_t(actorA) * proto::kViewIdsPerActor + 1;
    roomA.Send(proto::Instantiate{0, viewId, uint16_t(actorA), false, "Ball", Vec3(0), Quat(1, 0, 0, 0)});
    // Lets B take in the new object before calls on it begin. Both inboxes are then emptied, so
    // the timed part starts with nothing left over from set-up.
    roomB.Pump(0.2);
    roomA.received.clear();
    roomB.received.clear();
    const NetArgs args = {Vec3(1, 2, 3), 0.5f};
    // Ping and pong differ in method name and target actor alone. The same two calls are encoded
    // further down for the bare relay, so both paths carry the same content.
    const proto::Call ping{0, viewId, "_Ping", proto::CallTarget::Player, uint16_t(actorB), false, args};
    const proto::Call pong{0, viewId, "_Pong", proto::CallTarget::Player, uint16_t(actorA), false, args};
    // Spins on `arrived` for at most 2 s.
    const auto await = [](auto&& arrived) {
        const auto deadline = SteadyClock::now() + std::chrono::seconds(2);
        // The condition is tested before the clock, so something that has already arrived counts
        // even if the deadline has just passed.
        while (!arrived())
            if (SteadyClock::now() > deadline) return false;
        return true;
    };
    // Builds a condition for await. Each test pumps the client without waiting; once a call is
    // there it empties the whole inbox, so the next trip cannot be satisfied by an old message and
    // the inbox does not grow over a long run.
    const auto callArrived = [](testing::RawClient& c) {
        return [&c] {
            c.Pump(0);
            if (c.Count<proto::Call>() == 0) return false;
            c.received.clear();
            return true;
        };
    };
    // B answers only after the ping has reached it, so the two hops run one after the other and a
    // trip is their sum.
    const auto roomTrip = [&] {
        roomA.Send(ping);
        if (!await(callArrived(roomB))) return false;
        roomB.Send(pong);
        return await(callArrived(roomA));
    };

    // The relay and its clients stay up together with the room server for the whole run, so the
    // timed blocks contain no connection set-up.
    BareRelay relay;
    BareClient bareA, bareB;
    if (!bareA.Connect(relay.port()) || !bareB.Connect(relay.port())) return state.SkipWithError("relay connect failed");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const Bytes pingBytes = proto::Encode(ping), pongBytes = proto::Encode(pong);
    // Mirrors roomTrip step for step, with the same await, so the waiting loop costs about the
    // same on both sides. The bytes were encoded beforehand, whereas the room clients are handed
    // the call itself on each send.
    const auto bareTrip = [&] {
        bareA.Send(pingBytes);
        if (!await([&] { return bareB.Poll(); })) return false;
        bareB.Send(pongBytes);
        return await([&] { return bareA.Poll(); });
    };

    constexpr int kBlock = 200;
    double roomSeconds = 0, bareSeconds = 0;
    int64_t trips = 0;
    // Runs one block of trips under a single pair of clock readings, which spreads the cost of
    // reading the clock over 200 trips. The sum grows only when the whole block succeeds.
    const auto timed = [](auto& trip, double& seconds) {
        const auto start = SteadyClock::now();
        for (int i = 0; i < kBlock; ++i)
            if (!trip()) return false;
        seconds += std::chrono::duration<double>(SteadyClock::now() - start).count();
        return true;
    };
    // One iteration is 200 trips through the room server and then 200 through the relay, so a
    // change in machine load during the run falls on both sums.
    for (auto _ : state) {
        if (!timed(roomTrip, roomSeconds) || !timed(bareTrip, bareSeconds))
            return state.SkipWithError("no answer in 2 s");
        // Added once though 400 trips were made, because each sum of seconds covers 200 of them.
        // After two iterations trips is 400, and 0.05 s of room time gives 125 us per trip.
        trips += kBlock;
    }
    const double ratio = roomSeconds / bareSeconds;
    state.counters["room_us"] = roomSeconds / double(trips) * 1e6;
    state.counters["bare_us"] = bareSeconds / double(trips) * 1e6;
    state.counters["ratio"] = ratio;
    // Both sums cover the same number of trips, so their quotient needs no scaling. With 125 us
    // against 100 us the ratio is 1.25 and the label reads NOT met.
    state.SetLabel(Goal("goal ratio <= 1.2", ratio <= 1.2));
}
BENCHMARK(BM_CallRoundTripRatio)->Arg(0)->Arg(1024)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

/// Server limits opened wide: every client of a benchmark comes from 127.0.0.1.
std::vector<std::string> OpenLimits() {
    // The benchmarks below make up to 200 rooms and 200 connections from one address in quick
    // succession, so the limits per address and per minute are raised as well as the totals.
    return {"--max-peers", "4095", "--max-peers-per-address", "4095", "--max-rooms", "10000",
            "--max-rooms-per-address", "10000", "--room-creations-per-minute", "100000",
            "--messages-per-second", "1000000", "--message-burst", "1000000"};
}

// Rooms of four raw clients, each writing one object's stream at 20 per second, or (rate 0)
// as fast as the clients can send: the relay's maximum throughput.
void BM_StreamRelay(benchmark::State& state) {
    const int rooms = int(state.range(0));
    constexpr int kPerRoom = 4;
    const double kSendRate = double(state.range(1));
    ServerProcess server(OpenLimits());
    std::vector<std::unique_ptr<testing::RawClient>> clients;
    std::vector<uint32_t> viewIds;
    for (int r = 0; r < rooms; ++r) {
        // Set by the first client's answer and used by the three that follow. Zero is never sent,
        // because client 0 creates the room and does not join one.
        uint32_t roomId = 0;
        for (int i = 0; i < kPerRoom; ++i) {
            auto client = std::make_unique<testing::RawClient>();
            if (!client->Connect(server.port())) return state.SkipWithError("connect failed");
            if (i == 0)
                client->Send(proto::CreateRoom{RoomNameJson("R", ""), kPerRoom, 3, {}, {}});
            else
                client->Send(proto::JoinRoom{roomId, ""});
            const proto::JoinedRoom* joined = client->WaitFor<proto::JoinedRoom>();
            if (!joined) return state.SkipWithError("join failed");
            roomId = joined->room.id;
            uint32_t viewId = uint32_t(joined->localActor) * proto::kViewIdsPerActor + 1;
            client->Send(proto::Instantiate{0, viewId, joined->localActor, false, "Player", Vec3(0), Quat(1, 0, 0, 0)});
            client->received.clear();
            clients.push_back(std::move(client));
            // Kept in step with clients: the same index gives a client and the view it writes to.
            viewIds.push_back(viewId);
        }
    }
    // Gives the server time to finish the set-up work before its processor time is first read.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    size_t relayed = 0;
    double seconds = 0, cpu = 0;
    for (auto _ : state) {
        double cpuStart = server.CpuSeconds();
        auto start = SteadyClock::now();
        // The next send is counted from the planned time, not from the actual one, so a late turn
        // is made up for and the average rate holds. At 20 per second the step is 50,000 us. With
        // rate 0 this is ignored and every turn sends.
        auto nextSend = start;
        while (SteadyClock::now() - start < std::chrono::seconds(3)) {
            if (kSendRate == 0 || SteadyClock::now() >= nextSend) {
                for (size_t i = 0; i < clients.size(); ++i)
                    clients[i]->Send(proto::Streams{0, {{viewIds[i], {Vec3(1), Quat(1, 0, 0, 0), Vec3(0), Vec3(0), 1.0f}}}},
                                     false);
                if (kSendRate > 0) nextSend += std::chrono::microseconds(int64_t(1e6 / kSendRate));
            }
            for (auto& client : clients) {
                client->Pump(0);
                // Counts entries, not messages, so the figure stays right if one message carries
                // the streams of several objects.
                for (const auto& m : client->received)
                    if (auto* streams = std::get_if<proto::Streams>(&m)) relayed += streams->entries.size();
                client->received.clear();
            }
        }
        seconds += std::chrono::duration<double>(SteadyClock::now() - start).count();
        cpu += server.CpuSeconds() - cpuStart;
    }
    // Server processor seconds per second of wall time: 0.3 s used over a 3 s window gives 0.1 of
    // a core.
    double share = cpu / seconds;
    state.counters["relayed_per_s"] = double(relayed) / seconds;
    // Each stream goes to the three other players of its room. Four rooms at 20 per second should
    // give 4 * 4 * 20 * 3 = 960 per second, and 32 rooms 7680. At rate 0 there is no planned
    // figure to compare with.
    if (kSendRate > 0) state.counters["expected_per_s"] = rooms * kPerRoom * kSendRate * (kPerRoom - 1);
    state.counters["server_core_share"] = share;
    // Assumes load grows in proportion to rooms: 32 rooms at a share of 0.1 gives 320 per core. A
    // share of zero, as when the run used too little time to measure, gives 0 instead of a
    // division by zero.
    state.counters["rooms_per_core"] = share > 0 ? rooms / share : 0;
    if (kSendRate == 20) state.SetLabel(Goal("goal >= 200 rooms/core", share > 0 && rooms / share >= 200));
}
// A single iteration is enough, as each one is a full 3 s window.
BENCHMARK(BM_StreamRelay)
    ->Args({4, 20})
    ->Args({32, 20})
    ->Args({8, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Server memory per idle room: rooms whose players are connected and send nothing.
void BM_IdleRoomMemory(benchmark::State& state) {
    const int rooms = int(state.range(0));
    const int players = int(state.range(1));
    ServerProcess server(OpenLimits());
    // Declared outside the loop so the clients stay connected, and their rooms occupied, until
    // memory has been read the second time.
    std::vector<std::unique_ptr<testing::RawClient>> clients;
    // Lets the server finish starting, so start-up memory falls into the baseline and is not
    // charged to the rooms.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long before = server.ResidentKiB();
    for (auto _ : state) {
        for (int r = 0; r < rooms; ++r) {
            uint32_t roomId = 0;
            for (int i = 0; i < players; ++i) {
                auto client = std::make_unique<testing::RawClient>();
                if (!client->Connect(server.port())) return state.SkipWithError("connect failed");
                if (i == 0) client->Send(proto::CreateRoom{RoomNameJson("Idle" + std::to_string(r), ""), 4, 3, {}, {}});
                else client->Send(proto::JoinRoom{roomId, ""});
                const proto::JoinedRoom* joined = client->WaitFor<proto::JoinedRoom>();
                if (!joined) return state.SkipWithError("create or join failed");
                roomId = joined->room.id;
                clients.push_back(std::move(client));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (auto& client : clients) client->Pump(0);
    }
    const long after = server.ResidentKiB();
    // Growth is shared over the rooms of one pass: 20,000 KiB more with 200 rooms is 100 KiB each.
    // Memory the server takes for the connections is part of it.
    const double perRoom = double(after - before) / rooms;
    state.counters["server_KiB_before"] = double(before);
    state.counters["server_KiB_after"] = double(after);
    state.counters["KiB_per_idle_room"] = perRoom;
    state.SetLabel(Goal("goal <= 2048 KiB/room", perRoom <= 2048));
}
// Must stay at one iteration. A second would add as many rooms again while the division above
// still counts one set. Both cases have 200 clients, so they differ in how the clients are spread
// over rooms.
BENCHMARK(BM_IdleRoomMemory)->Args({200, 1})->Args({50, 4})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace hd::net::bench

// Expands to main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
