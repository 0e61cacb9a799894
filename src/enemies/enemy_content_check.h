#pragma once
// Checks the authored enemy content: every template under "Enemy/" builds and has what an
// enemy needs, and every enemy a shelter floor names exists.
#include <string>
#include <vector>

namespace hd {

/// Every authoring error found, each naming its template or floor; empty when all is well.
std::vector<std::string> CheckEnemyContent();

}  // namespace hd
