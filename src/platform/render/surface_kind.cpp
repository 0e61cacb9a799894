/*
 * Converts surface kinds to and from their content names, using one table for both directions.
 */
#include "platform/render/surface_kind.h"

#include <array>
#include <cstddef>

namespace hd {
namespace {

// Indexed by the enum's value, so the names must stay in the order of the enumerators.
constexpr std::array<std::string_view, size_t(SurfaceKind::count)> kNames = {
    "none", "concrete", "tiles", "paintedMetal", "rustedMetal", "wood", "fabric", "skin", "soil", "grass", "asphalt"};

}  // namespace

std::optional<SurfaceKind> SurfaceKindFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return SurfaceKind(i);
    return std::nullopt;
}

std::string_view SurfaceKindName(SurfaceKind kind) {
    return size_t(kind) < kNames.size() ? kNames[size_t(kind)] : "none";
}

}  // namespace hd
