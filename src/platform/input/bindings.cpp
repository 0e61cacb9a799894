/*
 * Reads named axis and button bindings from JSON, merges user overrides into defaults and writes
 * bindings back as JSON. LoadBindings drives the path: LoadBindingsFile opens and parses a file,
 * FromJson checks it entry by entry, and only a fully valid user file reaches Merge. Parsing stops
 * at the first problem and returns an error whose location is built up from the source name down
 * to the entry or field.
 */
#include "platform/input/bindings.h"

#include "platform/core/log.h"
#include "platform/resources/resources.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace hd {
namespace {

using Json = nlohmann::ordered_json;

// Accepts one name or a list and keeps the order given. An empty list is valid and gives no keys.
Result<std::vector<Key>> ParseKeys(const Json& list, std::string_view where) {
    std::vector<Key> keys;
    // A lone name is wrapped and parsed again, so "X" and ["X"] take the same path and report the
    // same errors. The recursion ends there, as the wrapped value is an array.
    if (list.is_string()) return ParseKeys(Json::array({list}), where);
    if (!list.is_array()) return Error{fmt::format("{}: expected a key name or a list of key names", where)};
    for (const Json& entry : list) {
        if (!entry.is_string()) return Error{fmt::format("{}: key names must be text", where)};
        const auto key = KeyFromName(entry.get<std::string>());
        if (!key) return Error{fmt::format("{}: unknown key \"{}\"", where, entry.get<std::string>())};
        keys.push_back(*key);
    }
    return keys;
}

// Starts from AxisBinding's defaults and overwrites just the fields present. An unknown field is
// an error, so a misspelt one is reported and not silently ignored.
Result<AxisBinding> ParseAxis(const std::string& name, const Json& json, std::string_view where) {
    if (!json.is_object()) return Error{fmt::format("{}: expected an object", where)};
    AxisBinding axis;
    axis.name = name;
    for (const auto& [field, value] : json.items()) {
        // For an axis "Move" read from b.json, the pad field is located as "b.json:
        // axes.Move.pad".
        const std::string at = fmt::format("{}.{}", where, field);
        if (field == "positive" || field == "negative") {
            auto keys = ParseKeys(value, at);
            if (!keys) return Error{keys.error()};
            (field == "positive" ? axis.positive : axis.negative) = std::move(*keys);
        } else if (field == "pad" || field == "mouse") {
            if (!value.is_string()) return Error{fmt::format("{}: expected a control name", at)};
            const std::string control = value.get<std::string>();
            if (field == "pad") {
                // The lookup result is stored before it is tested, but an empty one leaves through
                // the error, so a returned axis does not hide a failed lookup.
                axis.pad = PadAxisFromName(control);
                if (!axis.pad) return Error{fmt::format("{}: unknown pad axis \"{}\"", at, control)};
            } else {
                axis.mouse = MouseAxisFromName(control);
                if (!axis.mouse) return Error{fmt::format("{}: unknown mouse axis \"{}\"", at, control)};
            }
        } else if (field == "sensitivity" || field == "deadZone") {
            // The type tests must come before get, because the library throws on a mismatch such
            // as text for a number.
            if (!value.is_number()) return Error{fmt::format("{}: expected a number", at)};
            (field == "sensitivity" ? axis.sensitivity : axis.deadZone) = value.get<float>();
        } else if (field == "invert") {
            if (!value.is_boolean()) return Error{fmt::format("{}: expected true or false", at)};
            axis.invert = value.get<bool>();
        } else {
            return Error{fmt::format("{}: unknown field", at)};
        }
    }
    // Tested after the loop, so the default value is covered as well as a given one. 0 passes, 1
    // does not.
    if (axis.deadZone < 0 || axis.deadZone >= 1)
        return Error{fmt::format("{}.deadZone: must be at least 0 and below 1", where)};
    return axis;
}

// Returns a pointer into the list, or null if the name is absent. The pointer is good only until
// the list changes, and the first match wins.
template <typename Binding>
const Binding* FindByName(const std::vector<Binding>& list, std::string_view name) {
    for (const Binding& b : list)
        if (b.name == name) return &b;
    return nullptr;
}

// An override replaces the whole entry, not single fields: a user axis that gives only a
// sensitivity drops the default keys. New names are appended, and existing entries keep their
// places.
template <typename Binding>
void MergeByName(std::vector<Binding>& into, const std::vector<Binding>& from) {
    for (const Binding& b : from) {
        auto it = std::find_if(into.begin(), into.end(), [&](const Binding& e) { return e.name == b.name; });
        if (it != into.end())
            *it = b;
        else
            into.push_back(b);
    }
}

// Starting from an explicit array makes an empty list come out as [] and not as null, which
// ParseKeys would reject.
Json KeyList(const std::vector<Key>& keys) {
    Json list = Json::array();
    for (Key k : keys) list.push_back(std::string(KeyName(k)));
    return list;
}

}  // namespace

const AxisBinding* InputBindings::FindAxis(std::string_view name) const { return FindByName(axes, name); }
const ButtonBinding* InputBindings::FindButton(std::string_view name) const { return FindByName(buttons, name); }

Result<InputBindings> InputBindings::FromJson(const Json& json, std::string_view source) {
    if (!json.is_object()) return Error{fmt::format("{}: expected an object with \"axes\" and \"buttons\"", source)};
    InputBindings out;
    for (const auto& [section, value] : json.items()) {
        const std::string where = fmt::format("{}: {}", source, section);
        if (section != "axes" && section != "buttons") return Error{fmt::format("{}: unknown section", where)};
        if (!value.is_object()) return Error{fmt::format("{}: expected an object of named entries", where)};
        for (const auto& [name, entry] : value.items()) {
            const std::string at = fmt::format("{}.{}", where, name);
            if (section == "axes") {
                auto axis = ParseAxis(name, entry, at);
                if (!axis) return Error{axis.error()};
                out.axes.push_back(std::move(*axis));
            } else {
                auto keys = ParseKeys(entry, at);
                if (!keys) return Error{keys.error()};
                out.buttons.push_back({name, std::move(*keys)});
            }
        }
    }
    return out;
}

Json InputBindings::ToJson() const {
    // Created as an object so that a section without entries is written as {}, the form FromJson
    // accepts.
    Json axesJson = Json::object();
    for (const AxisBinding& a : axes) {
        Json entry = Json::object();
        // Unset controls are left out, as ParseAxis has no notation for an absent pad or mouse
        // axis.
        if (!a.positive.empty()) entry["positive"] = KeyList(a.positive);
        if (!a.negative.empty()) entry["negative"] = KeyList(a.negative);
        if (a.pad) entry["pad"] = PadAxisName(*a.pad);
        if (a.mouse) entry["mouse"] = MouseAxisName(*a.mouse);
        entry["sensitivity"] = a.sensitivity;
        entry["deadZone"] = a.deadZone;
        entry["invert"] = a.invert;
        axesJson[a.name] = std::move(entry);
    }
    Json buttonsJson = Json::object();
    for (const ButtonBinding& b : buttons) buttonsJson[b.name] = KeyList(b.keys);
    // The library turns this list of name and value pairs into an object, not an array.
    return Json{{"axes", std::move(axesJson)}, {"buttons", std::move(buttonsJson)}};
}

void InputBindings::Merge(const InputBindings& overrides) {
    MergeByName(axes, overrides.axes);
    MergeByName(buttons, overrides.buttons);
}

Result<std::filesystem::path> DefaultBindingsFile() { return resources::Locate("Input/bindings"); }

std::filesystem::path UserBindingsFile(const std::filesystem::path& profileDir) { return profileDir / "bindings.json"; }

Result<InputBindings> LoadBindingsFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Error{fmt::format("cannot open bindings file {}", file.string())};
    std::stringstream text;
    text << in.rdbuf();
    Json json;
    // Turns malformed JSON into an error that names the file, so callers have a single way to
    // handle failure.
    try {
        json = Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        return Error{fmt::format("{}: {}", file.string(), e.what())};
    }
    return InputBindings::FromJson(json, file.string());
}

Result<InputBindings> LoadBindings(const std::filesystem::path& defaultsFile, const std::filesystem::path& userFile) {
    auto bindings = LoadBindingsFile(defaultsFile);
    // Without defaults there is nothing to fall back on, so this failure is returned, while a bad
    // user file is only logged.
    if (!bindings) return bindings;
    // With an error code, exists does not throw; a path that cannot be checked counts as absent
    // and the defaults are used.
    std::error_code ec;
    if (userFile.empty() || !std::filesystem::exists(userFile, ec)) return bindings;
    auto user = LoadBindingsFile(userFile);
    if (!user) {
        log::Error("Input bindings: {}; using the default bindings", user.error());
        return bindings;
    }
    bindings->Merge(*user);
    return bindings;
}

}  // namespace hd
