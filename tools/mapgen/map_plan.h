#pragma once
// Turns relaxed Voronoi cells and the world content into a map: chunks, the unit grid,
// monuments, roads, placed objects and the free spawn area.
#include "openworld/map_records.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace mapgen {

struct PlanOptions {
    int size = 1024;
    int sites = 2048;
    int chunkSpacing = 64;
    int lloydIterations = 2;
    uint64_t seed = 1;
};

/// The whole map for `content` (the world content file). Same options, same map.
hd::MapSerializable PlanMap(const nlohmann::json& content, const PlanOptions& options);

/// The map file text: compact JSON with the records' field names, `gridFog` all zeros.
std::string WriteMapJson(const hd::MapSerializable& map);

}  // namespace mapgen
