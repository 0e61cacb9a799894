#pragma once
// Draws from a freshly seeded generator, for values that must differ between runs
// (item identities, default player names) and so cannot come from the engine's seeded source.

namespace hd {

/// A uniform whole number in [min, max).
int FreshRandom(int min, int max);

}  // namespace hd
