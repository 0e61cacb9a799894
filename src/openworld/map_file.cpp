/*
 * Chooses between the two forms of a map. FromSidecar answers with nothing on any trouble, which
 * merely sends LoadMapFile to the JSON, whereas trouble with the JSON ends the load. The JSON must
 * be found even when the sidecar is used, because its size is what the sidecar's stamp is compared
 * with. Records from either form go through the same ValidateMap.
 */
#include "openworld/map_file.h"

#include "openworld/map_sidecar.h"
#include "platform/core/log.h"
#include "platform/resources/resources.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace hd {
namespace {

/// The whole file in one read (the sidecar is a few megabytes).
std::optional<std::vector<uint8_t>> ReadWhole(const std::filesystem::path& file) {
    // With an error code, file_size reports a missing file here instead of throwing.
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt;
    std::vector<uint8_t> bytes(size);
    std::ifstream in(file, std::ios::binary);
    // A read that delivers fewer than `size` bytes counts as a failure.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) return std::nullopt;
    return bytes;
}

/// The sidecar's records, or nothing (logged) when there is none or it is not the JSON's.
std::optional<MapSerializable> FromSidecar(const std::string& name, const std::filesystem::path& json) {
    const std::string path = "Maps/" + name + ".records.bin";
    auto file = resources::Locate(path);
    if (!file) return std::nullopt;  // no sidecar was built: the JSON is the map
    std::error_code ec;
    const uint64_t jsonSize = std::filesystem::file_size(json, ec);
    const auto bytes = ReadWhole(*file);
    if (ec || !bytes) {
        log::Info("Map \"{}\": cannot read {}; the JSON is read instead", name, (ec ? json : *file).string());
        return std::nullopt;
    }
    auto map = ReadMapSidecar(*bytes, jsonSize, file->string());
    if (!map) {
        log::Info("{}; the JSON is read instead", map.error());
        return std::nullopt;
    }
    return std::move(*map);
}

}  // namespace

Result<MapSerializable> LoadMapFile(const std::string& name, int worldSize, const std::vector<KindCounts>& kinds) {
    const std::string jsonPath = "Maps/" + name + ".json";
    auto json = resources::Locate(jsonPath);
    if (!json) return Error{json.error()};
    std::optional<MapSerializable> map = FromSidecar(name, *json);
    // Follows the form actually used, so that a validation error names the right file.
    std::string source = "Maps/" + name + ".records.bin";
    if (!map) {
        source = jsonPath;
        auto text = resources::LoadText(jsonPath);
        if (!text) return Error{text.error()};
        auto decoded = DecodeMap(std::move(*text), jsonPath);
        if (!decoded) return Error{decoded.error()};
        map = std::move(*decoded);
    }
    if (auto valid = ValidateMap(*map, worldSize, kinds, source); !valid) return Error{valid.error()};
    // Neither the decoder nor the sidecar fills in these two, so they are set for both here.
    map->worldSize = worldSize;
    map->name = name;
    return std::move(*map);
}

}  // namespace hd
