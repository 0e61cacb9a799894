#pragma once
// Groups of the objects a level places itself on every peer, for the keys of their network
// views (`net::SceneViewKey(group, index)`): the index counts the group's objects in the
// order the level builds them, which every peer's build of the level shares.
#include <cstdint>

namespace hd::level_objects {

inline constexpr uint32_t kSpawn = 1;     ///< the level's `SpawnPlayer`
inline constexpr uint32_t kBarrel = 2;    ///< the open world's barrels
inline constexpr uint32_t kMonument = 3;  ///< the open world's monuments

}  // namespace hd::level_objects
