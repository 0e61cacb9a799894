/*
 * Builds ENet datagrams byte by byte and checks that CheckDatagram accepts the well-formed ones
 * and gives the expected reason for the others. The builders write a header, append one command in
 * network byte order and return the bytes by value, so a test can bend its own copy. A single
 * table then pairs each datagram with a reason, where null stands for accepted, and one loop runs
 * them all under the same default limits.
 */
#include "platform/net/detail/datagram_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hd::net {
namespace {

using Datagram = std::vector<uint8_t>;

// High byte first, as ENet expects on the wire: 1234 is 0x04d2 and becomes 04 d2.
void Put16(Datagram& d, uint16_t v) { d.push_back(uint8_t(v >> 8)), d.push_back(uint8_t(v)); }
void Put32(Datagram& d, uint32_t v) { Put16(d, uint16_t(v >> 16)), Put16(d, uint16_t(v)); }

// ENet header of an assigned peer with a sent time.
Datagram Header(uint16_t peer = 3) {
    Datagram d;
    // The top bit says that a sent time follows, which is why two more bytes are written next; the
    // low bits hold the peer id. Peer 3 gives 80 03.
    Put16(d, uint16_t(0x8000 | peer));
    Put16(d, 1234);
    return d;
}

Datagram Ping() {
    Datagram d = Header();
    d.insert(d.end(), {0x85, 0xff, 0, 1});
    return d;
}

// `length` is what the command claims and `actualBytes` is what really follows. Keeping them apart
// lets a case claim 50 bytes and carry only 5.
Datagram Reliable(uint8_t channel, uint16_t length, size_t actualBytes) {
    Datagram d = Header();
    d.insert(d.end(), {0x86, channel, 0, 2});
    Put16(d, length);
    d.insert(d.end(), actualBytes, 0xab);
    return d;
}

// Fields of a fragment command, then how many data bytes really follow.
struct Fragment {
    uint16_t dataLength;
    uint32_t count, number, total, offset;
    size_t actualBytes;
};

Datagram FragmentDatagram(const Fragment& f) {
    Datagram d = Header();
    d.insert(d.end(), {0x88, 0, 0, 3});
    Put16(d, 1);  // start sequence number
    Put16(d, f.dataLength);
    Put32(d, f.count);
    Put32(d, f.number);
    Put32(d, f.total);
    Put32(d, f.offset);
    d.insert(d.end(), f.actualBytes, 0xcd);
    return d;
}

// Peer id 0x0fff is ENet's value for a peer that has no id yet, so it is the one a first connect
// carries; the table also passes 5 to get a refusal.
Datagram Connect(uint16_t peer) {
    Datagram d;
    Put16(d, uint16_t(0x8000 | peer));
    Put16(d, 1);
    d.insert(d.end(), {0x82, 0xff, 0, 1});
    d.insert(d.end(), 44, 0);  // the rest of the 48-byte connect command
    return d;
}

TEST(DatagramCheck, AcceptsWellFormedAndDropsMalformedDatagrams) {
    struct Case {
        const char* name;
        Datagram datagram;
        const char* reason;  // null: accepted
    };
    Datagram compressed = Ping();
    // The header is big-endian, so 0x40 in the first byte is 0x4000 in the 16-bit field, ENet's
    // flag for a compressed datagram.
    compressed[0] |= 0x40;
    Datagram twoCommands = Ping();
    Datagram reliable = Reliable(0, 5, 5);
    // Skips the 4 header bytes of the second datagram, because a datagram has one header however
    // many commands follow it.
    twoCommands.insert(twoCommands.end(), reliable.begin() + 4, reliable.end());
    Datagram truncated = Ping();
    // Leaves 3 of the 4 bytes of the ping's command header.
    truncated.pop_back();
    Datagram unknown = Header();
    unknown.insert(unknown.end(), {0x0e, 0, 0, 0});
    // Fragment values are in field order. {8, 2, 1, 16, 8, 8} is the second of two 8-byte pieces
    // of a 16-byte packet and ends exactly at 16, while offset 12 would end at 20 and is refused.
    const Case cases[] = {
        {"ping", Ping(), nullptr},
        {"reliable send", Reliable(1, 5, 5), nullptr},
        {"two commands", twoCommands, nullptr},
        {"fragment", FragmentDatagram({8, 2, 0, 16, 0, 8}), nullptr},
        {"last fragment", FragmentDatagram({8, 2, 1, 16, 8, 8}), nullptr},
        {"connect", Connect(0x0fff), nullptr},
        {"one byte", Datagram{0x80}, "shorter than a header"},
        {"header only", Header(), "no commands"},
        {"compressed", compressed, "compressed datagram"},
        {"unknown command", unknown, "unknown command"},
        {"truncated command", truncated, "truncated command header"},
        {"payload past the end", Reliable(0, 50, 5), "payload past the datagram"},
        {"channel out of range", Reliable(7, 5, 5), "channel out of range"},
        {"connect from a known peer", Connect(5), "connect from an assigned peer id"},
        {"zero-length fragment", FragmentDatagram({0, 2, 0, 16, 0, 0}), "zero-length fragment"},
        {"more fragments than bytes", FragmentDatagram({8, 100, 0, 16, 0, 8}), "fragment count exceeds length"},
        {"no fragments", FragmentDatagram({8, 0, 0, 16, 0, 8}), "fragment count out of range"},
        {"fragment number past count", FragmentDatagram({8, 2, 2, 16, 0, 8}), "fragment number past the count"},
        {"fragment past packet end", FragmentDatagram({8, 2, 0, 16, 12, 8}), "fragment past the packet end"},
        {"fragment offset beyond total", FragmentDatagram({8, 2, 0, 16, 16, 8}), "fragment past the packet end"},
        {"huge fragmented packet", FragmentDatagram({8, 2, 0, 1u << 30, 0, 8}), "fragmented packet too large"},
        {"fragment data missing", FragmentDatagram({8, 2, 0, 16, 0, 3}), "fragment data past the datagram"},
    };
    DatagramLimits limits;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* reason = CheckDatagram(c.datagram, limits);
        // A failure message is only streamed when the check fails, so `reason` is not null there.
        // The other branch replaces null with "accepted", since a std::string must not be built
        // from a null pointer.
        if (!c.reason)
            EXPECT_EQ(reason, nullptr) << reason;
        else
            EXPECT_EQ(std::string(reason ? reason : "accepted"), c.reason);
    }
}

}  // namespace
}  // namespace hd::net
