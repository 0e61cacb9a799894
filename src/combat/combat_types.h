#pragma once
// The components weapon, projectile, explosion and bag templates name, and how combat code
// builds objects from those templates.
#include "platform/core/result.h"
#include "platform/template/template.h"

#include <string_view>

namespace hd {

/// Registers the combat components with the physics and render ones their templates use.
void RegisterCombatTypes(Registry& registry);

/// Builds a copy of the template at `path` through the default registry, the combat types
/// registered in it first.
Result<GameObject*> InstantiateCombat(Engine& engine, std::string_view path, const Placement& placement);

}  // namespace hd
