#pragma once
// Item records read from a saved game or the network are checked against the catalogue
// before any inventory uses them.
#include "items/catalogue.h"

#include "platform/core/result.h"
#include "persistence/byte_array.h"

#include <optional>
#include <string_view>
#include <vector>

namespace hd {

/// Drops every record that names no kind, has the wrong type or a count below 1, logging
/// each with `where`. Empty records are dropped from lists too. Returns how many were dropped.
int DropInvalidRecords(std::vector<FastItem>& records, std::string_view where, const InventoryScript& catalogue);

/// An equipment array keeps its positions: invalid entries become the empty item, missing
/// positions are added empty and extra ones cut.
void RepairEquipment(std::vector<FastItem>& equipment, int length, std::string_view where, const InventoryScript& catalogue);

/// An item record a peer sent as bytes: readable, and a valid record of the catalogue (see
/// `RecordProblem`), of `expected`'s type when given. The empty item only when `allowEmpty`.
Result<FastItem> ReadPeerItem(ByteView bytes, const InventoryScript& catalogue, std::optional<TypeItem> expected = {},
                              bool allowEmpty = false);

}  // namespace hd
