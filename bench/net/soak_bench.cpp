// Eight headless clients against one server for a bounded time (default 10 minutes;
// `bench_net_soak --seconds N`): joining, leaving, streaming, buffering calls, being kicked
// and rejoining at random. Prints server crashes (0 wanted) and resident memory over time,
// so growth after the first minute shows. Loopback only.
#include "server_process.h"
#include "test_peer.h"

#include "platform/net/detail/protocol.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <thread>

namespace hd::net::bench {
namespace {

using namespace testing;
using Clock = std::chrono::steady_clock;

// One thread drives all clients: each turn makes one random move, replaces kicked clients, runs a
// frame for everybody and now and then samples the server's memory. Returns 0 only if the server
// is still running at the end.
int Main(int argc, char** argv) {
    double seconds = 600;
    // The bound leaves room for the value, so a trailing --seconds is ignored. If the option is
    // repeated the last one counts, and text that is not a number becomes 0, which ends the loop
    // at once.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    // Kicks lift quickly here: every client shares 127.0.0.1, and the soak is about memory.
    ServerProcess server({"--kick-seconds", "1", "--messages-per-second", "100000", "--message-burst", "100000"});
    if (!server.port()) return fmt::print(stderr, "server did not start\n"), 1;
    const uint16_t port = server.port();
    // A fixed seed gives the same sequence of draws in every run; what they lead to still depends
    // on who is in the room at the time.
    std::mt19937 random(42);
    TestPeer master("Master");
    if (!master.CreateRoom(port, RoomNameJson("Soak", ""), ForPlayers(16))) return 1;
    const uint32_t room = master.net.room()->id;
    GameObject* boss = master.net.Instantiate("Enemy/Boss", Vec3(0), Quat(1, 0, 0, 0), ObjectScope::Room, true);
    float x = 0;
    // The position moves by 0.1 with each write, so the stream keeps carrying changed data.
    boss->GetComponent<NetworkView>()->Observe([&](StreamWriter& out) { out.Write(Vec3(x += 0.1f, 0, 0)); }, nullptr);

    std::vector<std::unique_ptr<TestPeer>> peers;
    int generation = 0;
    // The counter never goes back, so a replacement gets a name that no earlier client had.
    auto fresh = [&] { return std::make_unique<TestPeer>(fmt::format("Peer{}", generation++)); };
    for (int i = 0; i < 7; ++i) peers.push_back(fresh());
    long joins = 0, kicks = 0, calls = 0, buffered = 0;
    auto start = Clock::now(), lastSample = start;
    std::vector<std::pair<double, long>> samples;
    int crashes = 0;
    while (true) {
        double t = std::chrono::duration<double>(Clock::now() - start).count();
        if (t >= seconds) break;
        if (!server.running()) {
            ++crashes;
            break;
        }
        TestPeer& peer = *peers[random() % peers.size()];
        // Of ten draws two join, one leaves, one may kick, one spawns and five send a call. A draw
        // that does not suit the chosen peer's state does nothing.
        switch (random() % 10) {
            case 0:
            case 1:
                if (!peer.net.inRoom() && peer.JoinRoom(port, room)) ++joins;
                break;
            case 2:
                if (peer.net.inRoom()) peer.net.LeaveRoom();
                break;
            case 3:
                // The extra one-in-eight draw makes kicks rare, about one turn in 80 at most.
                // Lifting them straight away lets the player's successor join again.
                if (peer.net.inRoom() && random() % 8 == 0 && master.net.KickPlayer(peer.net.localPlayer().actorNumber)) {
                    ++kicks;
                    master.net.LiftKicks();
                }
                break;
            case 4:
                // Looks for the first view id the peer would use for its own objects, so that it
                // does not spawn a second player while it has one.
                if (peer.net.inRoom() && !peer.net.FindView(peer.net.localPlayer().actorNumber * proto::kViewIdsPerActor + 1))
                    peer.net.Instantiate("Player", Vec3(0), Quat(1, 0, 0, 0));
                break;
            default: {
                NetworkView* view = master.net.FindView(boss->GetComponent<NetworkView>()->viewId());
                bool keep = random() % 4 == 0;
                master.net.Rpc(*view, "_SetSpawnPoint", RpcTarget::Others, {int(random() % 100), Bytes(200, 1)}, keep);
                ++calls;
                buffered += keep ? 1 : 0;
                // Testing keep matters: buffered stands still on calls that are not kept, and
                // without the test each of those would load the level again while the count sits
                // at 500. Between loads about 500 * 200 = 100,000 bytes of arguments build up.
                if (keep && buffered % 500 == 0) master.net.LoadLevel("Shelter");  // drops the old level's buffer
            }
        }
        for (auto& p : peers)
            if (p->record.disconnected) p = fresh();  // kicked: a new client takes its place
        master.Frame();
        for (auto& p : peers) p->Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (Clock::now() - lastSample >= std::chrono::seconds(10)) {
            lastSample = Clock::now();
            samples.emplace_back(t, server.ResidentKiB());
        }
    }
    samples.emplace_back(seconds, server.ResidentKiB());
    fmt::print("soak: {:.0f} s, 8 clients; {} joins, {} kicks, {} calls ({} buffered); server crashes: {}\n", seconds,
               joins, kicks, calls, buffered, crashes);
    long afterMinute = 0;
    for (auto [t, kib] : samples) {
        fmt::print("  t={:5.0f} s  RSS {} KiB\n", t, kib);
        // Takes the first sample at 60 s or later as the baseline, past the early growth. A 30 s
        // run has none and prints no growth line.
        if (t >= 60 && !afterMinute) afterMinute = kib;
    }
    if (afterMinute)
        fmt::print("growth after the first minute: {} KiB\n", samples.back().second - afterMinute);
    return crashes == 0 && server.running() ? 0 : 1;
}

}  // namespace
}  // namespace hd::net::bench

int main(int argc, char** argv) {
    return hd::net::bench::Main(argc, argv);
}
