#pragma once
// A part of a low-poly model: a box, sphere or cylinder of a given size and colour drawn on its
// object. Enemy, weapon, projectile and bag templates are built from these.
#include "platform/core/engine.h"
#include "platform/render/primitives.h"

namespace hd {

class Registry;

class PrimitivePart : public Component {
public:
    PrimitiveType shape = PrimitiveType::Cube;
    Vec3 size{1, 1, 1};
    Color color{0.5f, 0.5f, 0.5f, 1};
    /// Drawn at full colour whatever the light (glowing heads of bullets).
    bool unlit = false;

    static void Register(Registry& registry);
    void Awake() override;
};

/// Registers the render components templates may name (PrimitivePart, LineRenderer, ParticleSystem).
void RegisterRenderTypes(Registry& registry);

}  // namespace hd
