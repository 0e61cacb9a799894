#pragma once
// The "Tutorial" level: the hand-built level document "Tutorial/Tutorial" with its crate filled
// from its loot table and a sun over it.
namespace hd {
class Engine;
}

namespace hd::app {

void RegisterTutorialLevel(Engine& engine);

}  // namespace hd::app
