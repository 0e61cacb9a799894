/*
 * Builds one GameState in memory whose values come from constants and loop counters, so the
 * benches that include it work on the same record. It is made afresh on each call and returned by
 * value.
 */
#pragma once
// A late-game saved state: a full inventory, many containers and monuments, a fog map.
#include "core/saved_game.h"

#include <string>

namespace hd {

inline GameState LargeState() {
    GameState state;
    state.date = "12/22/2026 10:00:00";
    PlayerStatic& player = state.playerStatic;
    for (int i = 0; i < 300; ++i) player.items.push_back(FastItem(i % 90, i % 10, 1 + i % 20, 37.5f + i, 1000 + i));
    for (int i = 0; i < 40; ++i) player.blueprints.push_back(FastItem(100 + i, 8, 1, 100, 5000 + i));
    // Copies the first eight items, so the loop that fills the inventory has to run before this.
    // The copies repeat the identification numbers of the originals, 1000 to 1007.
    player.equipItem.assign(player.items.begin(), player.items.begin() + 8);
    player.abilities.assign(12, 3);
    player.MapFog.assign(128 * 128, 1);
    for (int c = 0; c < 60; ++c) {
        ObjectsStatic container{"3_" + std::to_string(c), "12/23/2026", {}};
        for (int i = 0; i < 20; ++i) container.items.push_back(FastItem(i, 7, i + 1, 100, c * 100 + i));
        state.AddObjectStatic(std::move(container));
    }
    for (int m = 0; m < 30; ++m) state.AddMonumentStatic({"monument_" + std::to_string(m), "12/24/2026", m % 5});
    return state;
}

}  // namespace hd
