#include "core/object_names.h"

namespace hd {

void RemoveCloneSuffix(GameObject& object) {
    static constexpr std::string_view suffix = "(Clone)";
    std::string name = object.name();
    for (size_t at; (at = name.find(suffix)) != std::string::npos;) name.erase(at, suffix.size());
    object.SetName(std::move(name));
}

}  // namespace hd
