// Random and mutated inputs through the decoder and the datagram check; run under the
// sanitizers, a crash, leak or out-of-bounds read fails the test.
#include "fuzz_inputs.h"
#include "fuzz_rooms.h"

#include "platform/net/detail/datagram_check.h"
#include "platform/net/detail/protocol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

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

TEST(Fuzz, RoomHandlersSurviveMutatedScriptsOfSeveralPeers) {
    std::mt19937 random(3);
    const std::vector<Bytes> seeds = RoomScriptSeeds();
    for (const Bytes& seed : seeds) ASSERT_TRUE(RunRoomScript(seed)) << "the seed itself breaks the accounting";
    for (int i = 0; i < 3000; ++i) {
        Bytes script = NextInput(random, seeds);
        ASSERT_TRUE(RunRoomScript(script)) << "input " << i << " broke the server's byte accounting";
    }
}

TEST(Fuzz, LobbyCodecsSurviveMutatedInputsAndRoundTrip) {
    std::mt19937 random(4);
    const std::vector<Bytes> seeds = CodecSeeds();
    for (int i = 0; i < 50000; ++i) {
        Bytes input = NextInput(random, seeds);
        ASSERT_TRUE(RunCodecs(input)) << "input " << i;
    }
}

// The stored corpora (inputs the coverage-guided runs kept) through the same checks as the
// libFuzzer targets: a short smoke of each target in every build, with or without clang.
TEST(Fuzz, StoredCorporaPassEveryTarget) {
    struct Target {
        const char* dir;
        std::function<bool(std::span<const uint8_t>)> run;
    };
    const Target targets[] = {
        {"input", [](std::span<const uint8_t> in) { return CheckDatagram(in, DatagramLimits{}), DecodeRoundTrips(in); }},
        {"rooms", RunRoomScript},
        {"codecs", RunCodecs},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.dir);
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(HD_FUZZ_CORPUS_DIR) / target.dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            Bytes input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_TRUE(target.run(input)) << entry.path();
            ++files;
        }
        EXPECT_GT(files, 0u) << "the corpus is missing";
    }
}

TEST(Fuzz, SeedsAreValid) {
    for (const Bytes& seed : MessageSeeds()) EXPECT_TRUE(proto::Decode(seed).ok());
    for (const Bytes& seed : DatagramSeeds()) EXPECT_EQ(CheckDatagram(seed, DatagramLimits{}), nullptr);
}

}  // namespace
}  // namespace hd::net::fuzz
