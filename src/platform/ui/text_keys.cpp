/*
 * Walks a widget tree depth first, tests each widget's concrete type for the strings it shows, and
 * returns them as one set free of duplicates.
 */
#include "platform/ui/text_keys.h"

#include "platform/ui/lists.h"
#include "platform/ui/widgets.h"

namespace hd::ui {
namespace {

// A widget type not cast to here contributes only its tooltip. `visible` is ignored on purpose, so
// closed pages count too.
void Collect(const Widget& w, std::set<std::string>& keys) {
    const auto add = [&](const std::string& key) {
        if (!key.empty()) keys.insert(key);
    };
    if (auto* label = dynamic_cast<const Label*>(&w)) add(label->key);
    if (auto* toggles = dynamic_cast<const ToggleGroup*>(&w))
        for (const std::string& o : toggles->options) add(o);
    if (auto* dropdown = dynamic_cast<const Dropdown*>(&w))
        for (const std::string& o : dropdown->options) add(o);
    if (auto* input = dynamic_cast<const TextInput*>(&w)) add(input->placeholder);
    add(w.tooltip);
    for (const auto& child : w.children()) Collect(*child, keys);
}

}  // namespace

std::set<std::string> TextKeys(const Widget& root) {
    std::set<std::string> keys;
    Collect(root, keys);
    return keys;
}

}  // namespace hd::ui
