/*
 * Filters item records that come from outside, using the catalogue's verdict, where an empty
 * problem text means the record is valid. Lists are cut down, equipment arrays are patched in
 * place so positions keep their meaning, and a peer's bytes give either one checked item or an
 * error for the caller to log.
 */
#include "items/record_check.h"

#include "core/core.h"
#include "platform/core/log.h"

#include <fmt/format.h>

namespace hd {

int DropInvalidRecords(std::vector<FastItem>& records, std::string_view where, const InventoryScript& catalogue) {
    const size_t before = records.size();
    std::erase_if(records, [&](const FastItem& item) {
        // Empty records go without a log line but still count in the result: five records with one
        // empty and one invalid return 2 and log once.
        if (item.IsNone()) return true;
        std::string problem = catalogue.RecordProblem(item);
        if (problem.empty()) return false;
        log::Error("{}: dropped an item record: {}", where, problem);
        return true;
    });
    return int(before - records.size());
}

void RepairEquipment(std::vector<FastItem>& equipment, int length, std::string_view where, const InventoryScript& catalogue) {
    if (int(equipment.size()) != length) {
        log::Error("{}: equipment has {} positions, expected {}", where, equipment.size(), length);
        equipment.resize(size_t(length), FastItem::none);
    }
    for (FastItem& item : equipment) {
        std::string problem = catalogue.RecordProblem(item);
        if (problem.empty()) continue;
        log::Error("{}: emptied an equipment position: {}", where, problem);
        item = FastItem::none;
    }
}

Result<FastItem> ReadPeerItem(ByteView bytes, const InventoryScript& catalogue, std::optional<TypeItem> expected,
                              bool allowEmpty) {
    auto item = Core::FromByteArray<FastItem>(bytes);
    if (!item) return Error{"unreadable item: " + item.error()};
    // Tested before the catalogue check, so `allowEmpty` alone decides what happens to an empty
    // item.
    if (item->IsNone()) {
        if (allowEmpty) return *item;
        return Error{"an empty item where one is needed"};
    }
    if (std::string problem = catalogue.RecordProblem(*item); !problem.empty()) return Error{problem};
    if (expected && item->type != int(*expected)) return Error{fmt::format("item {} is not of the expected kind", item->index)};
    return *item;
}

}  // namespace hd
