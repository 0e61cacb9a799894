#pragma once
// Short particle bursts of fighting and the sounds of weapons, made in code.
#include "core/sound_bank.h"
#include "platform/core/engine.h"

namespace hd {

enum class Burst { none, blood, spark, muzzle, fire, smoke };

/// A one-off burst at `position` that removes itself when its particles are gone.
void SpawnBurst(Engine& engine, Burst kind, Vec3 position);

/// Synthesized weapon sounds, made once.
struct CombatSounds {
    AudioMix shot, shotgun, swing, hit, explosion, reload, step, hurt;
    static const CombatSounds& Get();
};

/// Plays a mix once through the sound manager, when there is one.
void PlayCombatSound(const AudioMix& mix);
/// The same, heard from `position`.
void PlayCombatSound(const AudioMix& mix, Vec3 position, SoundPriority priority = SoundPriority::effect);

}  // namespace hd
