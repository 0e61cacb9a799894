#pragma once
// Procedural surface kinds: each kind's albedo, roughness and normal map drawn from a seed
// with tileable value noise, Worley noise and fractal sums of them. Materials name a kind and
// a tint (their colour); the renderer samples the kind's maps.
#include "platform/render/surface_kind.h"
#include "platform/render/texture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace hd {

struct SurfaceMaps {
    /// Colour to multiply with the material's tint (repeats).
    std::shared_ptr<Texture> albedo;
    /// Tangent-space normal in RGB (0.5 is flat), roughness 0..1 in A (linear, repeats).
    std::shared_ptr<Texture> normalRoughness;
};

/// The maps of a kind, `size` texels square (a power of two), the same for the same seed.
/// Null maps for `none`.
SurfaceMaps GenerateSurface(SurfaceKind kind, uint32_t seed, int size = 128);

/// The game's maps of a kind, generated on first use and shared.
const SurfaceMaps& SurfaceLibrary(SurfaceKind kind);

/// The game's maps of every kind but `none`, in kind order; the kinds not made yet are made
/// side by side on worker threads.
std::vector<const SurfaceMaps*> AllSurfaceMaps();

}  // namespace hd
