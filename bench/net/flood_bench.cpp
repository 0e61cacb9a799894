// The room server under attack on loopback: junk datagrams, a half-open connect storm from
// many 127.x addresses, buffered bytes past the room budget, readers that never read, room
// creation from 13 addresses and distributed password guessing, all at once for a bounded
// time. Prints resident memory, a legitimate round trip before and during, and how many
// legitimate connects succeed. Not a test: `bench_net_flood [--seconds N]` (default 10).
#include "flooder.h"
#include "ping_pong.h"
#include "raw_client.h"
#include "server_process.h"
#include "test_peer.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace hd::net::bench {
namespace {

using namespace testing;
using Clock = std::chrono::steady_clock;

constexpr long kTotalBudgetMiB = 64;

// Median round trip in milliseconds of `n` calls; a lost one counts as its 2 s wait.
double MedianMs(PingPong& game, int n) {
    std::vector<double> times;
    for (int i = 0; i < n; ++i) {
        auto start = Clock::now();
        game.RoundTrip();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Abuse(uint16_t port, uint32_t room, const std::atomic<bool>& stop, std::atomic<int>& refused) {
    // A master buffering 60 KB calls far past its room's budget, and joiners that never read.
    RawClient master(nullptr, "Hog");
    if (!master.Connect(port)) return;
    master.Send(proto::CreateRoom{RoomNameJson("Hog", ""), 16, 3, {}, {}});
    const proto::JoinedRoom* joined = master.WaitFor<proto::JoinedRoom>();
    if (!joined) return;
    const uint32_t hogRoom = joined->room.id, view = joined->localActor * proto::kViewIdsPerActor + 1;
    master.Send(proto::Instantiate{0, view, 0, true, "Enemy/Hog", Vec3(0), Quat(1, 0, 0, 0)});
    std::vector<std::unique_ptr<RawClient>> sleepers, squatters, guessers;
    for (int i = 0; i < 8; ++i) {
        sleepers.push_back(std::make_unique<RawClient>("127.0.2.1"));
        if (sleepers.back()->Connect(port)) sleepers.back()->Send(proto::JoinRoom{hogRoom, ""});
    }
    for (int address = 0; address < 13; ++address)
        for (int i = 0; i < 8; ++i) {
            squatters.push_back(std::make_unique<RawClient>(fmt::format("127.0.3.{}", address + 1).c_str()));
            if (squatters.back()->Connect(port))
                squatters.back()->Send(proto::CreateRoom{RoomNameJson("Squat", ""), 2, 3, {}, {}});
        }
    for (int address = 0; address < 40; ++address) {
        guessers.push_back(std::make_unique<RawClient>(fmt::format("127.0.5.{}", address + 1).c_str()));
        guessers.back()->Connect(port);
    }
    const Bytes blob(60000, 7);
    for (int i = 0; !stop; ++i) {
        master.Send(proto::Call{0, view, "_ChangeWeapon", proto::CallTarget::Others, 0, i % 2 == 0, {blob}});
        auto& guesser = *guessers[size_t(i) % guessers.size()];
        guesser.Send(proto::JoinRoom{room, fmt::format("guess{}", i)});
        guesser.Pump(0);
        master.Pump(0.01);
    }
    refused = int(master.Count<proto::Refused>());
}

int Main(int argc, char** argv) {
    double seconds = 10;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    ServerProcess server({"--max-total-bytes", std::to_string(kTotalBudgetMiB << 20)});
    if (!server.port()) return fmt::print(stderr, "server did not start\n"), 1;
    PingPong game;
    if (!game.Setup(server.port())) return fmt::print(stderr, "room set-up failed\n"), 1;
    TestPeer owner("Owner");
    if (!owner.CreateRoom(server.port(), RoomNameJson("Vault", "right"))) return 1;
    const double before = MedianMs(game, 50);
    const long rssBefore = server.ResidentKiB();

    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    testing::FloodTotals junk, storm;
    std::thread flood([&] {
        Flooder flooder(server.port());
        // 100k junk datagrams and 1,000 half-open connects in the first 10 s, then quiet junk.
        flooder.Run(100000, 1000, junk, 11);
    });
    std::thread halfOpen([&] {
        Flooder flooder(server.port());
        auto start = Clock::now();
        for (uint32_t next = 0; !stop; ++next) {  // 3,000 forged connects a second
            flooder.SendConnectFrom((127u << 24) | (4u << 16) | (next % 4000 + 1), storm, next);
            if (next % 30 == 0) std::this_thread::sleep_until(start + std::chrono::milliseconds(next / 3));
        }
    });
    std::thread abuse([&] { Abuse(server.port(), owner.net.room()->id, stop, refused); });

    auto attackStart = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const double during = MedianMs(game, 50);
    int connects = 0;
    for (int i = 0; i < 20; ++i) {
        RawClient client(fmt::format("127.0.7.{}", i + 1).c_str());
        connects += client.Connect(server.port()) ? 1 : 0;
        client.Disconnect();
    }
    long rssPeak = server.ResidentKiB();
    while (std::chrono::duration<double>(Clock::now() - attackStart).count() < seconds) {
        owner.Frame();
        game.a.Frame();
        game.b.Frame();
        rssPeak = std::max(rssPeak, server.ResidentKiB());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop = true;
    flood.join();
    halfOpen.join();
    abuse.join();
    const long rssAfter = server.ResidentKiB();
    const bool alive = server.running();

    fmt::print("attack: {:.0f} s; {} junk datagrams, {} half-open connects (storm of {} from 4,000 addresses)\n",
               seconds, junk.datagrams, junk.datagrams ? 1000 : 0, storm.datagrams);
    fmt::print("server RSS: before {} KiB, peak {} KiB, after {} KiB; growth {} KiB of a {} MiB budget ({})\n",
               rssBefore, rssPeak, rssAfter, rssPeak - rssBefore, kTotalBudgetMiB,
               rssPeak - rssBefore <= kTotalBudgetMiB * 1024 ? "within" : "OVER");
    fmt::print("round trip: before {:.2f} ms, during {:.2f} ms, ratio {:.2f} (goal <= 3)\n", before, during,
               during / before);
    fmt::print("legitimate connects during the storm: {} of 20 (goal >= 19)\n", connects);
    fmt::print("refused buffered calls of the hog: {}; server alive: {}\n", refused.load(), alive ? "yes" : "NO");
    return alive ? 0 : 1;
}

}  // namespace
}  // namespace hd::net::bench

int main(int argc, char** argv) {
    return hd::net::bench::Main(argc, argv);
}
