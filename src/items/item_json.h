#pragma once
// Reading one item kind from its catalogue entry.
#include "items/item.h"
#include "platform/core/result.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hd {

/// Names a recipe entry refers to, resolved once the whole catalogue is read.
struct ItemReferences {
    std::string product;
    std::vector<std::pair<int, std::string>> ingredients;  // count, item name
};

/// The kind described by `entry` ("class" picks the kind). Unknown fields and wrong
/// types are errors naming the field.
Result<std::unique_ptr<Item>> ItemFromJson(const nlohmann::ordered_json& entry, ItemReferences& references);

}  // namespace hd
