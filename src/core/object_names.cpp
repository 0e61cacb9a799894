/*
 * Strips clone marks from names, searching from the start after each removal, so
 * "Box(Clone)(Clone)" becomes "Box".
 */
#include "core/object_names.h"

namespace hd {

std::string WithoutCloneSuffix(std::string name) {
    static constexpr std::string_view suffix = "(Clone)";
    for (size_t at; (at = name.find(suffix)) != std::string::npos;) name.erase(at, suffix.size());
    return name;
}

void RemoveCloneSuffix(GameObject& object) { object.SetName(WithoutCloneSuffix(object.name())); }

}  // namespace hd
