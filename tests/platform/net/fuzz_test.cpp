// Random and mutated inputs through the decoder and the datagram check; run under the
// sanitizers, a crash, leak or out-of-bounds read fails the test.
#include "fuzz_inputs.h"

#include "platform/net/detail/datagram_check.h"
#include "platform/net/detail/protocol.h"

#include <gtest/gtest.h>

namespace hd::net::fuzz {
namespace {

constexpr size_t kInputs = 120000;

TEST(Fuzz, DecoderSurvivesMutatedInputsAndReencodesWhatItAccepts) {
    Totals totals;
    EXPECT_TRUE(FuzzDecoder(1, kInputs, totals)) << "a decoded message did not re-encode stably";
    EXPECT_GT(totals.accepted, 0u) << "mutations never produced a valid message; the seeds are broken";
}

TEST(Fuzz, DatagramCheckSurvivesMutatedInputs) {
    Totals totals;
    FuzzDatagramCheck(2, kInputs, totals);
    EXPECT_GT(totals.accepted, 0u);
    EXPECT_LT(totals.accepted, totals.inputs);
}

TEST(Fuzz, SeedsAreValid) {
    for (const Bytes& seed : MessageSeeds()) EXPECT_TRUE(proto::Decode(seed).ok());
    for (const Bytes& seed : DatagramSeeds()) EXPECT_EQ(CheckDatagram(seed, DatagramLimits{}), nullptr);
}

}  // namespace
}  // namespace hd::net::fuzz
