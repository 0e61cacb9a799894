/*
 * Turns a JSON object of named grades into ColorGrade values and serves them by name. Parsing is
 * all or nothing: the first bad entry returns an error and no grades at all. The lookup loads the
 * content text on its first call and keeps the outcome in function-level statics behind one mutex.
 * A failed load leaves the table empty, so lookups then give a default ColorGrade.
 */
#include "platform/render/color_grade.h"

#include "platform/core/log.h"
#include "platform/resources/resources.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <tuple>

namespace hd {
namespace {

using Json = nlohmann::json;

// An absent field counts as success and leaves `out` untouched, which is how a default value
// survives.
Result<void> ReadNumber(const Json& entry, const char* field, float& out) {
    const auto it = entry.find(field);
    if (it == entry.end()) return Ok();
    if (!it->is_number() || it->get<double>() < 0 || !std::isfinite(it->get<double>()))
        return Error{fmt::format("\"{}\" must be a number of 0 or more", field)};
    out = it->get<float>();
    return Ok();
}

// The limit is inclusive: with `most` at 2, [1.5, 1, 0] passes and [2.1, 1, 1] is refused. Alpha
// is not part of the array and is set to 1.
Result<void> ReadColour(const Json& entry, const char* field, float most, Color& out) {
    const auto it = entry.find(field);
    if (it == entry.end()) return Ok();
    const bool ok = it->is_array() && it->size() == 3 && std::all_of(it->begin(), it->end(), [most](const Json& c) {
        return c.is_number() && c.get<double>() >= 0 && c.get<double>() <= most;
    });
    if (!ok) return Error{fmt::format("\"{}\" must be [r, g, b] with each 0..{}", field, most)};
    out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), 1};
    return Ok();
}

}  // namespace

Result<std::map<std::string, ColorGrade, std::less<>>> ParseColorGrades(std::string_view json, std::string_view source) {
    // The last argument turns parse exceptions off, so malformed text comes back as a discarded
    // value and becomes an Error.
    const Json root = Json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return Error{fmt::format("{}: not a JSON object of grades", source)};
    std::map<std::string, ColorGrade, std::less<>> grades;
    for (const auto& [kind, entry] : root.items()) {
        if (!entry.is_object()) return Error{fmt::format("{}: grade \"{}\" is not an object", source, kind)};
        ColorGrade g;
        // Each name is paired with a pointer into `g`, so the reader writes straight into the
        // grade being built.
        for (auto [field, value] : {std::pair{"exposure", &g.exposure}, {"saturation", &g.saturation},
                                    {"contrast", &g.contrast}, {"vignette", &g.vignette},
                                    {"fogDensity", &g.fogDensity}, {"bloom", &g.bloom}})
            if (auto read = ReadNumber(entry, field, *value); !read)
                return Error{fmt::format("{}: grade \"{}\": {}", source, kind, read.error())};
        // A gain may brighten a channel up to twice; lift and fog are colours.
        for (auto [field, most, value] : {std::tuple{"lift", 1.f, &g.lift}, {"gain", 2.f, &g.gain}, {"fogColor", 1.f, &g.fogColor}})
            if (auto read = ReadColour(entry, field, most, *value); !read)
                return Error{fmt::format("{}: grade \"{}\": {}", source, kind, read.error())};
        grades.emplace(kind, g);
    }
    return grades;
}

ColorGrade ColorGradeFor(std::string_view kind) {
    static std::mutex mutex;
    static std::map<std::string, ColorGrade, std::less<>> grades;
    static bool read = false;
    static std::set<std::string, std::less<>> reported;
    std::lock_guard lock(mutex);
    if (!read) {
        // Set before the load, so a failure is logged once and not tried again.
        read = true;
        constexpr std::string_view kPath = "Look/Grades";
        auto text = resources::LoadText(kPath);
        auto parsed = text ? ParseColorGrades(*text, kPath) : Result<std::map<std::string, ColorGrade, std::less<>>>(Error{text.error()});
        if (parsed) grades = std::move(*parsed);
        else log::Error("Colour grades: {}; the default grade is used", parsed.error());
    }
    const auto it = grades.find(kind);
    if (it != grades.end()) return it->second;
    // The insertion succeeds only the first time a kind is seen, so asking for it every frame does
    // not flood the log.
    if (reported.emplace(kind).second) log::Error("Colour grades: no grade \"{}\"; the default grade is used", kind);
    return {};
}

}  // namespace hd
