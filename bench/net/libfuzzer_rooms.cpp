// libFuzzer entry (clang, fuzz preset): one input as a script of several fake peers through
// the room server's handlers on a fake clock. Start a corpus with the built-in scripts:
//   fuzz_room_script --write-seeds=CORPUS   then   fuzz_room_script -runs=1000000 CORPUS
#include "fuzz_rooms.h"

#include "platform/core/log.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    hd::log::SetStderr(false);  // a line per join and leave would cost more than the handlers
    const char* flag = "--write-seeds=";
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], flag, std::strlen(flag)) == 0) {
            std::string dir = (*argv)[i] + std::strlen(flag);
            int n = 0;
            for (const auto& seed : hd::net::fuzz::RoomScriptSeeds())
                std::ofstream(dir + "/seed" + std::to_string(n++), std::ios::binary)
                    .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
            std::exit(0);
        }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!hd::net::fuzz::RunRoomScript({data, size})) __builtin_trap();
    return 0;
}
