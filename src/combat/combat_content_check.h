#pragma once
// Checks the authored combat content: every weapon kind's model template, the bullet, shell,
// grenade and explosion, and the two loot bags build and carry what the code relies on.
#include <string>
#include <vector>

namespace hd {

/// Every authoring error found, each naming its template; empty when all is well.
std::vector<std::string> CheckCombatContent();

}  // namespace hd
