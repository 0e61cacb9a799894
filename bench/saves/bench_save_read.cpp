// Reading a late-game saved state (the open world's whole 1024 x 1024 fog of war, a full
// inventory, many saved containers): the game's direct reader against the document tree
// reader (parse into a tree, then convert), side by side in alternating rounds of one run.
// Prints each one's peak heap above what was held before it and its time, then the ratios.
// Heap bytes are counted by this program's own operator new and delete.
#include "core/saved_game.h"
#include "persistence/persistence.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

std::atomic<size_t> heldBytes{0};
std::atomic<size_t> peakBytes{0};

void Count(void* p) {
    if (!p) return;
    const size_t held = heldBytes.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    size_t peak = peakBytes.load();
    while (held > peak && !peakBytes.compare_exchange_weak(peak, held)) {
    }
}

}  // namespace

void* operator new(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    Count(p);
    return p;
}
void operator delete(void* p) noexcept {
    if (p) heldBytes.fetch_sub(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

using namespace hd;

GameState LateGame() {
    GameState state;
    state.date = "12/24/2026 18:00:00";
    PlayerStatic& player = state.playerStatic;
    player.MapFog.resize(1024 * 1024);
    for (size_t i = 0; i < player.MapFog.size(); ++i) player.MapFog[i] = (i / 1024 + i % 1024) % 7 < 3 ? 1 : 0;
    for (int i = 0; i < 120; ++i) player.items.push_back(FastItem(i % 90, i % 7, 1 + i % 20, float(i % 100), 1000 + i));
    player.equipItem = std::vector<FastItem>(8, FastItem::none);
    for (int c = 0; c < 400; ++c) {
        ObjectsStatic box{"container_" + std::to_string(c), "12/24/2026", {}};
        for (int i = 0; i < 12; ++i) box.items.push_back(FastItem(i * 7 % 90, i % 7, 1 + i, 55.5f, c * 12 + i));
        state.objectsStatics.push_back(std::move(box));
    }
    for (int m = 0; m < 60; ++m) state.monumentsStatics.push_back({"monument_" + std::to_string(m), "12/25/2026", m % 5});
    return state;
}

struct Figures {
    size_t peak = 0;
    double ms = 0;
};

/// Reads the state once; the peak counts the read state itself, as the game holds it after.
template <typename Read>
Figures Measure(Read read, bool& same, const std::string& expected) {
    const size_t before = heldBytes.load();
    peakBytes.store(before);
    const auto start = std::chrono::steady_clock::now();
    std::optional<GameState> state = read();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const Figures figures{peakBytes.load() - before, ms};
    same = same && state && WriteCompactJson(*state) == expected;
    return figures;
}

}  // namespace

int main() {
    const std::string text = WriteCompactJson(LateGame());
    std::vector<Figures> tree, direct;
    bool same = true;
    for (int round = 0; round < 6; ++round) {
        // Each side goes first in turn.
        for (int side = 0; side < 2; ++side) {
            if ((round + side) % 2 == 0) {
                tree.push_back(Measure([&]() -> std::optional<GameState> { return Json::parse(text).get<GameState>(); },
                                       same, text));
            } else {
                direct.push_back(Measure(
                    [&]() -> std::optional<GameState> {
                        auto read = ReadRecordJson<GameState>(text);
                        if (!read) return std::nullopt;
                        return std::move(*read);
                    },
                    same, text));
            }
        }
    }
    auto median = [](std::vector<Figures> v, auto field) {
        std::sort(v.begin(), v.end(), [&](const Figures& a, const Figures& b) { return a.*field < b.*field; });
        return v[v.size() / 2].*field;
    };
    const double mb = 1024.0 * 1024.0;
    std::printf("saved state: %.2f MB of JSON\n", double(text.size()) / mb);
    std::printf("tree reader:   peak heap %.1f MB (%.1fx the text), %.1f ms\n", double(median(tree, &Figures::peak)) / mb,
                double(median(tree, &Figures::peak)) / double(text.size()), median(tree, &Figures::ms));
    std::printf("direct reader: peak heap %.1f MB (%.1fx the text), %.1f ms\n", double(median(direct, &Figures::peak)) / mb,
                double(median(direct, &Figures::peak)) / double(text.size()), median(direct, &Figures::ms));
    std::printf("ratio direct / tree: peak heap %.2f, time %.2f\n",
                double(median(direct, &Figures::peak)) / double(median(tree, &Figures::peak)),
                median(direct, &Figures::ms) / median(tree, &Figures::ms));
    if (!same) std::printf("the two readers gave different states\n");
    return same ? 0 : 1;
}
