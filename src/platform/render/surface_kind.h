#pragma once
// The procedural surface kinds a material can name (their maps are made by the renderer).
#include <optional>
#include <string_view>

namespace hd {

enum class SurfaceKind {
    none, concrete, tiles, paintedMetal, rustedMetal, wood, fabric, skin, soil, grass, asphalt, count
};

/// Content names: "concrete", "tiles", "paintedMetal", "rustedMetal", "wood", "fabric", "skin",
/// "soil", "grass", "asphalt" ("none" for a plain colour).
std::optional<SurfaceKind> SurfaceKindFromName(std::string_view name);
std::string_view SurfaceKindName(SurfaceKind kind);

}  // namespace hd
