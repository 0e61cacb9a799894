#pragma once
// JSON and byte forms of the published room records, and the checks a received list must pass.
#include "platform/core/result.h"
#include "shelter/layout_records.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <vector>

namespace hd::shelter {

/// Field names as in the records, in their order; enums as numbers.
nlohmann::ordered_json ToJson(const RoomContainerList& list);
/// Reads a list written by ToJson; a missing field or an out-of-range number names where it is.
Result<RoomContainerList> RoomContainerListFromJson(const nlohmann::ordered_json& json);

/// The byte form published in the room property "Rooms": the record byte form of the game's
/// records (the type name and the JSON form, in CBOR), so bytes of another record never read
/// as a room list.
std::vector<uint8_t> ToByteArray(const RoomContainerList& list);
Result<RoomContainerList> RoomContainerListFromBytes(const std::vector<uint8_t>& bytes);

/// What a received list is checked against: the floor's grid and content.
struct LayoutLimits {
    int gridTiles = 0;    ///< tiles per side of the floor's area (grid cells × tiles between cells)
    int maxRooms = 0;     ///< grid cells
    int configCount = 0;  ///< 3 + the floor's ordinary configurations
    std::vector<int> variantsPerEntry;  ///< variants of each catalogue entry, in catalogue order
    int worldUnitsPerTile = 5;
};

/// Refuses a list with impossible sizes, counts, indexes or rectangles outside the grid.
Result<void> ValidateRoomContainerList(const RoomContainerList& list, const LayoutLimits& limits);

}  // namespace hd::shelter
