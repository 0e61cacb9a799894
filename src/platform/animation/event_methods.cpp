/*
 * Keeps one process-wide table from an event's function name to the component types that
 * registered a handler for it. Add fills the table, and Has and Invoke look up the name and walk
 * its entries in registration order. A name without registrations gives false.
 */
#include "platform/animation/animation.h"

#include <unordered_map>

namespace hd {

namespace {
struct Entry {
    std::type_index type;
    bool (*accepts)(const Component&);
    AnimationEventMethods::Invoker invoke;
};
// Being a function-local static, the table is built on first use, so Add also works during static
// initialisation.
std::unordered_map<std::string, std::vector<Entry>>& Table() {
    static std::unordered_map<std::string, std::vector<Entry>> table;
    return table;
}
}  // namespace

void AnimationEventMethods::Add(std::string name, std::type_index type, bool (*accepts)(const Component&),
                                Invoker invoker) {
    auto& entries = Table()[std::move(name)];
    for (Entry& e : entries)
        if (e.type == type) {
            // The entry keeps its earlier accepts test and its place in the order.
            e.invoke = std::move(invoker);  // registering again replaces
            return;
        }
    entries.push_back({type, accepts, std::move(invoker)});
}

bool AnimationEventMethods::Has(const Component& component, std::string_view function) {
    auto it = Table().find(std::string(function));
    if (it == Table().end()) return false;
    for (const Entry& e : it->second)
        if (e.accepts(component)) return true;
    return false;
}

bool AnimationEventMethods::Invoke(Component& component, const AnimationEvent& event) {
    auto it = Table().find(event.function);
    if (it == Table().end()) return false;
    // Most derived registration first: a type that registered the name itself wins over its base.
    for (const Entry& e : it->second)
        if (e.type == std::type_index(typeid(component))) return e.invoke(component, event);
    // Without an exact type match, the first invoker to return true ends the search.
    for (const Entry& e : it->second)
        if (e.invoke(component, event)) return true;
    return false;
}

}  // namespace hd
