#pragma once
// Makes the tutorial's components known to templates.
namespace hd {
class Registry;
void RegisterTutorialTypes(Registry& registry);
}  // namespace hd
