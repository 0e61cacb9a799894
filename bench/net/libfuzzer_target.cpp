// libFuzzer entry (clang builds only): one input through the decoder and the datagram
// check. Run as `fuzz_net_input -max_total_time=600` for a long coverage-guided search.
#include "platform/net/detail/datagram_check.h"
#include "platform/net/detail/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace hd::net;
    auto decoded = proto::Decode({data, size});
    if (decoded) {
        // What decodes must encode to bytes that decode to the same bytes again.
        Bytes again = proto::Encode(*decoded);
        auto redecoded = proto::Decode(again);
        if (!redecoded || proto::Encode(*redecoded) != again) __builtin_trap();
    }
    CheckDatagram({data, size}, DatagramLimits{});
    return 0;
}
