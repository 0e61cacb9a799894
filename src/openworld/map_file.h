#pragma once
// A world map by name ("Valley"): its binary records when they are the JSON's, else the JSON
// decoded; either way checked against the world's size and terrain kinds.
#include "openworld/map_decode.h"

#include <string>

namespace hd {

/// Reads "Maps/<name>": the sidecar "Maps/<name>.records.bin" when its stamp matches the JSON
/// file's size and its records their hash (a mismatch is logged and the JSON read instead), or
/// "Maps/<name>.json". The map is range-checked and carries `name` and `worldSize`.
Result<MapSerializable> LoadMapFile(const std::string& name, int worldSize, const std::vector<KindCounts>& kinds);

}  // namespace hd
