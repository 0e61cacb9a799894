#include "combat/surface_sounds.h"

#include "combat/effects.h"
#include "platform/physics/colliders.h"

namespace hd {

const AudioMix& StepSoundAt(Engine& engine, Vec3 feet, const GameObject& walker, Surface fallback) {
    // From a little above the soles, so a foot sunk into the floor still finds it.
    const auto ground = GroundBelow(engine, feet + Vec3(0, 0.3f, 0), 1.5f, &walker);
    const SurfaceKind kind = ground && ground->collider ? SurfaceOf(ground->collider->gameObject()) : SurfaceKind::none;
    return SoundBank::Get().step(StepSurfaceOf(kind, fallback));
}

const AudioMix& ImpactSoundOf(const GameObject& struck) {
    return SoundBank::Get().hit(HitMaterialOf(SurfaceOf(struck)));
}

}  // namespace hd
