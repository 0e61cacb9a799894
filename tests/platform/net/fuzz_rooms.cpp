/*
 * Drives a RoomServer without a network, from byte scripts that stand for several peers sending
 * messages, leaving, acknowledging and letting time pass. RoomScriptSeeds writes valid scripts
 * with AddStep and AddMessage, and RunRoomScript reads the same format back, accepting damaged
 * scripts too. Its verdict rests on the server's count of held bytes, which must not wrap below
 * zero and must be zero once all peers are gone. CodecSeeds and RunCodecs do the like for the room
 * list, properties, room names and nicknames, where the check is that a second pass changes
 * nothing.
 */
#include "fuzz_rooms.h"

#include "app/server/room_server.h"
#include "app/server/text_rules.h"
#include "platform/net/detail/protocol.h"
#include "platform/net/detail/wire.h"
#include "platform/net/net.h"

namespace hd::net::fuzz {
namespace {

using namespace proto;

constexpr int kPeers = 4;

// Script: a list of steps, each [u8 step][...]. step % 8 picks the action, step / 8 % 4 the
// peer: 0-3 a message ([u16 length][bytes]), 4 time passes ([u8] tenths of a second),
// 5 the peer acknowledges all it was sent, 6 it leaves and a new one takes its place
// (from the same address), 7 housekeeping runs.
enum Step : uint8_t { kMessage = 0, kTime = 4, kDrain = 5, kReconnect = 6, kTick = 7 };

void AddStep(Bytes& script, int peer, Step step) {
    // Peer 2 reconnecting is 6 + 8 * 2 = 22, and the reader gets back 22 % 8 = 6 and 22 / 8 % 4 =
    // 2. Larger bytes wrap around to a valid peer, so any byte a mutation produces is a usable
    // step.
    script.push_back(uint8_t(step + 8 * peer));
}

void AddMessage(Bytes& script, int peer, const Message& message) {
    Bytes bytes = Encode(message);
    AddStep(script, peer, kMessage);
    // Low byte first, as RunRoomScript reads it: 300 becomes 2c 01. Only 16 bits are stored, so a
    // seed message must stay below 65536 bytes.
    script.push_back(uint8_t(bytes.size()));
    script.push_back(uint8_t(bytes.size() >> 8));
    script.insert(script.end(), bytes.begin(), bytes.end());
}

server::ServerSettings FuzzSettings() {
    server::ServerSettings settings;
    // Small budgets, so scripts reach every limit in a few steps.
    settings.maxBufferedBytesPerRoom = 4096;
    settings.maxPropertyBytesPerRoom = 1024;
    settings.maxQueuedBytesPerConnection = 64 << 10;
    settings.maxTotalBytes = 256 << 10;
    settings.backlogBatchBytes = 1024;
    settings.maxRoomsPerAddress = 2;
    settings.roomGuessesPerMinute = 3;
    settings.passwordFailures = 2;
    settings.badMessagesBeforeClose = 3;
    settings.maxObjectsPerRoom = 16;
    return settings;
}

}  // namespace

// Four scripts, each run against a fresh server: play with a late joiner, password guessing and
// kicks, peers coming and going, and level objects. When a limit in FuzzSettings changes, check
// that the sizes and repeats here still reach it.
std::vector<Bytes> RoomScriptSeeds() {
    const std::string room = R"({"name":"Fuzz","password":"pw"})";
    const uint32_t view = kViewIdsPerActor + 1, view2 = kViewIdsPerActor + 2;
    std::vector<Bytes> seeds;
    Bytes script;
    AddMessage(script, 0, CreateRoom{room, 4, kRoomOpen | kRoomVisible, {{"Map", 1}}, {"Map"}});
    AddMessage(script, 0, Instantiate{0, view, 0, true, "Enemy/Zombie", Vec3(1), Quat(1, 0, 0, 0)});
    // Six payloads of 300 bytes make 1800, which is more than one backlogBatchBytes of 1024 and
    // still under the 4096 allowed per room.
    for (int i = 0; i < 6; ++i)
        AddMessage(script, 0, Call{0, view, "_SetSpawnPoint", CallTarget::Others, 0, true, {i, Bytes(300, 1)}});
    AddMessage(script, 1, JoinLobby{});
    AddMessage(script, 1, JoinRoom{1, "pw"});
    AddMessage(script, 0, Call{0, view, "_showDamage", CallTarget::All, 0, false, {3}});
    AddStep(script, 1, kTick);
    // The acknowledgement sits between two housekeeping runs, so the second one finds the joiner's
    // queue emptied.
    AddStep(script, 1, kDrain);
    AddStep(script, 1, kTick);
    AddMessage(script, 1, Call{0, view, "_DamageMessage", CallTarget::Master, 0, false, {2.5f}});
    AddMessage(script, 1, Call{0, view, "_dead", CallTarget::Others, 0, false, {}});
    AddMessage(script, 1, Instantiate{0, 2 * kViewIdsPerActor + 1, 2, false, "Player", Vec3(0), Quat(1, 0, 0, 0)});
    AddMessage(script, 0, Streams{0, {{view, {Vec3(1), 1.0f}}}});
    AddMessage(script, 0, SetRoomProperties{{{"Rooms", Bytes(600, 2)}, {"Map", 2}}});
    seeds.push_back(script);

    Bytes guessing;
    AddMessage(guessing, 0, CreateRoom{room, 2, kRoomOpen, {}, {}});
    // Three peers with three wrong passwords each go past both passwordFailures (2) and
    // roomGuessesPerMinute (3).
    for (int peer = 1; peer < kPeers; ++peer)
        for (int i = 0; i < 3; ++i) AddMessage(guessing, peer, JoinRoom{1, "nope"});
    AddStep(guessing, 1, kTime);
    // The argument of the kTime step, in tenths of a second: 200 moves the clock on by 20 seconds
    // before the right password is tried.
    guessing.push_back(200);
    AddMessage(guessing, 2, JoinRoom{1, "pw"});
    AddMessage(guessing, 0, Kick{2});
    AddMessage(guessing, 0, LiftKicks{});
    AddStep(guessing, 2, kReconnect);
    AddMessage(guessing, 2, JoinRoom{1, "pw"});
    AddMessage(guessing, 0, LoadLevel{"Shelter"});
    AddMessage(guessing, 0, LeaveRoom{});
    seeds.push_back(guessing);

    Bytes churn;
    AddMessage(churn, 0, CreateRoom{R"({"name":"A"})", 8, 3, {}, {}});
    AddMessage(churn, 0, Instantiate{0, view, 0, false, "Loot/Box", Vec3(0), Quat(1, 0, 0, 0)});
    AddMessage(churn, 0, Instantiate{0, view2, 1, false, "Items/Barrel", Vec3(0), Quat(1, 0, 0, 0)});
    // In the first round peer 1 has left when the creator is dropped, so peer 2 asks for a room
    // with nobody in it. The later rounds repeat the same messages from whatever state that left
    // behind.
    for (int round = 0; round < 3; ++round) {
        AddMessage(churn, 1, JoinRoom{1, ""});
        AddMessage(churn, 1, Destroy{0, view2});
        AddMessage(churn, 1, LeaveRoom{});
        AddStep(churn, 0, kReconnect);
        AddMessage(churn, 2, JoinRoom{1, ""});
        AddMessage(churn, 2, SetRoomFlags{1});
    }
    seeds.push_back(churn);

    // Level objects: named by the master (and refused from others), removed, kept for joiners,
    // forgotten with the level.
    Bytes level;
    AddMessage(level, 0, CreateRoom{R"({"name":"L"})", 4, 3, {}, {}});
    AddMessage(level, 0, LoadLevel{"OpenWorld"});
    AddMessage(level, 0, SceneObjects{"OpenWorld", {SceneViewKey(2, 0), SceneViewKey(2, 1), SceneViewKey(1, 0)}});
    AddMessage(level, 1, JoinRoom{1, ""});
    AddMessage(level, 1, SceneObjects{"OpenWorld", {SceneViewKey(2, 5)}});
    AddMessage(level, 1, Call{0, SceneViewKey(2, 1), "_Explode", CallTarget::All, 0, false, {}});
    AddMessage(level, 0, Destroy{0, SceneViewKey(2, 1)});
    // Names the object destroyed just before once more, together with a new one, so the server
    // meets a key it has already seen removed.
    AddMessage(level, 0, SceneObjects{"OpenWorld", {SceneViewKey(2, 1), SceneViewKey(2, 2)}});
    AddMessage(level, 0, Call{0, SceneViewKey(1, 0), "_Spawn", CallTarget::Others, 0, true, {0}});
    AddMessage(level, 2, JoinRoom{1, ""});
    AddStep(level, 2, kDrain);
    AddMessage(level, 0, LoadLevel{"Shelter1"});
    // The same key was used in OpenWorld, so anything still kept for the old level would now meet
    // an object of the new one.
    AddMessage(level, 0, SceneObjects{"Shelter1", {SceneViewKey(1, 0)}});
    AddMessage(level, 0, LeaveRoom{});
    seeds.push_back(level);
    return seeds;
}

// Returns false only when the held-byte count is wrong. Refused messages and damaged steps are
// normal input here.
bool RunRoomScript(std::span<const uint8_t> script) {
    // The server's clock. Only kTime moves it, so a script gives the same timing on each run. It
    // is declared before the server, which holds a reference to it through the lambda.
    double now = 0;
    server::RoomServer server(FuzzSettings());
    // What the server sends is thrown away; only its own bookkeeping is examined.
    server.UseFakeNetwork([&] { return now; }, [](server::ClientId, const Bytes&) {});
    server::ClientId peers[kPeers];
    auto greet = [&](int i) {
        peers[i] = server.ConnectFake(0x0100007f + (uint32_t(i) << 24));
        Bytes hello = Encode(Hello{HD_VERSION, "Peer" + std::to_string(i)});
        server.ReceiveFake(peers[i], hello);
    };
    for (int i = 0; i < kPeers; ++i) greet(i);
    for (size_t at = 0; at < script.size();) {
        uint8_t step = script[at++];
        int peer = (step / 8) % kPeers;
        switch (step % 8) {
            case kTime:
                // A time step at the very end of the script has no argument and does nothing.
                if (at < script.size()) now += script[at++] / 10.0;
                break;
            case kDrain: server.DrainFake(peers[peer]); break;
            case kReconnect:
                // Must come before greet, which overwrites the id needed to disconnect the old
                // peer.
                server.DisconnectFake(peers[peer]);
                greet(peer);
                break;
            case kTick: server.TickFake(); break;
            default: {
                // Without both length bytes there is no message to deliver, so the run ends here
                // as passed and skips the final balance check.
                if (at + 2 > script.size()) return true;
                size_t length = script[at] | size_t(script[at + 1]) << 8;
                at += 2;
                // A mutated length may point past the end. Cutting it to what is left still
                // delivers those bytes and keeps subspan within the script.
                length = std::min(length, script.size() - at);
                server.ReceiveFake(peers[peer], script.subspan(at, length));
                at += length;
                break;
            }
        }
        // The count is unsigned, so releasing more than was held wraps to a huge number: 10 - 20
        // gives 2^64 - 10 with a 64-bit size_t. The limit of 2^40 is far above the 256 KiB budget,
        // so a correct count stays clear of it.
        if (server.heldBytes() > (size_t(1) << 40)) return false;  // went below zero
    }
    server.TickFake();
    for (server::ClientId id : peers) server.DisconnectFake(id);
    // With no peer left, nothing should be charged to a room or a connection any more, so a
    // remainder means that some path took bytes without giving them back.
    return server.heldBytes() == 0;
}

// Binary and text seeds share one list, because RunCodecs hands each input to all of the parsers.
std::vector<Bytes> CodecSeeds() {
    RoomEntry entry{9, R"({"name":"Cellar","password":""})", true, 2, 4, kRoomOpen, {{"Map", 3}, {"Rooms", Bytes{1}}}};
    wire::Encoder page, properties;
    page(RoomList{0, 2, {entry, entry}});
    properties(Properties{{"TimeOfDay", 0.5f}, {"isCreated", true}, {"Rooms", Bytes{1, 2}}});
    std::vector<Bytes> seeds = {page.bytes, properties.bytes};
    for (const char* name : {R"({"name":"Cellar","password":"pw"})", R"({"name":"Q\"\\","password":""})",
                             "{\"name\":\"Caf\xc3\xa9\"}"})
        seeds.emplace_back(name, name + std::char_traits<char>::length(name));
    return seeds;
}

bool RunCodecs(std::span<const uint8_t> input) {
    // Keys may arrive in any order and are kept sorted, so the first encoding may differ
    // from the input; from then on it must be stable.
    auto roundTrips = [&](auto value) {
        wire::Decoder in(input);
        in(value);
        // Only input that decodes in full is held to the round trip; a refusal or left-over bytes
        // count as a pass.
        if (!in.ok() || in.remaining() != 0) return true;
        wire::Encoder once, twice;
        once(value);
        // Starts from an empty value, so the second encoding holds only what the first one
        // carried.
        decltype(value) again{};
        wire::Decoder back(once.bytes);
        back(again);
        twice(again);
        return back.ok() && back.remaining() == 0 && once.bytes == twice.bytes;
    };
    if (!roundTrips(RoomList{}) || !roundTrips(Properties{})) return false;
    std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    server::RoomName name;
    // ParseRoomName gives a false value on success, so this block runs for names it accepted.
    if (!server::ParseRoomName(text, name)) {
        // What is listed must itself be a valid room name without a password.
        server::RoomName again;
        if (server::ParseRoomName(name.listed, again) || !again.password.empty() || again.listed != name.listed)
            return false;
    }
    // Cleaning must never lengthen a name, and cleaning a clean name must leave it as it is;
    // otherwise the result would depend on how often a name was cleaned.
    std::string clean = server::CleanNickname(text);
    return clean.size() <= text.size() && server::CleanNickname(clean) == clean;
}

}  // namespace hd::net::fuzz
