#pragma once
// Checks the authored item content: the catalogue, every loot table and the localisation
// keys they use. The game's --check-content flag runs it.
#include <string>
#include <vector>

namespace hd {

/// Every authoring error found, each naming its file, entry and field; empty when all is well.
/// `loadingOnly`: only what keeps the game from starting (a catalogue or loot table that
/// cannot be read), not what it plays on with (localisation rows, empty tables).
std::vector<std::string> CheckItemContent(bool loadingOnly = false);

}  // namespace hd
