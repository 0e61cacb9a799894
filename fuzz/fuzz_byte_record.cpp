// The byte form of records (network payloads, record files): bytes from a peer read as each
// record kind; whatever reads must write and read back.
#include "core/fast_item.h"
#include "core/saved_game.h"
#include "fuzz_target.h"
#include "persistence/brim_vector.h"
#include "persistence/byte_array.h"
#include "platform/core/log.h"

#include <cstdlib>

using namespace hd;

namespace {

template <typename T>
void ReadAndRoundTrip(ByteView bytes) {
    auto record = FromByteArray<T>(bytes);
    if (!record) return;
    const Bytes again = ToByteArray(*record);
    if (!FromByteArray<T>(again)) std::abort();  // a record the game wrote that it cannot read
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const ByteView bytes(data + 1, size - 1);
    switch (data[0] % 4) {
        case 0: ReadAndRoundTrip<FastItem>(bytes); break;
        case 1: ReadAndRoundTrip<BrimVector>(bytes); break;
        case 2: ReadAndRoundTrip<PlayerStatic>(bytes); break;
        default: ReadAndRoundTrip<GameState>(bytes); break;
    }
    return 0;
}
