// Building a copy of a template: objects, components, fields, nested templates, then the
// references between the new objects once they all exist.
#include "platform/template/template.h"

#include <fmt/format.h>

#include <algorithm>

namespace hd {
namespace {

using detail::Child;
using detail::Fail;
using detail::Json;
using detail::ReadContext;

// Turns a template's JSON tree into live objects in two passes. BuildTemplate sets up a read
// context and passes the tree to BuildObject, which recurses through components, children and
// nested templates. Work that must wait for objects not yet made goes into one shared list, run
// afterwards by ResolveReferences. Template::Instantiate drives this: it makes an inactive root,
// runs both passes, then names, places and activates the copy, or destroys the root on failure.
class CopyBuilder {
public:
    CopyBuilder(Engine& engine, const Registry& registry, GameObject& root)
        : engine_(engine), registry_(registry), root_(root) {}

    /// Fills `object` from a template; the template's own references stay inside `object`.
    Result<void> BuildTemplate(const Template& source, GameObject& object) {
        // Only templates still open count, compared by address. A holding B twice is fine, since B
        // is popped after its first use; A holding B holding A stops here instead of recursing
        // forever.
        if (std::find(building_.begin(), building_.end(), &source) != building_.end()) {
            return Error{fmt::format("{}: the template contains itself", source.source())};
        }
        building_.push_back(&source);
        ReadContext ctx;
        ctx.registry = &registry_;
        ctx.source = source.source();
        ctx.holder = &object;
        ctx.scopeRoot = &object;
        // Nested templates share this list, so their references also wait until the outermost tree
        // is complete.
        ctx.deferred = &deferred_;
        // The JSON path starts again at "" because error positions are relative to this template's
        // own source.
        Result<void> built = BuildObject(source.json(), object, ctx, "");
        building_.pop_back();
        return built;
    }

    /// Points every reference at the new objects; run once the whole copy exists.
    Result<void> ResolveReferences() {
        // Stops at the first failure; Instantiate then destroys the root.
        for (auto& resolve : deferred_)
            if (auto resolved = resolve(); !resolved) return resolved;
        return Ok();
    }

    // The "active" value read for the root, or true if the JSON gave none. The caller applies it
    // last.
    bool rootActive() const { return rootActive_; }

private:
    // `ctx` is taken by value, so changing `holder` below leaves the parent's context intact while
    // its remaining keys are read.
    Result<void> BuildObject(const Json& json, GameObject& object, ReadContext ctx, const std::string& path) {
        if (!json.is_object())
            return Fail(ctx, path, fmt::format("expected an object, got {}", json.type_name()));
        ctx.holder = &object;
        // A nested template comes first, so the keys beside it add to it or override it.
        if (auto nested = json.find("template"); nested != json.end()) {
            auto ref = detail::ReadTemplateRef(*nested, ctx, Child(path, "template"));
            if (!ref) return Error{ref.error()};
            if (!*ref) return Fail(ctx, Child(path, "template"), "expected a template path, got null");
            // Builds into the same object, not into a child. The outer "name" therefore replaces
            // the nested one, while outer "components" and "children" are added after those
            // already there.
            if (auto built = BuildTemplate(**ref, object); !built) return built;
        }
        for (auto& [key, value] : json.items()) {
            const std::string at = Child(path, key);
            Result<void> applied = Ok();
            if (key == "template") {
                // Already built before the loop, wherever the key stands in the JSON.
                continue;
            } else if (key == "name") {
                applied = Apply<std::string>(value, ctx, at,
                                             [&](std::string name) { object.SetName(std::move(name)); });
            } else if (key == "tag") {
                applied = Apply<std::string>(value, ctx, at,
                                             [&](std::string tag) { object.SetTag(std::move(tag)); });
            } else if (key == "layer") {
                // Both ends are accepted: 31 passes, while 32 fails with "32 is not in 0..31".
                applied = Apply<int>(
                    value, ctx, at, [&](int layer) { object.SetLayer(layer); }, 0, 31);
            } else if (key == "active") {
                // A nested template on the root writes the same flag first, so nested false
                // followed by outer true leaves the root active.
                applied = Apply<bool>(value, ctx, at, [&](bool active) {
                    // The root stays inactive until the copy is complete.
                    if (&object == &root_)
                        rootActive_ = active;
                    else
                        object.SetActive(active);
                });
            } else if (key == "position") {
                applied =
                    Apply<Vec3>(value, ctx, at, [&](Vec3 p) { object.transform().SetLocalPosition(p); });
            } else if (key == "rotation") {
                applied =
                    Apply<Quat>(value, ctx, at, [&](Quat q) { object.transform().SetLocalRotation(q); });
            } else if (key == "scale") {
                applied = Apply<Vec3>(value, ctx, at, [&](Vec3 s) { object.transform().SetLocalScale(s); });
            } else if (key == "components") {
                applied = AddComponents(value, object, ctx, at);
            } else if (key == "children") {
                applied = AddChildren(value, object, ctx, at);
            } else {
                // A misspelt key fails the whole copy rather than being silently ignored.
                applied = Fail(ctx, at, fmt::format("unknown object key \"{}\"", key));
            }
            if (!applied) return applied;
        }
        return Ok();
    }

    // Reads a value of type V and hands it to `apply`; whole numbers are kept in [min, max].
    template <typename V, typename F>
    Result<void> Apply(const Json& json, ReadContext& ctx, const std::string& path, F apply, int min = 0,
                       int max = 0) {
        V value{};
        if (auto read = detail::ReadValue(json, value, ctx, path); !read) return read;
        // The range applies to int alone. With the default bounds 0 and 0 an int would have to be
        // 0, so int callers must pass their own.
        if constexpr (std::is_same_v<V, int>) {
            if (value < min || value > max)
                return Fail(ctx, path, fmt::format("{} is not in {}..{}", value, min, max));
        }
        // Reached only after a successful read and range check, so a bad value never gets to the
        // setter.
        apply(std::move(value));
        return Ok();
    }

    Result<void> AddComponents(const Json& json, GameObject& object, ReadContext& ctx,
                               const std::string& path) {
        if (!json.is_array())
            return Fail(ctx, path, fmt::format("expected an array, got {}", json.type_name()));
        for (size_t i = 0; i < json.size(); ++i) {
            const Json& entry = json[i];
            const std::string at = Child(path, i);
            if (!entry.is_object())
                return Fail(ctx, at, fmt::format("expected an object, got {}", entry.type_name()));
            auto type = entry.find("type");
            if (type == entry.end() || !type->is_string())
                return Fail(ctx, Child(at, "type"), "expected a component type name");
            const std::string typeName = type->get<std::string>();
            const detail::TypeInfo* info = registry_.Find(typeName);
            // Plain structs sit in the same table but have no `create`, so naming one here is
            // reported as an unknown component type too.
            if (!info || !info->create) {
                return Fail(ctx, Child(at, "type"), fmt::format("unknown component type \"{}\"", typeName));
            }
            // The component joins the object before its fields are read, so `component` refers to
            // the instance the object holds.
            Component& component = object.AddComponent(info->create());
            // The field readers cast the void pointer straight back to the registered class, so it
            // must come from `fromComponent` and not from the Component address, which may differ.
            if (auto read = detail::ReadFields(entry, info->fromComponent(&component), typeid(component), ctx,
                                               at, "type");
                !read) {
                return read;
            }
        }
        return Ok();
    }

    Result<void> AddChildren(const Json& json, GameObject& object, ReadContext& ctx,
                             const std::string& path) {
        if (!json.is_array())
            return Fail(ctx, path, fmt::format("expected an array, got {}", json.type_name()));
        for (size_t i = 0; i < json.size(); ++i) {
            GameObject& child = engine_.CreateObject();
            // Parenting comes before filling, so the child hangs under the inactive root while it
            // is built, and a later failure leaves it in the tree that gets destroyed.
            child.transform().SetParent(&object.transform(), false);
            if (auto built = BuildObject(json[i], child, ctx, Child(path, i)); !built) return built;
        }
        return Ok();
    }

    Engine& engine_;
    const Registry& registry_;
    GameObject& root_;
    bool rootActive_ = true;
    std::vector<const Template*> building_;  // nested templates being built, outermost first
    std::vector<std::function<Result<void>()>> deferred_;
};

}  // namespace

Result<GameObject*> Template::Instantiate(Engine& engine, const Placement& placement) const {
    GameObject& root = engine.CreateObject(name_);
    root.SetActive(false);  // no component wakes before the copy is complete
    CopyBuilder builder(engine, *registry_, root);
    Result<void> built = builder.BuildTemplate(*this, root);
    // Skipped after a failed build, when some of the objects that references name may not exist.
    if (built) built = builder.ResolveReferences();
    if (!built) {
        engine.Destroy(root);
        return Error{built.error()};
    }
    // Added after the build, because a "name" key would have overwritten it: "Zombie" becomes
    // "Zombie(Clone)".
    root.SetName(root.name() + "(Clone)");
    if (placement.parent) root.transform().SetParent(placement.parent, false);
    // World position and rotation are set after the parent, since attaching afterwards with the
    // local pose kept would move the copy.
    if (placement.position) root.transform().SetPosition(*placement.position);
    if (placement.rotation) root.transform().SetRotation(*placement.rotation);
    // Last, so components wake with references resolved and the final pose set. A template with
    // "active": false stays asleep.
    root.SetActive(builder.rootActive());
    return &root;
}

}  // namespace hd
