// Readers of plain JSON values, and the look-ups of registered structs, enums and objects.
#include "platform/template/detail/field_reader.h"

#include "platform/template/template.h"

#include <fmt/format.h>
#include <boost/core/demangle.hpp>

#include <algorithm>
#include <cmath>

namespace hd::detail {
namespace {

// Turns JSON values into C++ ones and looks up registered fields, enums and template objects by
// name. ReadFields drives the nested case: for each key it gets a reader from FindField and calls
// it, and a struct field's reader can come back here through ReadValue in the header. Nothing is
// kept between calls; the registry, the source name and the copy being built travel in
// ReadContext. The path grows through Child at each step down, so Fail can name the exact place.
// ResolveObject runs later than the rest, from the callbacks ReadRef queues, because it walks the
// built object tree.
Error Expected(const ReadContext& ctx, const std::string& path, std::string_view what, const Json& json) {
    return Fail(ctx, path, fmt::format("expected {}, got {}", what, json.type_name()));
}

// The reader of a field, found on the type itself or on a registered base; `object` is
// moved to the class that owns the field.
const FieldReader* FindField(const Registry& registry, const TypeInfo& info, std::string_view name,
                             void*& object) {
    // The type's own fields are tried first, so a derived field hides a base field of the same
    // name. Bases follow depth first, in the order they are listed.
    if (auto it = info.fields.find(name); it != info.fields.end()) return &it->second;
    for (const BaseLink& base : info.bases) {
        const TypeInfo* baseInfo = registry.Find(base.type);
        // A base that was never registered has no fields to offer, so it is passed over without an
        // error.
        if (!baseInfo) continue;
        // The cast matters because a base part may lie at another address than the whole object.
        // It goes into a local, so a base without the field leaves the caller's pointer as it was.
        void* baseObject = base.cast(object);
        if (const FieldReader* reader = FindField(registry, *baseInfo, name, baseObject)) {
            object = baseObject;
            return reader;
        }
    }
    return nullptr;
}

// Gives 0 to 15, or -1 for a character that is no hex digit; ReadColor tests both digits of a pair
// for that -1.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Error Fail(const ReadContext& ctx, const std::string& path, std::string_view what) {
    // The path is empty for the top-level value and for errors about a whole argument list, as in
    // CallWithArgs.
    if (path.empty()) return Error{fmt::format("{}: {}", ctx.source, what)};
    return Error{fmt::format("{}: {}: {}", ctx.source, path, what)};
}

// Escapes character by character, so the "~" of an inserted "~1" is not escaped again: key "a/b~c"
// below "/x" gives "/x/a~1b~0c".
std::string Child(const std::string& path, std::string_view key) {
    std::string out = path + "/";
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string Child(const std::string& path, size_t index) {
    return path + "/" + std::to_string(index);
}

// Names types in messages when there is no registered name to use, as when the look-up itself
// failed.
std::string TypeName(std::type_index type) {
    return boost::core::demangle(type.name());
}

Result<bool> ReadBool(const Json& json, const ReadContext& ctx, const std::string& path) {
    if (!json.is_boolean()) return Expected(ctx, path, "true or false", json);
    return json.get<bool>();
}

// The result is a 64-bit carrier for every integer width; ReadValue narrows it to the field's type
// afterwards. The unsigned branch does not look at min, so min must not be above zero.
Result<int64_t> ReadWhole(const Json& json, int64_t min, uint64_t max, const ReadContext& ctx,
                          const std::string& path) {
    // Has to come before the signed test, since is_number_integer is also true for unsigned
    // values.
    if (json.is_number_unsigned()) {
        uint64_t value = json.get<uint64_t>();
        if (value > max) return Fail(ctx, path, fmt::format("{} is out of range (at most {})", value, max));
        // A value above the int64_t maximum, possible when max is that of uint64_t, wraps to a
        // negative number here and back when cast to the field: 18446744073709551615 travels as
        // -1.
        return int64_t(value);
    }
    // Parsed text gets here only for literals with a minus sign, so the lower bound is the one to
    // check.
    if (json.is_number_integer()) {
        int64_t value = json.get<int64_t>();
        if (value < min) return Fail(ctx, path, fmt::format("{} is out of range (at least {})", value, min));
        return value;
    }
    if (json.is_number_float()) {
        // 5.0 is a whole number written as a real; 5.5 is not.
        double value = json.get<double>();
        if (std::trunc(value) != value)
            return Fail(ctx, path, fmt::format("expected a whole number, got {}", value));
        if (value < double(min) || value > double(max))
            return Fail(ctx, path, fmt::format("{} is out of range", value));
        return int64_t(value);
    }
    return Expected(ctx, path, "a whole number", json);
}

// Whole numbers count too: 3 is read as 3.0.
Result<double> ReadReal(const Json& json, const ReadContext& ctx, const std::string& path) {
    if (!json.is_number()) return Expected(ctx, path, "a number", json);
    return json.get<double>();
}

Result<std::string> ReadString(const Json& json, const ReadContext& ctx, const std::string& path) {
    if (!json.is_string()) return Expected(ctx, path, "a string", json);
    return json.get<std::string>();
}

// count must be 1 to 4, the size of kNames and of the result. Entries past count stay 0.
Result<std::array<double, 4>> ReadNumbers(const Json& json, int count, bool whole, const ReadContext& ctx,
                                          const std::string& path) {
    static constexpr std::string_view kNames[] = {"x", "y", "z", "w"};
    std::array<double, 4> out{};
    auto readOne = [&](const Json& value, const std::string& at, double& into) -> Result<void> {
        if (whole) {
            // Whole parts are held to the int32_t range, whose values a double stores exactly.
            auto number = ReadWhole(value, std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::max(), ctx, at);
            if (!number) return Error{number.error()};
            into = double(*number);
        } else {
            auto number = ReadReal(value, ctx, at);
            if (!number) return Error{number.error()};
            into = *number;
        }
        return Ok();
    };
    if (json.is_array()) {
        if (json.size() != size_t(count)) {
            return Fail(ctx, path, fmt::format("expected {} numbers, got {}", count, json.size()));
        }
        for (int i = 0; i < count; ++i)
            if (auto read = readOne(json[size_t(i)], Child(path, size_t(i)), out[size_t(i)]); !read)
                return Error{read.error()};
        return out;
    }
    if (json.is_object()) {
        for (auto& [key, value] : json.items()) {
            // Only the first count names are searched, so "z" is refused for a two-part vector.
            auto* name = std::find(std::begin(kNames), std::begin(kNames) + count, key);
            if (name == std::begin(kNames) + count) return Fail(ctx, Child(path, key), "unknown vector part");
            if (auto read = readOne(value, Child(path, key), out[size_t(name - std::begin(kNames))]); !read) {
                return Error{read.error()};
            }
        }
        // Keys may be left out, and their parts stay 0: {"y": 2} with count 3 gives 0, 2, 0.
        return out;
    }
    return Expected(ctx, path, fmt::format("an array of {} numbers", count), json);
}

Result<Quat> ReadQuat(const Json& json, const ReadContext& ctx, const std::string& path) {
    // Three numbers are Euler degrees, four (or x/y/z/w keys) the quaternion itself.
    if (json.is_array() && json.size() == 3) {
        auto degrees = ReadNumbers(json, 3, false, ctx, path);
        if (!degrees) return Error{degrees.error()};
        return math::EulerDegrees(Vec3((*degrees)[0], (*degrees)[1], (*degrees)[2]));
    }
    bool quaternionShape = (json.is_array() && json.size() == 4) || json.is_object();
    if (!quaternionShape)
        return Expected(ctx, path, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]", json);
    // An object may omit parts here as well, w included: {"y": 1} has w = 0, a half turn about y.
    auto parts = ReadNumbers(json, 4, false, ctx, path);
    if (!parts) return Error{parts.error()};
    const auto& p = *parts;
    Quat q{float(p[3]), float(p[0]), float(p[1]), float(p[2])};  // glm order: w, x, y, z
    // Tested before normalize, which would divide by the length; an empty object ends here too.
    if (glm::length(q) < 1e-6f) return Fail(ctx, path, "a rotation cannot be a zero quaternion");
    // Any other length is accepted and scaled to 1: [0, 0, 0, 2] becomes the identity.
    return glm::normalize(q);
}

Result<Color> ReadColor(const Json& json, const ReadContext& ctx, const std::string& path) {
    if (json.is_string()) {
        const std::string text = json.get<std::string>();
        // The size test also keeps the loop in bounds: after "#" an even number of characters is
        // left, so text[i + 1] exists for each i.
        bool shaped = (text.size() == 7 || text.size() == 9) && text[0] == '#';
        // Alpha starts at 1, so #RRGGBB is opaque.
        std::array<float, 4> channels{1, 1, 1, 1};
        for (size_t i = 1; shaped && i < text.size(); i += 2) {
            int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
            shaped = high >= 0 && low >= 0;
            // i runs 1, 3, 5, 7 and i / 2 gives channels 0 to 3. In "#FF8000" the pair "80" is 8 *
            // 16 + 0 = 128, so green is about 0.502. A bad digit gives a meaningless value, but
            // shaped is then false and the channels are dropped.
            channels[i / 2] = float(high * 16 + low) / 255.0f;
        }
        if (!shaped)
            return Fail(ctx, path, fmt::format("\"{}\" is not a colour (#RRGGBB or #RRGGBBAA)", text));
        return Color{channels[0], channels[1], channels[2], channels[3]};
    }
    // Channels the JSON does not give, such as alpha in a three-number array, keep the value Color
    // starts with.
    Color color;
    if (json.is_array()) {
        if (json.size() != 3 && json.size() != 4) {
            return Fail(ctx, path, fmt::format("expected 3 or 4 colour channels, got {}", json.size()));
        }
        float* channels[] = {&color.r, &color.g, &color.b, &color.a};
        for (size_t i = 0; i < json.size(); ++i) {
            auto value = ReadReal(json[i], ctx, Child(path, i));
            if (!value) return Error{value.error()};
            *channels[i] = float(*value);
        }
        return color;
    }
    if (json.is_object()) {
        for (auto& [key, value] : json.items()) {
            float* channel = key == "r"   ? &color.r
                             : key == "g" ? &color.g
                             : key == "b" ? &color.b
                             : key == "a" ? &color.a
                                          : nullptr;
            if (!channel) return Fail(ctx, Child(path, key), "unknown colour channel");
            auto number = ReadReal(value, ctx, Child(path, key));
            if (!number) return Error{number.error()};
            *channel = float(*number);
        }
        return color;
    }
    return Expected(ctx, path, "a colour", json);
}

Result<int64_t> ReadEnum(const Json& json, std::type_index type, const ReadContext& ctx,
                         const std::string& path) {
    const EnumInfo* info = ctx.registry->FindEnum(type);
    if (!info) return Fail(ctx, path, fmt::format("enum {} is not registered", TypeName(type)));
    if (json.is_string()) {
        // Names must match exactly, case included.
        const std::string name = json.get<std::string>();
        for (const auto& [valueName, value] : info->values)
            if (valueName == name) return value;
        return Fail(ctx, path, fmt::format("\"{}\" is not a value of {}", name, info->name));
    }
    if (json.is_number()) {
        auto number = ReadWhole(json, std::numeric_limits<int64_t>::min(),
                                uint64_t(std::numeric_limits<int64_t>::max()), ctx, path);
        if (!number) return Error{number.error()};
        // A number must equal a registered value, so combined flags pass only if the combination
        // itself is registered.
        for (const auto& entry : info->values)
            if (entry.second == *number) return *number;
        return Fail(ctx, path, fmt::format("{} is not a value of {}", *number, info->name));
    }
    return Expected(ctx, path, fmt::format("a value of {}", info->name), json);
}

// Fields are written as their keys are read: those absent from the JSON keep their value, and
// those read before an error stay changed.
Result<void> ReadFields(const Json& json, void* object, std::type_index type, ReadContext& ctx,
                        const std::string& path, std::string_view skip) {
    const TypeInfo* info = ctx.registry->Find(type);
    if (!info) return Fail(ctx, path, fmt::format("type {} is not registered", TypeName(type)));
    if (!json.is_object()) return Expected(ctx, path, fmt::format("an object ({})", info->name), json);
    for (auto& [key, value] : json.items()) {
        // skip applies to this level only; nested structs are read without it.
        if (!skip.empty() && key == skip) continue;
        // Reset for each key, because FindField moves it to the base that owns the field.
        void* owner = object;
        const FieldReader* reader = FindField(*ctx.registry, *info, key, owner);
        // An unknown key is an error, so a misspelt field name is reported rather than ignored.
        if (!reader)
            return Fail(ctx, Child(path, key), fmt::format("unknown field \"{}\" of {}", key, info->name));
        if (auto read = (*reader)(value, owner, ctx, Child(path, key)); !read) return read;
    }
    return Ok();
}

Result<TemplateRef> ReadTemplateRef(const Json& json, const ReadContext& ctx, const std::string& path) {
    // null stands for no template and gives an empty reference.
    if (json.is_null()) return TemplateRef{};
    auto templatePath = ReadString(json, ctx, path);
    if (!templatePath) return Error{templatePath.error()};
    auto loaded = Template::Load(*templatePath, *ctx.registry);
    if (!loaded) return Fail(ctx, path, loaded.error());
    return loaded;
}

// Takes one part per turn from the holder, or from scopeRoot after a leading "/". For "../Hand"
// the first turn moves to the holder's parent, the second to its child "Hand". An empty path
// returns the holder, "/" the root.
Result<GameObject*> ResolveObject(const ReadContext& ctx, std::string_view objectPath,
                                  const std::string& path) {
    GameObject* current = ctx.holder;
    std::string_view rest = objectPath;
    if (rest.starts_with('/')) {
        current = ctx.scopeRoot;
        rest.remove_prefix(1);
    }
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Doubled or trailing slashes give empty parts, which change nothing: "Body//Hand/" equals
        // "Body/Hand".
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // References stay inside the copy: the copy's root has no parent here.
            Transform* parent = current == ctx.scopeRoot ? nullptr : current->transform().parent();
            if (!parent)
                return Fail(ctx, path, fmt::format("object path \"{}\" leaves the template", objectPath));
            current = &parent->gameObject();
            continue;
        }
        GameObject* next = nullptr;
        // Only direct children are compared; if several share the name, the first one wins.
        for (Transform* child : current->transform().children())
            if (child->gameObject().name() == part) {
                next = &child->gameObject();
                break;
            }
        if (!next) {
            return Fail(ctx, path,
                        fmt::format("no object \"{}\" in the template (\"{}\" has no child \"{}\")",
                                    objectPath, current->name(), part));
        }
        current = next;
    }
    return current;
}

}  // namespace hd::detail
