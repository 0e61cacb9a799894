#pragma once
// Sounds that follow the surface they come from: steps by the ground under the feet, shots by
// what they strike (the surface kind of its first material).
#include "core/sound_bank.h"
#include "platform/core/engine.h"

namespace hd {

/// The step mix for feet at `feet`: by the surface of the ground just below (not `walker`'s own
/// body); `fallback`'s where that ground names no surface or there is none.
const AudioMix& StepSoundAt(Engine& engine, Vec3 feet, const GameObject& walker, Surface fallback);
/// The sound of a shot striking `struck`.
const AudioMix& ImpactSoundOf(const GameObject& struck);

}  // namespace hd
