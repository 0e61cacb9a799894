#pragma once
// The game core's components that level templates place, registered by name.
namespace hd {

class Registry;

/// "LocalizedText", "LocalizedDropdown", "SevedObjectInventory" and "LoadingOnScene" with
/// their authored fields. Registering twice replaces the entries.
void RegisterCoreTemplates(Registry& registry);

}  // namespace hd
