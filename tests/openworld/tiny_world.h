#pragma once
// Small worlds made by the real map tool from the shipped world content with a smaller size.
#include "openworld/map_records.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace hd::test {

struct TinyWorld {
    std::filesystem::path folder;      ///< resource root: World/world.json and Maps/<name>.json
    std::filesystem::path contentFile;
    nlohmann::json content;
};

/// Writes a copy of the shipped content with `size` and one map "Tiny" and runs the tool on it.
/// `edit` may change the content before the tool runs.
TinyWorld MakeTinyWorld(const std::string& name, int size, int sites, int spacing, uint64_t seed = 7,
                        const std::function<void(nlohmann::json&)>& edit = {});

/// Runs the tool; returns its exit status.
int RunMapTool(const std::string& args);

std::string ReadText(const std::filesystem::path& file);

}  // namespace hd::test
