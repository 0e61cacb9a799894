#pragma once
// Checks the authored item content: the catalogue, every loot table and the localisation
// keys they use. The game's --check-content flag runs it.
#include <string>
#include <vector>

namespace hd {

/// Every authoring error found, each naming its file and entry; empty when all is well.
std::vector<std::string> CheckItemContent();

}  // namespace hd
