#pragma once
// Content by path without extension ("Localization", "Items/Axe"), looked up in the
// content folder and then in the build's generated-content folder.
#include "platform/core/result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hd::resources {

/// Folders searched in order; defaults to { HD_CONTENT_DIR, HD_GENERATED_DIR }.
void SetRoots(std::vector<std::filesystem::path> roots);
const std::vector<std::filesystem::path>& Roots();

/// The file a resource path names ("Items/Axe" -> ".../content/Items/Axe.json"), or an error
/// naming the path when no root holds it.
Result<std::filesystem::path> Locate(std::string_view path);

Result<std::string> LoadText(std::string_view path);
Result<std::vector<uint8_t>> LoadBytes(std::string_view path);
/// Parsed JSON keeping key order; a parse error names the file, line and column.
Result<nlohmann::ordered_json> LoadJson(std::string_view path);
/// Rows of a CSV resource, quoted fields allowed.
Result<std::vector<std::vector<std::string>>> LoadCsv(std::string_view path);

/// Resource paths (without extension) of every file under a folder path, sorted.
std::vector<std::string> List(std::string_view folder);

}  // namespace hd::resources
