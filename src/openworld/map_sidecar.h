#pragma once
// The binary copy of a map file that the map tool writes beside its JSON
// ("Maps/<name>.records.bin"): the same records in fixed-width little-endian fields, read in a
// few milliseconds instead of decoding the JSON text.
//
// Its header records the byte size and SHA-256 of the JSON text it was made from, and a SHA-256
// of its own records. At load the JSON file's size on disk is compared (without reading it) and
// the records' hash is checked; any difference means the copy is not the JSON's and the loader
// decodes the JSON instead.
#include "openworld/map_records.h"
#include "platform/core/result.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hd {

/// What a sidecar says about the JSON it was made from.
struct SidecarStamp {
    uint64_t jsonSize = 0;
    std::array<uint8_t, 32> jsonSha256{};
};

/// The sidecar of `map`, made from the JSON text `json`.
std::string WriteMapSidecar(const MapSerializable& map, std::string_view json);

/// The stamp in a sidecar's header, or an error when `bytes` is no sidecar of this format.
Result<SidecarStamp> ReadSidecarStamp(std::span<const uint8_t> bytes, std::string_view source);

/// The records of the sidecar `bytes` (the file `source`), whose JSON is `jsonSize` bytes long
/// now. Fails, naming the file, when the copy was made from a JSON of another size, when its
/// records do not match their hash, or when it is cut short or malformed.
Result<MapSerializable> ReadMapSidecar(std::span<const uint8_t> bytes, uint64_t jsonSize, std::string_view source);

}  // namespace hd
