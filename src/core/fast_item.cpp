/*
 * Builds item records through constructors that delegate down to the one taking all five fields,
 * and draws random identities and coin counts.
 */
#include "core/fast_item.h"

#include "core/fresh_random.h"

#include <bit>
#include <cstdint>

namespace hd {

const FastItem FastItem::none{};

FastItem::FastItem(int index, int type) : FastItem(index, type, 1, 100) {}

FastItem::FastItem(int index, int type, int count, float status)
    : FastItem(index, type, count, status, GetRandomID()) {}

FastItem::FastItem(int index, int type, int count, float status, int identification)
    : index(index), type(type), count(count), status(status), identification(identification) {}

int FastItem::GetRandomID() { return FreshRandom(1, 999999); }

FastItem FastItem::CloneWithOtherId() const {
    FastItem copy = *this;
    copy.identification = FreshRandom(1, 999);
    return copy;
}

void FastItem::SetRandomCountCoint(int min, int max) {
    // The upper bound is exclusive: min 1 and max 4 give 1, 2 or 3.
    if (type == kCoinType) count = FreshRandom(min, max);
}

int FastItem::GetHashCode() const {
    // For the empty item this is -1 ^ -1 ^ 1 ^ 0 ^ 0 = 1.
    return index ^ type ^ count ^ std::bit_cast<int32_t>(status) ^ identification;
}

}  // namespace hd
