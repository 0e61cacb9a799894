// libFuzzer entry (clang, fuzz preset): one input through the decoder and the datagram
// check. Run as `fuzz_net_input -max_total_time=600` for a long coverage-guided search.
#include "fuzz_inputs.h"

#include "platform/net/detail/datagram_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace hd::net;
    if (!fuzz::DecodeRoundTrips({data, size})) __builtin_trap();
    CheckDatagram({data, size}, DatagramLimits{});
    return 0;
}
