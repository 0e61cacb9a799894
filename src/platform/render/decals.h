#pragma once
// Marks left on surfaces: bullet holes, blood and scorch. Each kind has a bounded pool (the
// oldest mark of a kind gives way to a new one) and every mark fades out at the end of its
// life. The pool is a component of the scene, so a level change takes its marks with it.
// Drawn by the renderer as flat quads on their surface that darken what lies beneath
// (multiplied into the lit picture), so a mark in the dark stays dark.
#include "platform/core/object.h"
#include "platform/core/random.h"

#include <array>
#include <vector>

namespace hd {

enum class DecalKind { bulletHole, blood, scorch, count };

struct Decal {
    DecalKind kind = DecalKind::bulletHole;
    Vec3 position{0};
    Vec3 normal{0, 1, 0};  ///< unit, out of the surface
    float size = 0.1f;     ///< across, world units
    float spin = 0;        ///< radians about the normal
    Color color;           ///< the mark at full strength (display colour)
    float age = 0;
    float lifetime = 1;
};

/// A soft dark patch on the ground under a character, drawn where there are no shadow maps
/// (Low); the object's origin is at its feet.
class GroundShadow : public Component {
public:
    float radius = 0.45f;
};

class DecalPool : public Component {
public:
    /// The active scene's pool, made on first use.
    static DecalPool& In(Engine& engine);

    /// Most marks alive at once, per kind.
    std::array<int, size_t(DecalKind::count)> capacity{64, 48, 12};
    /// Seconds a mark of each kind lasts; it fades over the last `fadeFraction` of them.
    std::array<float, size_t(DecalKind::count)> lifetime{30, 45, 60};
    float fadeFraction = 0.3f;

    /// Leaves a mark at `point` on a surface facing `normal` (any length but zero; a zero
    /// normal marks a floor). The kind's look sets the colour and, unless given, the size.
    const Decal& Add(DecalKind kind, Vec3 point, Vec3 normal, float size = 0);
    void Update() override;
    void Advance(float dt);

    const std::vector<Decal>& decals() const { return decals_; }
    int CountOf(DecalKind kind) const;
    /// 1 over most of a mark's life, falling to 0 over its last `fadeFraction`.
    float Opacity(const Decal& decal) const;
    /// The quad's corners, lifted a hair off the surface so it does not fight it for depth.
    static std::array<Vec3, 4> Corners(const Decal& decal, float size, Vec2 offset = Vec2(0));

private:
    std::vector<Decal> decals_;
    Random random_{0xDECA15ull};  // spins and splatter, apart from the game's own draws
};

}  // namespace hd
