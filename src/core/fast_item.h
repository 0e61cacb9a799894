#pragma once
// The item instance record held by inventories, slots, containers, saved games and network
// messages: which kind (catalogue position and type) and what differs between copies.
#include "persistence/record.h"

#include <cstddef>

namespace hd {

/// The `TypeItem` value of money, the only kind whose stack size is drawn.
inline constexpr int kCoinType = 5;

struct FastItem {
    int index = -1;           ///< catalogue position of the kind; -1 for the empty item
    int type = -1;            ///< the kind's TypeItem value; -1 for the empty item
    int count = 1;            ///< units in this stack
    float status = 0;         ///< durability (100 for kinds that do not wear; 0 = broken)
    int identification = 0;   ///< random identity telling apart otherwise equal copies

    /// The empty item: index -1, type -1, count 1, status 0, identification 0.
    static const FastItem none;

    FastItem() = default;
    /// Count 1, status 100, new random identity.
    FastItem(int index, int type);
    /// New random identity.
    FastItem(int index, int type, int count, float status);
    FastItem(int index, int type, int count, float status, int identification);

    /// Same five values, same identity.
    FastItem Clone() const { return *this; }
    /// Same values with a new identity in 1..998.
    FastItem CloneWithOtherId() const;
    bool IsNone() const { return *this == none; }
    /// A coin stack gets a uniform count in [min, max); other kinds are left alone.
    void SetRandomCountCoint(int min, int max);

    /// All five fields equal; `status` compared exactly.
    bool operator==(const FastItem&) const = default;
    /// Exclusive-or of the fields' hashes (ints as themselves, the float as its bits).
    int GetHashCode() const;

    /// A uniform whole number in [1, 999999) from a freshly seeded generator.
    static int GetRandomID();

    HD_RECORD(FastItem, index, type, count, status, identification)
};

}  // namespace hd

template <>
struct std::hash<hd::FastItem> {
    size_t operator()(const hd::FastItem& item) const noexcept { return size_t(unsigned(item.GetHashCode())); }
};
