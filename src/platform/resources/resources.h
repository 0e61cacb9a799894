#pragma once
// Content by path without extension ("Localization", "Items/Axe"), looked up in the
// content folder and then in the build's generated-content folder.
#include "platform/core/result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace hd::resources {

/// Folders searched in order; defaults to { HD_CONTENT_DIR, HD_GENERATED_DIR }. Set them at
/// start-up (or in a test), before anything loads.
void SetRoots(std::vector<std::filesystem::path> roots);
const std::vector<std::filesystem::path>& Roots();

/// The file a resource path names ("Items/Axe" -> ".../content/Items/Axe.json"), or an error
/// naming the path when no root holds it.
Result<std::filesystem::path> Locate(std::string_view path);

Result<std::string> LoadText(std::string_view path);
Result<std::vector<uint8_t>> LoadBytes(std::string_view path);
/// Parsed JSON keeping key order; a parse error names the file, line and column.
Result<nlohmann::ordered_json> LoadJson(std::string_view path);
/// JSON text of a resource named `source`, parsed as LoadJson does (within the size and
/// nesting limits of platform/core/json_limits.h).
Result<nlohmann::ordered_json> ParseJson(std::string_view text, const std::string& source);
/// Rows of a CSV resource, quoted fields allowed.
Result<std::vector<std::vector<std::string>>> LoadCsv(std::string_view path);

/// Resource paths (without extension) of every file under a folder path, sorted.
std::vector<std::string> List(std::string_view folder);

/// Makes one kind of object (picture, clip, material, mesh) from a resource path. Render and
/// audio register theirs at start-up; until then loading that kind is an error.
template <typename T>
using Loader = std::function<Result<std::shared_ptr<T>>(std::string_view path)>;

namespace detail {
using AnyLoader = std::function<Result<std::shared_ptr<void>>(std::string_view path)>;
void RegisterLoader(std::type_index type, AnyLoader loader);
bool HasLoader(std::type_index type);
Result<std::shared_ptr<void>> Load(std::type_index type, std::string_view path);
}  // namespace detail

/// Sets (or replaces) the loader of T.
template <typename T>
void RegisterLoader(Loader<T> loader) {
    detail::RegisterLoader(
        typeid(T), [loader = std::move(loader)](std::string_view path) -> Result<std::shared_ptr<void>> {
            auto made = loader(path);
            if (!made) return Error{made.error()};
            return std::shared_ptr<void>(std::move(made).value());
        });
}

template <typename T>
bool HasLoader() {
    return detail::HasLoader(typeid(T));
}

/// The T a path names, made by T's loader on first use and shared afterwards (so two
/// renderers naming one material get the same object). Errors name the path.
template <typename T>
Result<std::shared_ptr<T>> Load(std::string_view path) {
    auto loaded = detail::Load(typeid(T), path);
    if (!loaded) return Error{loaded.error()};
    return std::static_pointer_cast<T>(std::move(loaded).value());
}

/// Forgets every object Load has shared (objects still held elsewhere stay alive).
void ClearCache();

}  // namespace hd::resources
