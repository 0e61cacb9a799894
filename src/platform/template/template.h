#pragma once
// Templates (prefabs): JSON object trees under content/ turned into live objects through a
// registry of component types. Each type registers once, in one function beside it:
//
//     void Enemy::Register(Registry& r) {
//         r.Component<Enemy>("Enemy")
//             .Field("health", &Enemy::health)
//             .Field("target", &Enemy::target)          // Ref<GameObject>: a path in the template
//             .Field("loot", &Enemy::loot)              // TemplateRef: "Loot/Loot_Bag_1"
//             .Method("StartAnimationAttack", &Enemy::StartAnimationAttack);
//     }
//
// Fields are read by their C++ type: bool, whole numbers, reals, strings, GLM vectors, Quat,
// Color, registered enums and plain structs, std::vector / std::array of those, Ref<GameObject>
// and Ref<Component kind> (paths to objects of the same template), TemplateRef (other
// templates) and std::shared_ptr<T> (resources made by T's loader). docs/prefab-format.md has
// the file format.
#include "platform/core/engine.h"
#include "platform/core/result.h"
#include "platform/template/detail/field_reader.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace hd {

class Registry;

/// Where a new copy goes. With `position`/`rotation` unset the template's own pose is kept
/// (relative to `parent` when given).
struct Placement {
    Transform* parent = nullptr;
    std::optional<Vec3> position;  ///< world position
    std::optional<Quat> rotation;  ///< world rotation
};

/// A loaded template: an immutable JSON tree that can be instantiated any number of times.
class Template {
public:
    /// Loads the template at a resource path ("Enemy/Zombie"), sharing one copy per file.
    /// Errors name the path, or the file with line and column for bad JSON.
    static Result<TemplateRef> Load(std::string_view path, const Registry& registry);
    static Result<TemplateRef> Load(std::string_view path);  ///< with Registry::Default()
    /// A template from JSON already in memory; `source` names it in messages.
    static Result<TemplateRef> FromJson(nlohmann::ordered_json json, std::string source,
                                        const Registry& registry);
    /// Forgets the shared copies Load keeps (for tests that rewrite content).
    static void ClearCache();

    /// The object name of the template's root ("Zombie"): its "name", else the file name.
    const std::string& name() const { return name_; }
    /// The resource path it was loaded from ("" when made from memory).
    const std::string& path() const { return path_; }
    /// What messages call it: the file, or the source given to FromJson.
    const std::string& source() const { return source_; }
    const nlohmann::ordered_json& json() const { return json_; }
    const Registry& registry() const { return *registry_; }

    /// Builds a new copy: objects, components and fields, references pointing at the new
    /// objects. Components wake (Awake, OnEnable) only once the whole copy is built and placed.
    /// Any error destroys what was built and names the file and the JSON path.
    Result<GameObject*> Instantiate(Engine& engine, const Placement& placement = {}) const;
    Result<GameObject*> Instantiate(Engine& engine, Vec3 position, Quat rotation,
                                    Transform* parent = nullptr) const {
        return Instantiate(engine, Placement{parent, position, rotation});
    }

private:
    Template(nlohmann::ordered_json json, std::string source, std::string path, const Registry& registry);

    nlohmann::ordered_json json_;
    std::string source_;
    std::string path_;
    std::string name_;
    const Registry* registry_;
};

/// Loads (shared) and instantiates the template at `path` with Registry::Default().
Result<GameObject*> Instantiate(Engine& engine, std::string_view path, const Placement& placement = {});

/// Component types, plain structs and enums known by name, with their fields and methods.
class Registry {
public:
    using Json = nlohmann::ordered_json;

    /// The table the game fills at start-up and templates use unless given another.
    static Registry& Default();

    /// Field and method lists of one registered class, chained from Component/Struct.
    template <typename T>
    class Builder {
    public:
        template <typename M>
        Builder& Field(std::string name, M T::*member) {
            info_->fields.emplace(
                std::move(name),
                [member](const Json& json, void* object, detail::ReadContext& ctx, const std::string& path) {
                    return detail::ReadValue(json, static_cast<T*>(object)->*member, ctx, path);
                });
            return *this;
        }
        /// A method animation events and remote calls can call by name; arguments come as a
        /// JSON array read like fields.
        template <typename F>
        requires std::is_member_function_pointer_v<F> Builder& Method(std::string name, F method) {
            info_->methods.emplace(
                std::move(name), [method](void* object, const Json& args, detail::ReadContext& ctx) {
                    return detail::CallWithJsonArgs(*static_cast<T*>(object), method, args, ctx);
                });
            return *this;
        }
        /// Fields and methods of a registered base class also apply to T.
        template <typename B>
        requires std::is_base_of_v<B, T> Builder& Base() {
            info_->bases.push_back(
                {typeid(B), [](void* object) -> void* { return static_cast<B*>(static_cast<T*>(object)); }});
            return *this;
        }

    private:
        friend class Registry;
        explicit Builder(detail::TypeInfo* info) : info_(info) {}
        detail::TypeInfo* info_;
    };

    /// Registers a component type under `name` (the "type" of a template's component entry).
    template <typename T>
    requires std::is_base_of_v<hd::Component, T> && std::is_default_constructible_v<T> Builder<T> Component(
        std::string name) {
        detail::TypeInfo& info = Add(typeid(T), std::move(name));
        info.create = [] { return std::unique_ptr<hd::Component>(new T()); };
        info.fromComponent = [](hd::Component* c) -> void* { return dynamic_cast<T*>(c); };
        return Builder<T>(&info);
    }
    /// Registers a plain struct that fields of other types hold by value (read from a JSON object).
    template <typename T>
    Builder<T> Struct(std::string name) {
        return Builder<T>(&Add(typeid(T), std::move(name)));
    }
    /// Registers an enum; JSON gives a value by name or by number.
    template <typename E>
    requires std::is_enum_v<E>
    void Enum(std::string name, std::initializer_list<std::pair<std::string_view, E>> values) {
        detail::EnumInfo info{std::move(name), {}};
        for (auto& [valueName, value] : values)
            info.values.emplace_back(std::string(valueName), int64_t(value));
        AddEnum(typeid(E), std::move(info));
    }

    /// A new component of the type registered under `name`, or null.
    std::unique_ptr<hd::Component> Create(std::string_view name) const;
    bool HasComponent(std::string_view name) const;
    /// The registered name of a component's type ("" when its type is not registered).
    const std::string& NameOf(const hd::Component& component) const;

    /// True if the component's type (or a registered base) has a method of this name. A type
    /// that is not registered itself uses the methods of the registered types it derives from.
    bool HasMethod(const hd::Component& component, std::string_view method) const;
    /// Calls a registered method with arguments from a JSON array ([] for none). Errors say
    /// which method of which type, and which argument did not fit.
    Result<void> Invoke(hd::Component& component, std::string_view method,
                        const Json& args = Json::array()) const;

    /// Engine side of field reading (templates, method arguments).
    const detail::TypeInfo* Find(std::type_index type) const;
    const detail::TypeInfo* Find(std::string_view name) const;
    const detail::EnumInfo* FindEnum(std::type_index type) const;

private:
    struct MethodTarget {
        const detail::TypeInfo* type = nullptr;
        const detail::MethodCaller* caller = nullptr;
        void* object = nullptr;
    };
    /// The registered method `name` for this component, looked up on its own type first, then
    /// on every registered component type it is an instance of. Null `caller` if none has it;
    /// null `type` too if no registered type fits the component at all.
    MethodTarget FindMethodOf(hd::Component& component, std::string_view name) const;
    detail::TypeInfo& Add(std::type_index type, std::string name);
    void AddEnum(std::type_index type, detail::EnumInfo info);

    std::map<std::type_index, detail::TypeInfo> types_;
    std::map<std::string, std::type_index, std::less<>> byName_;
    std::map<std::type_index, detail::EnumInfo> enums_;
};

}  // namespace hd
