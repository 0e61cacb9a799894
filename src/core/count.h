#pragma once
// A range of values: durability and damage ranges, spawn counts, room counts and sides.
#include "platform/core/random.h"

#include <nlohmann/json.hpp>

namespace hd {

struct Count {
    float min = 5;
    float max = 10;
    bool infinity = false;  ///< marks an unlimited value, such as durability that never wears

    /// A uniform real in [min, max].
    float GetCount(Random& random) const { return random.Range(min, max); }
    /// A uniform whole number in [min, max) with both bounds truncated, or max when they are equal.
    int GetInt(Random& random) const;
    /// Largest and smallest value GetInt can give.
    int LargestInt() const { return int(min) < int(max) ? int(max) - 1 : int(min); }
    int SmallestInt() const { return int(min); }
};

void to_json(nlohmann::ordered_json& j, const Count& c);
void from_json(const nlohmann::ordered_json& j, Count& c);

}  // namespace hd
