#pragma once
// A part of a low-poly model: a box, sphere or cylinder of a given size and colour drawn on its
// object. Enemy, weapon, projectile and bag templates are built from these.
#include "platform/core/engine.h"
#include "platform/render/primitives.h"
#include "platform/render/surface_kind.h"

#include <string>

namespace hd {

class Registry;

class PrimitivePart : public Component {
public:
    PrimitiveType shape = PrimitiveType::Cube;
    Vec3 size{1, 1, 1};
    Color color{0.5f, 0.5f, 0.5f, 1};
    /// Drawn at full colour whatever the light (glowing heads of bullets).
    bool unlit = false;
    /// Light of its own over the lit colour (a boss's marked head); black for none.
    Color glow{0, 0, 0, 1};
    /// The procedural surface the colour tints ("concrete", "wood", ...); none for a plain colour.
    SurfaceKind surface = SurfaceKind::none;
    /// Maps the surface by world position rather than the shape's UVs: for large parts that
    /// never move (a course's floor and walls), so one repeat does not stretch across them.
    bool triplanar = false;

    static void Register(Registry& registry);
    void Awake() override;
};

/// A piece of a model worn on a named part of a figure ("Body/ArmL", "LegL"): whoever dresses
/// the figure moves it onto that part, so a sleeve or a boot follows the limb.
class WornOn : public Component {
public:
    std::string part;
};

/// Registers the render components templates may name (PrimitivePart, WornOn, LineRenderer,
/// ParticleSystem).
void RegisterRenderTypes(Registry& registry);

}  // namespace hd
