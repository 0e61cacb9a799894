/*
 * Draws whole numbers from a range and converts the range to and from JSON.
 */
#include "core/count.h"

namespace hd {

int Count::GetInt(Random& random) const {
    // Truncation comes first, so a range of 2.2 to 2.9 gives 2 without a draw.
    const int low = int(min), high = int(max);
    return low == high ? high : random.Range(low, high);
}

void to_json(nlohmann::ordered_json& j, const Count& c) {
    j = {{"min", c.min}, {"max", c.max}, {"infinity", c.infinity}};
}

void from_json(const nlohmann::ordered_json& j, Count& c) {
    // A missing key keeps the value c already holds.
    c.min = j.value("min", c.min);
    c.max = j.value("max", c.max);
    c.infinity = j.value("infinity", c.infinity);
}

}  // namespace hd
