#pragma once
// Generated music and the ambient beds of each kind of level.
#include "core/audio_mix.h"

#include <cstdint>

namespace hd {

/// `count` finite tracks (about 40 s each) in a minor key: pad chords, bass and a sparse
/// melody, tempo, key and progression drawn from `seed`.
AudioMix GenerateMusic(uint32_t seed, int count);

enum class AmbientKind { none, shelter, worldDay, worldNight };

/// A seamless loop for the kind: shelter hum and drips; wind with birds by day, with
/// crickets at night. Null for `none`.
ClipRef AmbientBed(AmbientKind kind, uint32_t seed);

}  // namespace hd
