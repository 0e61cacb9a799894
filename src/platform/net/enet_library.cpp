/*
 * Starts ENet once per process; later calls return the stored result, so a failure is not retried.
 */
#include "platform/net/detail/enet_library.h"

#include <enet/enet.h>

#include <cstdlib>

namespace hd::net {

bool EnetLibrary::Acquire() {
    static const bool ready = [] {
        if (enet_initialize() != 0) return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ready;
}

}  // namespace hd::net
