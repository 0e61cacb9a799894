#pragma once
// The game's sound effects, synthesized once at start from a seed: steps per surface, hits
// per material, a shot per weapon kind, creatures' voices, doors, pick-ups and the interface.
#include "core/audio_mix.h"
#include "platform/render/surface_kind.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace hd {

enum class Surface { concrete, tiles, metal, wood, soil, grass, count };
enum class HitMaterial { flesh, metal, concrete, wood, count };
enum class ShotKind { pistol, rifle, smg, shotgun, launcher, melee, count };

/// What feet on a material's surface kind sound like; `none` (a plain colour) walks as `fallback`.
Surface StepSurfaceOf(SurfaceKind kind, Surface fallback);
/// What a shot striking a material's surface kind sounds like; a plain colour rings as concrete.
HitMaterial HitMaterialOf(SurfaceKind kind);

struct SoundBank {
    std::array<AudioMix, size_t(Surface::count)> steps;
    std::array<AudioMix, size_t(HitMaterial::count)> hits;
    std::array<AudioMix, size_t(ShotKind::count)> shots;
    AudioMix roll, doorOpen, doorClose, reload, explosion, pickUp, uiClick, uiBack;
    AudioMix zombieGroan, mutantScream, raiderShout, playerHurt;

    const AudioMix& step(Surface s) const { return steps[size_t(s)]; }
    const AudioMix& hit(HitMaterial m) const { return hits[size_t(m)]; }
    const AudioMix& shot(ShotKind k) const { return shots[size_t(k)]; }

    /// The mix content names: "Shot.Pistol", "Step.Grass", "Hit.Metal", "Zombie.Groan", ...
    /// Null for a name the bank does not have.
    const AudioMix* Find(std::string_view name) const;

    /// Every clip made from `seed`; the same seed gives the same samples.
    static SoundBank Make(uint32_t seed);
    /// The game's bank (made on first use).
    static const SoundBank& Get();
};

}  // namespace hd
