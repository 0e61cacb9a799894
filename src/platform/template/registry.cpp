// The registry's tables: types and enums by name and by C++ type, methods called by name.
#include "platform/template/template.h"

#include <fmt/format.h>

#include <cassert>

namespace hd {
namespace {

// The method of a type or of a registered base, with `object` moved to the class that has it.
const detail::MethodCaller* FindMethod(const Registry& registry, const detail::TypeInfo& info,
                                       std::string_view name, void*& object) {
    // A type's own method wins over one of the same name in a base, and `object` then stays as it
    // was.
    if (auto it = info.methods.find(name); it != info.methods.end()) return &it->second;
    // Depth first, in the order the bases were added; the first match ends the search.
    for (const detail::BaseLink& base : info.bases) {
        const detail::TypeInfo* baseInfo = registry.Find(base.type);
        if (!baseInfo) continue;
        // The cast may shift the address under multiple inheritance. Working on a copy keeps
        // `object` unchanged for the next base when this branch has no match.
        void* baseObject = base.cast(object);
        if (const auto* method = FindMethod(registry, *baseInfo, name, baseObject)) {
            object = baseObject;
            return method;
        }
    }
    return nullptr;
}

}  // namespace

Registry& Registry::Default() {
    static Registry registry;
    return registry;
}

detail::TypeInfo& Registry::Add(std::type_index type, std::string name) {
    assert(!byName_.contains(name) || byName_.at(name) == type);
    byName_.insert_or_assign(name, type);
    // Map nodes do not move when others are inserted, so the Builder's pointer to this entry stays
    // valid as more types register.
    detail::TypeInfo& info = types_[type];
    // Registering a type again starts from an empty entry; otherwise `emplace` in the Builder
    // would keep the old fields and methods.
    info = detail::TypeInfo{};
    info.name = std::move(name);
    return info;
}

void Registry::AddEnum(std::type_index type, detail::EnumInfo info) {
    enums_.insert_or_assign(type, std::move(info));
}

const detail::TypeInfo* Registry::Find(std::type_index type) const {
    auto it = types_.find(type);
    return it == types_.end() ? nullptr : &it->second;
}

const detail::TypeInfo* Registry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : Find(it->second);
}

const detail::EnumInfo* Registry::FindEnum(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : &it->second;
}

std::unique_ptr<Component> Registry::Create(std::string_view name) const {
    const detail::TypeInfo* info = Find(name);
    // Null for an unknown name and also for a struct, which has no `create`.
    return info && info->create ? info->create() : nullptr;
}

bool Registry::HasComponent(std::string_view name) const {
    const detail::TypeInfo* info = Find(name);
    return info && info->create;
}

const std::string& Registry::NameOf(const hd::Component& component) const {
    // Static because the function returns a reference that must outlive the call.
    static const std::string kNone;
    const detail::TypeInfo* info = Find(typeid(component));
    return info ? info->name : kNone;
}

Registry::MethodTarget Registry::FindMethodOf(hd::Component& component, std::string_view name) const {
    MethodTarget target;
    auto tryType = [&](const detail::TypeInfo& info) {
        // Null when `info` is a struct or the component is not an instance of that class.
        void* object = info.fromComponent ? info.fromComponent(&component) : nullptr;
        if (!object) return false;
        // Remembers the first type that fits even if it lacks the method, so Invoke can tell a
        // missing method from an unregistered type.
        if (!target.type) target.type = &info;
        if (const detail::MethodCaller* caller = FindMethod(*this, info, name, object)) {
            target = {&info, caller, object};
            return true;
        }
        return false;
    };
    if (const detail::TypeInfo* own = Find(typeid(component)); own && tryType(*own)) return target;
    // Covers a component whose own type is unregistered or lacks the method, but which derives
    // from a registered type that has it.
    for (const auto& [type, info] : types_)
        if (tryType(info)) return target;
    return target;
}

bool Registry::HasMethod(const hd::Component& component, std::string_view method) const {
    // The lookup only converts pointers and calls no method, so the component is not changed.
    return FindMethodOf(const_cast<hd::Component&>(component), method).caller != nullptr;
}

Result<void> Registry::Invoke(hd::Component& component, std::string_view method, const Json& args) const {
    MethodTarget target = FindMethodOf(component, method);
    if (!target.type) {
        return Error{fmt::format("cannot call \"{}\": component type {} is not registered", method,
                                 detail::TypeName(typeid(component)))};
    }
    // Must follow the `type` test, since the message reads the type's name.
    if (!target.caller) return Error{fmt::format("{} has no method \"{}\"", target.type->name, method)};
    detail::ReadContext ctx;
    ctx.registry = this;
    ctx.source = fmt::format("{}.{}", target.type->name, method);
    return (*target.caller)(target.object, args, ctx);
}

}  // namespace hd
