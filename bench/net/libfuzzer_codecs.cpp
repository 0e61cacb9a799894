// libFuzzer entry (clang, fuzz preset): one input through the room-list and property codecs,
// the room-name parser and the nickname cleaner.
#include "fuzz_rooms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!hd::net::fuzz::RunCodecs({data, size})) __builtin_trap();
    return 0;
}
