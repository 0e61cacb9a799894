#pragma once
// Short particle bursts of fighting and the sounds of weapons, made in code.
#include "core/sound_bank.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_types.h"
#include "platform/render/surface_kind.h"

#include <optional>
#include <vector>

namespace hd {

enum class Burst { none, blood, spark, muzzle, fire, smoke, dust, flash };

/// A one-off burst at `position` that removes itself when its particles are gone.
void SpawnBurst(Engine& engine, Burst kind, Vec3 position);

/// The surface kind of what a collider belongs to: its own renderer's first material's, or
/// that of the nearest renderer above it; `none` when neither names one.
SurfaceKind SurfaceOf(const GameObject& o);
/// The first static surface under `point` (within `reach`), skipping `skip`'s own body.
std::optional<RaycastHit> GroundBelow(Engine& engine, Vec3 point, float reach, const GameObject* skip);

/// What a shot throws up from a surface: sparks off metal, dust off soft ground and wood,
/// both off stone.
std::vector<Burst> ImpactBursts(SurfaceKind surface);
/// A shot striking `surface` at `point` (`normal` out of it): bursts by its material and,
/// on what does not move, a bullet hole.
void MarkImpact(Engine& engine, Vec3 point, Vec3 normal, const GameObject& surface);
/// A wound at `point` on `victim`: a spray of blood and a pool on the ground below it.
void SplashBlood(Engine& engine, Vec3 point, const GameObject& victim);
/// A blast at `point`: its flash, fireball and smoke, and a scorch on the ground below.
void Blast(Engine& engine, Vec3 point);

/// The dust one step raises from a surface (count 0: none).
struct StepPuffLook {
    int count = 0;
    float size = 0;
    Color color;
};
/// Pale grit off concrete, tiles and asphalt, a brown cloud off soil, a few bits off grass and
/// wood; nothing off metal, cloth or skin.
StepPuffLook StepPuffOf(SurfaceKind surface);
/// A small puff of dust by the surface under `feet` (a walker's place), `walker`'s own body
/// skipped. One particle system per look serves the whole scene.
void StepPuff(Engine& engine, Vec3 feet, const GameObject& walker);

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
