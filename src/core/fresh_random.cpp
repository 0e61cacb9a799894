/*
 * Seeds a new 64-bit generator from two random_device draws per call, then takes one number.
 */
#include "core/fresh_random.h"

#include "platform/core/random.h"

#include <cstdint>
#include <random>

namespace hd {

int FreshRandom(int min, int max) {
    std::random_device device;
    Random random((uint64_t(device()) << 32) | device());
    return random.Range(min, max);
}

}  // namespace hd
