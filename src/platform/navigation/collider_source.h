#pragma once
// The level's solid static colliders as navigation input: boxes and meshes of objects without
// a moving body. Triggers and dynamic bodies are left out.
#include "platform/core/engine.h"

namespace hd {

/// Adds the collider source to the engine's navigation system (once per engine).
void UseCollidersForNavigation(Engine& engine);

}  // namespace hd
