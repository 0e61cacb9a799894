#pragma once
// Reading a world map file into its records: simdjson's on-demand parser straight into the
// records, then a check of every index and position against the world's size and content.
#include "openworld/map_records.h"
#include "platform/core/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace hd {

/// How many entries each terrain kind lists, for the range checks.
struct KindCounts {
    int enviromentObjects = 0;
    int monumentObjects = 0;
};

/// Bytes the decoder adds after the text for the parser; a `text` with that much spare capacity
/// is decoded without a copy.
inline constexpr size_t kJsonPadding = 64;

/// Decodes `text` (the file `source`). Errors name the file and the entry.
Result<MapSerializable> DecodeMap(std::string text, std::string_view source);

/// Checks the decoded map: `grid` of worldSize² entries, every chunk index, kind, object index
/// and position in range. The error names `source` and the first bad entry.
Result<void> ValidateMap(const MapSerializable& map, int worldSize, const std::vector<KindCounts>& kinds,
                         std::string_view source);

}  // namespace hd
