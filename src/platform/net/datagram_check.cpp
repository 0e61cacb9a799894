/*
 * Walks a raw ENet datagram command by command and returns a reason at the first broken rule, or
 * null when the commands fill the datagram exactly. CheckDatagram works out the header length from
 * its flags, then steps through the commands by a table of fixed sizes, handing both fragment
 * kinds to CheckFragment. Nothing is kept between calls, so fragments are not compared with each
 * other.
 */
#include "platform/net/detail/datagram_check.h"

namespace hd::net {
namespace {

// ENet protocol constants (network byte order on the wire).
constexpr uint16_t kFlagCompressed = 1 << 14;
constexpr uint16_t kFlagSentTime = 1 << 15;
constexpr uint16_t kPeerIdMask = 0x0FFF;
constexpr uint16_t kUnassignedPeer = 0x0FFF;
constexpr uint8_t kCommandMask = 0x0F;
constexpr uint32_t kMaximumFragmentCount = 1024 * 1024;

enum Command : uint8_t {
    Acknowledge = 1, Connect, VerifyConnect, Disconnect, Ping, SendReliable, SendUnreliable,
    SendFragment, SendUnsequenced, BandwidthLimit, ThrottleConfigure, SendUnreliableFragment, CommandCount
};

// Size of each command's fixed part, payload excluded.
constexpr size_t kCommandSize[CommandCount] = {0, 8, 48, 44, 8, 4, 6, 8, 24, 8, 12, 16, 24};

uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The caller must already have found 24 bytes within `left`, since fields up to offset 23 are read
// before any test.
const char* CheckFragment(const uint8_t* command, size_t left, const DatagramLimits& limits) {
    uint16_t dataLength = Be16(command + 6);
    uint32_t fragmentCount = Be32(command + 8);
    uint32_t fragmentNumber = Be32(command + 12);
    uint32_t totalLength = Be32(command + 16);
    uint32_t fragmentOffset = Be32(command + 20);
    if (dataLength == 0) return "zero-length fragment";
    if (kCommandSize[SendFragment] + dataLength > left) return "fragment data past the datagram";
    if (fragmentCount == 0 || fragmentCount > kMaximumFragmentCount) return "fragment count out of range";
    if (fragmentNumber >= fragmentCount) return "fragment number past the count";
    if (totalLength > limits.maximumPacketSize) return "fragmented packet too large";
    // Each fragment carries at least one byte, so 11 fragments cannot make up 10 bytes. A total
    // length of 0 also ends here, as the count is at least 1 by now.
    if (fragmentCount > totalLength) return "fragment count exceeds length";
    // The offset is tested first so the unsigned subtraction cannot wrap. With a total of 1000 and
    // an offset of 900, 100 bytes fit and 101 are refused.
    if (fragmentOffset >= totalLength || dataLength > totalLength - fragmentOffset)
        return "fragment past the packet end";
    return nullptr;
}

}  // namespace

const char* CheckDatagram(std::span<const uint8_t> datagram, const DatagramLimits& limits) {
    const uint8_t* data = datagram.data();
    size_t size = datagram.size();
    if (size < 2) return "shorter than a header";
    uint16_t header = Be16(data);
    if (header & kFlagCompressed) return "compressed datagram";
    // The sent time adds 2 bytes and the checksum 4, so the header takes 2 to 8 bytes.
    size_t pos = (header & kFlagSentTime ? 4 : 2) + (limits.checksum ? 4 : 0);
    if (size < pos) return "shorter than its header";
    if (pos == size) return "no commands";
    uint16_t peerId = header & kPeerIdMask;

    while (pos < size) {
        size_t left = size - pos;
        if (left < 4) return "truncated command header";
        const uint8_t* command = data + pos;
        uint8_t number = command[0] & kCommandMask;
        uint8_t channel = command[1];
        if (number == 0 || number >= CommandCount) return "unknown command";
        size_t fixed = kCommandSize[number];
        // Must come before the switch, which reads length fields inside the fixed part.
        if (fixed > left) return "truncated command";
        size_t payload = 0;
        switch (number) {
            case Connect:
                if (peerId != kUnassignedPeer) return "connect from an assigned peer id";
                break;
            case VerifyConnect:
                return "verify-connect sent to a server";
            case SendReliable:
                payload = Be16(command + 4);
                break;
            case SendUnreliable:
            case SendUnsequenced:
                payload = Be16(command + 6);
                break;
            case SendFragment:
            case SendUnreliableFragment:
                if (const char* why = CheckFragment(command, left, limits)) return why;
                payload = Be16(command + 6);
                break;
            default:
                break;
        }
        bool carriesData = number == SendReliable || number == SendUnreliable || number == SendUnsequenced ||
                           number == SendFragment || number == SendUnreliableFragment;
        if (carriesData && channel >= limits.channelLimit) return "channel out of range";
        if (payload > limits.maximumPacketSize) return "payload too large";
        if (fixed + payload > left) return "payload past the datagram";
        // The step is at least 4 bytes and at most `left`, so the loop ends with `pos` equal to
        // `size`. After a 2-byte header, a ping and a reliable send of 10 bytes move it from 2 to
        // 6 to 22.
        pos += fixed + payload;
    }
    return nullptr;
}

}  // namespace hd::net
