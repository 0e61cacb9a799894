#pragma once
// Inputs for fuzzing the message decoder and the datagram check: valid seeds and random
// mutations of them, plus plain random bytes. Shared by the fuzz test and the long fuzz run.
#include "platform/net/detail/values.h"

#include <random>
#include <span>
#include <vector>

namespace hd::net::fuzz {

/// Encoded messages of every type.
std::vector<Bytes> MessageSeeds();
/// ENet datagrams of the kinds a client sends (ping, send, fragment, connect).
std::vector<Bytes> DatagramSeeds();

/// Half the time a mutated seed (flips, overwrites, cuts, insertions, splices), else random bytes.
Bytes NextInput(std::mt19937& random, const std::vector<Bytes>& seeds);

struct Totals {
    size_t inputs = 0;
    size_t accepted = 0;
};
/// One input through the decoder: true unless it decodes to a message that does not
/// encode to bytes that decode to the same bytes again.
bool DecodeRoundTrips(std::span<const uint8_t> input);
/// Feeds `count` inputs to the decoder; a decoded message must encode to bytes that decode
/// to the same bytes again. Returns false (and stops) at the first input that breaks that.
bool FuzzDecoder(uint32_t seed, size_t count, Totals& totals);
/// Feeds `count` inputs to the datagram check.
void FuzzDatagramCheck(uint32_t seed, size_t count, Totals& totals);

}  // namespace hd::net::fuzz
