/*
 * Makes inputs for the message decoder and the datagram check, and runs both over them. The seed
 * lists hold valid encodings, NextInput turns them into damaged variants or plain noise, and the
 * two Fuzz functions feed the results on while counting inputs and acceptances. All randomness
 * comes from a generator seeded by the caller, so a seed and a count give the same inputs again.
 */
#include "fuzz_inputs.h"

#include "platform/net/detail/datagram_check.h"
#include "platform/net/detail/protocol.h"

namespace hd::net::fuzz {

using namespace proto;

// Goes through Encode instead of fixed bytes, so the seeds follow the protocol when a message
// changes its layout.
std::vector<Bytes> MessageSeeds() {
    RoomEntry entry{9, R"({"name":"Cellar","password":""})", true, 2, 4, kRoomOpen, {{"Map", 3}}};
    NetArgs args = {int32_t(1), 2.5f, true, std::string("s"), Bytes{1, 2}, Vec3(1, 2, 3), Quat(1, 0, 0, 0)};
    const Message messages[] = {
        Hello{"0.1.0", "Anna"}, JoinLobby{}, LeaveLobby{},
        CreateRoom{R"({"name":"A","password":"p"})", 4, 3, {{"Map", 1}}, {"Map"}}, JoinRoom{1, "pw"}, LeaveRoom{},
        SetRoomFlags{1}, SetRoomProperties{{{"Rooms", Bytes{1, 2, 3}}}}, LoadLevel{"Shelter"}, Kick{2},
        Instantiate{0, kViewIdsPerActor + 1, 1, false, "Player", Vec3(1), Quat(1, 0, 0, 0)}, Destroy{0, 5},
        Call{0, 5, "_DamageMessage", CallTarget::Master, 0, false, args}, Streams{0, {{5, args}}}, Welcome{},
        RoomList{0, 1, {entry}}, LobbyJoined{}, JoinedRoom{entry, 2, 1, true, "World", {{1, "A"}}, {{"Map", 1}}},
        JoinFailed{RefuseReason::RoomFull, true}, LeftRoom{}, PlayerEntered{{3, "C"}}, PlayerLeft{3},
        MasterChanged{2}, RoomFlagsChanged{3}, RoomPropertiesChanged{{{"TimeOfDay", 0.5f}}}, LevelLoaded{"World"},
        Refused{Instantiate::kType, 9, RefusedWhy::ServerBudget}, PasswordGuessing{30, 10}, LiftKicks{},
    };
    std::vector<Bytes> seeds;
    for (const Message& m : messages) seeds.push_back(Encode(m));
    return seeds;
}

// Keep the connect request last and its layout unchanged: Flooder takes it with back() and
// overwrites the connect id at bytes 44 to 47. The fragment is the first of two 2-byte pieces of a
// 4-byte packet.
std::vector<Bytes> DatagramSeeds() {
    return {
        {0x80, 0x03, 0x04, 0xd2, 0x85, 0xff, 0x00, 0x01},                                  // ping
        {0x80, 0x03, 0x04, 0xd2, 0x86, 0x00, 0x00, 0x02, 0x00, 0x03, 0x01, 0x02, 0x03},  // reliable
        {0x80, 0x03, 0x04, 0xd2, 0x88, 0x00, 0x00, 0x03, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02,
         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0xaa, 0xbb},  // fragment
        {0x8f, 0xff, 0x00, 0x01, 0x82, 0xff, 0x00, 0x01, 0x0f, 0xff, 0x00, 0x00, 0x00, 0x00, 0x05, 0x78,
         0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
         0x00, 0x00, 0x13, 0x88, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x12, 0x34, 0x56, 0x78,
         0x00, 0x00, 0x00, 0x00},  // connect
    };
}

// `seeds` must not be empty, since the mutating half always copies one of them.
Bytes NextInput(std::mt19937& random, const std::vector<Bytes>& seeds) {
    // Returns an index below n, or 0 when n is 0, which avoids a modulo by zero for empty inputs.
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(random() % n); };
    if (random() % 2) {
        Bytes bytes(pick(96));
        for (auto& b : bytes) b = uint8_t(random());
        return bytes;
    }
    Bytes bytes = seeds[pick(seeds.size())];
    // One to four edits, applied one after another, so a later one may hit bytes that an earlier
    // one added.
    int edits = 1 + int(pick(4));
    for (int i = 0; i < edits; ++i) {
        switch (random() % 5) {
            case 0: if (!bytes.empty()) bytes[pick(bytes.size())] ^= uint8_t(1u << (random() % 8)); break;
            case 1: if (!bytes.empty()) bytes[pick(bytes.size())] = uint8_t(random()); break;
            // The new size is between 0 and the current one, so this only cuts. The input may
            // become empty, which is why the flip and overwrite cases test for that.
            case 2: bytes.resize(pick(bytes.size() + 1)); break;
            case 3: bytes.insert(bytes.begin() + long(pick(bytes.size() + 1)), uint8_t(random())); break;
            case 4: {
                // Inserts the tail of a seed at a random place, which can put a second command or
                // a stray piece of a message inside a valid one.
                const Bytes& other = seeds[pick(seeds.size())];
                size_t from = pick(other.size());
                bytes.insert(bytes.begin() + long(pick(bytes.size() + 1)), other.begin() + long(from), other.end());
                break;
            }
        }
    }
    return bytes;
}

// Input that is refused passes. The comparison is between the first and second encoding, not with
// the input, so an accepted input may differ from the form Encode gives it.
bool DecodeRoundTrips(std::span<const uint8_t> input) {
    auto decoded = Decode(input);
    if (!decoded) return true;
    Bytes again = Encode(*decoded);
    auto redecoded = Decode(again);
    return redecoded && Encode(*redecoded) == again;
}

bool FuzzDecoder(uint32_t seed, size_t count, Totals& totals) {
    std::mt19937 random(seed);
    const std::vector<Bytes> seeds = MessageSeeds();
    for (size_t i = 0; i < count; ++i) {
        Bytes input = NextInput(random, seeds);
        // Counted before the check, so with totals that started at zero a failing input is number
        // `inputs`.
        ++totals.inputs;
        totals.accepted += Decode(input).ok() ? 1 : 0;
        if (!DecodeRoundTrips(input)) return false;
    }
    return true;
}

// Has no verdict of its own: the run shows that the check survives the inputs, and the totals show
// how many it let through.
void FuzzDatagramCheck(uint32_t seed, size_t count, Totals& totals) {
    std::mt19937 random(seed);
    const std::vector<Bytes> seeds = DatagramSeeds();
    DatagramLimits limits;
    for (size_t i = 0; i < count; ++i) {
        Bytes input = NextInput(random, seeds);
        ++totals.inputs;
        // CheckDatagram returns a reason for refusing, so null means accepted.
        if (!CheckDatagram(input, limits)) ++totals.accepted;
    }
}

}  // namespace hd::net::fuzz
