#pragma once
// How a JSON value is read into a field of a given C++ type. The dispatch on the type is here
// (compile time); the readers that need no template, and the registry look-ups, are in
// field_reader.cpp.
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/result.h"
#include "platform/resources/resources.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace hd {

class Registry;
class Template;
/// A template a field refers to ("Loot/Loot_Bag_1"); instantiate it when needed.
using TemplateRef = std::shared_ptr<const Template>;

namespace detail {

using Json = nlohmann::ordered_json;

/// What a reader needs besides the value: the registry for structs and enums, names for
/// messages, and the copy being built for object references.
struct ReadContext {
    const Registry* registry = nullptr;
    std::string source;               ///< file (or other origin) named in messages
    GameObject* holder = nullptr;     ///< object whose component is being read
    GameObject* scopeRoot = nullptr;  ///< root of the template copy references stay inside
    /// Object references wait here until the whole copy exists; null where references are
    /// not allowed (method arguments).
    std::vector<std::function<Result<void>()>>* deferred = nullptr;
};

/// "<source>: <json path>: <what>".
Error Fail(const ReadContext& ctx, const std::string& path, std::string_view what);
/// JSON pointer of a key or index below `path`.
std::string Child(const std::string& path, std::string_view key);
std::string Child(const std::string& path, size_t index);

using FieldReader =
    std::function<Result<void>(const Json& json, void* object, ReadContext& ctx, const std::string& path)>;
using MethodCaller = std::function<Result<void>(void* object, const Json& args, ReadContext& ctx)>;

struct BaseLink {
    std::type_index type;
    void* (*cast)(void* derived);
};

/// One registered class: its fields and methods by name, its registered bases, and for
/// components a factory.
struct TypeInfo {
    std::string name;
    std::map<std::string, FieldReader, std::less<>> fields;
    std::map<std::string, MethodCaller, std::less<>> methods;
    std::vector<BaseLink> bases;
    std::function<std::unique_ptr<Component>()> create;
    void* (*fromComponent)(Component*) = nullptr;
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int64_t>> values;
};

Result<bool> ReadBool(const Json& json, const ReadContext& ctx, const std::string& path);
Result<int64_t> ReadWhole(const Json& json, int64_t min, uint64_t max, const ReadContext& ctx,
                          const std::string& path);
Result<double> ReadReal(const Json& json, const ReadContext& ctx, const std::string& path);
Result<std::string> ReadString(const Json& json, const ReadContext& ctx, const std::string& path);
/// `count` numbers from [x, y, ...] or {"x": .., "y": ..}; with `whole`, each must be whole.
Result<std::array<double, 4>> ReadNumbers(const Json& json, int count, bool whole, const ReadContext& ctx,
                                          const std::string& path);
Result<Quat> ReadQuat(const Json& json, const ReadContext& ctx, const std::string& path);
Result<Color> ReadColor(const Json& json, const ReadContext& ctx, const std::string& path);
Result<int64_t> ReadEnum(const Json& json, std::type_index type, const ReadContext& ctx,
                         const std::string& path);
/// Every key of a JSON object into the registered fields of `type` (and its bases), keys in
/// `skip` aside.
Result<void> ReadFields(const Json& json, void* object, std::type_index type, ReadContext& ctx,
                        const std::string& path, std::string_view skip = {});
Result<TemplateRef> ReadTemplateRef(const Json& json, const ReadContext& ctx, const std::string& path);
/// The object a path names inside the copy being built ("" the holder, "Body/Hand" below
/// it, "../Hand" beside it, "/Body" from the copy's root).
Result<GameObject*> ResolveObject(const ReadContext& ctx, std::string_view objectPath,
                                  const std::string& path);
std::string TypeName(std::type_index type);

template <typename T>
struct IsVector : std::false_type {};
template <typename E, typename A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <typename T>
struct IsStdArray : std::false_type {};
template <typename E, size_t N>
struct IsStdArray<std::array<E, N>> : std::true_type {};

template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using Target = T;
};

template <typename T>
struct IsGlmVec : std::false_type {};
template <glm::length_t L, typename T, glm::qualifier Q>
struct IsGlmVec<glm::vec<L, T, Q>> : std::true_type {
    static constexpr int length = L;
    using Scalar = T;
};

template <typename M>
Result<void> ReadValue(const Json& json, M& out, ReadContext& ctx, const std::string& path);

// Reads a JSON value into `out`, or leaves `out` alone and says why.
template <typename M>
Result<void> ReadInto(Result<M> read, M& out) {
    if (!read) return Error{read.error()};
    out = std::move(read).value();
    return Ok();
}

template <typename M>
Result<void> ReadSequence(const Json& json, M& out, ReadContext& ctx, const std::string& path) {
    using Element = typename M::value_type;
    if (!json.is_array()) return Fail(ctx, path, fmt::format("expected an array, got {}", json.type_name()));
    if constexpr (IsVector<M>::value) {
        out.clear();
        out.resize(json.size());  // sized first: references wait on the elements' addresses
    } else if (json.size() != out.size()) {
        return Fail(ctx, path,
                    fmt::format("expected an array of {}, got {} values", out.size(), json.size()));
    }
    for (size_t i = 0; i < json.size(); ++i) {
        if constexpr (std::is_same_v<Element, bool>) {
            bool value = false;
            if (auto read = ReadValue(json[i], value, ctx, Child(path, i)); !read) return read;
            out[i] = value;
        } else if (auto read = ReadValue(json[i], out[i], ctx, Child(path, i)); !read) {
            return read;
        }
    }
    return Ok();
}

template <typename T>
Result<void> ReadRef(const Json& json, Ref<T>& out, ReadContext& ctx, const std::string& path) {
    if (json.is_null()) {
        out = nullptr;
        return Ok();
    }
    if (!json.is_string())
        return Fail(ctx, path, fmt::format("expected an object path, got {}", json.type_name()));
    if (!ctx.deferred) return Fail(ctx, path, "object references cannot be given here");
    ctx.deferred->push_back([&out, ctx, objectPath = json.get<std::string>(), path]() -> Result<void> {
        auto object = ResolveObject(ctx, objectPath, path);
        if (!object) return Error{object.error()};
        if constexpr (std::is_same_v<T, GameObject>) {
            out = *object;
        } else {
            T* component = (*object)->template GetComponent<T>();
            if (!component) {
                return Fail(ctx, path,
                            fmt::format("object \"{}\" has no {}", objectPath, TypeName(typeid(T))));
            }
            out = component;
        }
        return Ok();
    });
    return Ok();
}

template <typename M>
Result<void> ReadValue(const Json& json, M& out, ReadContext& ctx, const std::string& path) {
    if constexpr (std::is_same_v<M, bool>) {
        return ReadInto(ReadBool(json, ctx, path), out);
    } else if constexpr (std::is_integral_v<M>) {
        auto whole = ReadWhole(json, int64_t(std::numeric_limits<M>::min()),
                               uint64_t(std::numeric_limits<M>::max()), ctx, path);
        if (!whole) return Error{whole.error()};
        out = M(*whole);
        return Ok();
    } else if constexpr (std::is_floating_point_v<M>) {
        auto real = ReadReal(json, ctx, path);
        if (!real) return Error{real.error()};
        out = M(*real);
        return Ok();
    } else if constexpr (std::is_same_v<M, std::string>) {
        return ReadInto(ReadString(json, ctx, path), out);
    } else if constexpr (std::is_enum_v<M>) {
        auto value = ReadEnum(json, typeid(M), ctx, path);
        if (!value) return Error{value.error()};
        out = M(*value);
        return Ok();
    } else if constexpr (std::is_same_v<M, Quat>) {
        return ReadInto(ReadQuat(json, ctx, path), out);
    } else if constexpr (std::is_same_v<M, Color>) {
        return ReadInto(ReadColor(json, ctx, path), out);
    } else if constexpr (IsGlmVec<M>::value) {
        using Scalar = typename IsGlmVec<M>::Scalar;
        auto numbers = ReadNumbers(json, IsGlmVec<M>::length, std::is_integral_v<Scalar>, ctx, path);
        if (!numbers) return Error{numbers.error()};
        for (int i = 0; i < IsGlmVec<M>::length; ++i) out[i] = Scalar((*numbers)[size_t(i)]);
        return Ok();
    } else if constexpr (IsVector<M>::value || IsStdArray<M>::value) {
        return ReadSequence(json, out, ctx, path);
    } else if constexpr (IsRef<M>::value) {
        return ReadRef(json, out, ctx, path);
    } else if constexpr (std::is_same_v<M, TemplateRef>) {
        return ReadInto(ReadTemplateRef(json, ctx, path), out);
    } else if constexpr (IsSharedPtr<M>::value) {
        if (json.is_null()) {
            out.reset();
            return Ok();
        }
        auto resourcePath = ReadString(json, ctx, path);
        if (!resourcePath) return Error{resourcePath.error()};
        auto loaded = resources::Load<typename IsSharedPtr<M>::Target>(*resourcePath);
        if (!loaded) return Fail(ctx, path, loaded.error());
        out = std::move(loaded).value();
        return Ok();
    } else {
        static_assert(std::is_class_v<M>, "no JSON reader for this field type");
        return ReadFields(json, &out, typeid(M), ctx, path);
    }
}

/// Calls `method` on `object` with arguments read from a JSON array.
template <typename T, typename Method, typename... Args>
Result<void> CallWithArgs(T& object, Method method, const Json& args, ReadContext& ctx) {
    if (!args.is_array())
        return Fail(ctx, "", fmt::format("arguments must be an array, got {}", args.type_name()));
    if (args.size() != sizeof...(Args)) {
        return Fail(ctx, "", fmt::format("takes {} argument(s), got {}", sizeof...(Args), args.size()));
    }
    std::tuple<std::decay_t<Args>...> values;
    Result<void> read = Ok();
    size_t index = 0;
    std::apply(
        [&](auto&... value) {
            ((read = read ? ReadValue(args[index], value, ctx, Child("", index)) : read, ++index), ...);
        },
        values);
    if (!read) return read;
    std::apply([&](auto&... value) { (object.*method)(value...); }, values);
    return Ok();
}

template <typename T, typename R, typename... Args>
Result<void> CallWithJsonArgs(T& object, R (T::*method)(Args...), const Json& args, ReadContext& ctx) {
    return CallWithArgs<T, decltype(method), Args...>(object, method, args, ctx);
}
template <typename T, typename R, typename... Args>
Result<void> CallWithJsonArgs(T& object, R (T::*method)(Args...) const, const Json& args, ReadContext& ctx) {
    return CallWithArgs<T, decltype(method), Args...>(object, method, args, ctx);
}

}  // namespace detail
}  // namespace hd
