#pragma once
// What every fuzz target defines: libFuzzer's entry point. Built with clang's libFuzzer in the
// fuzz preset, and with plain_driver.cpp (every stored input plus a bounded set of mutations)
// everywhere else, so the test suite runs each target as a short smoke test.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
