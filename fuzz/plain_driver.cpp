// Runs a fuzz target without libFuzzer: every file of the folders given, then for each a
// fixed number of deterministic mutations (byte flips, cuts, repeats, inserted brackets).
// Exit 0 when every input returns; a fault is caught by the sanitizers as in a fuzzing run.
#include "fuzz_target.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kMutationsPerInput = 300;

void Run(const std::string& bytes) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string Mutate(std::string bytes, std::mt19937& random) {
    const int steps = 1 + int(random() % 4);
    for (int s = 0; s < steps; ++s) {
        const size_t at = bytes.empty() ? 0 : random() % bytes.size();
        switch (random() % 6) {
            case 0: if (!bytes.empty()) bytes[at] = char(bytes[at] ^ (1 << (random() % 8))); break;
            case 1: bytes.resize(at); break;
            case 2: bytes.insert(at, bytes.substr(at, random() % 64)); break;
            case 3: bytes.insert(at, std::string(1 + random() % 200, "[{\"0-9e"[random() % 7])); break;
            case 4: if (!bytes.empty()) bytes[at] = char(random()); break;
            default: bytes.insert(at, "1e400"); break;
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else {
            files.push_back(path);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER_OR_FILE...\n", argv[0]);
        return 2;
    }
    std::mt19937 random(12345);
    size_t inputs = 0;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        Run(bytes);
        ++inputs;
        for (int m = 0; m < kMutationsPerInput; ++m, ++inputs) Run(Mutate(bytes, random));
    }
    std::printf("%zu inputs from %zu stored ones ran without a fault\n", inputs, files.size());
    return 0;
}
