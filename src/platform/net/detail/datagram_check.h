#pragma once
// Structural check of a raw ENet datagram before ENet parses it. The ENet shipped by
// Debian (1.3.17) trusts fragment headers too much (zero-length fragments, more fragments
// than bytes); the server runs every datagram through this check and drops failures.
#include <cstddef>
#include <cstdint>
#include <span>

namespace hd::net {

struct DatagramLimits {
    size_t maximumPacketSize = 64 * 1024;  ///< largest reassembled packet accepted
    size_t channelLimit = 2;               ///< channels a peer may use
    bool checksum = false;                 ///< datagrams carry a 32-bit checksum
};

/// Null if the datagram is well formed, else a short reason ("fragment count exceeds length").
const char* CheckDatagram(std::span<const uint8_t> datagram, const DatagramLimits& limits);

}  // namespace hd::net
