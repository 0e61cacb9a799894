#pragma once
// The colour grade of each kind of level, authored in content ("Look/Grades", a JSON file).
#include "platform/core/result.h"
#include "platform/render/lighting.h"

#include <map>
#include <string>
#include <string_view>

namespace hd {

/// Reads grades from JSON: an object of level kinds, each with any of "exposure",
/// "saturation", "contrast", "vignette", "fogDensity", "bloom" (numbers, none negative) and
/// "lift", "fogColor" ([r, g, b] 0..1) and "gain" ([r, g, b] 0..2). Unnamed fields keep the default grade's.
/// Errors name `source`, the kind and the field.
Result<std::map<std::string, ColorGrade, std::less<>>> ParseColorGrades(std::string_view json, std::string_view source);

/// The content's grade of a level kind ("shelter", "worldDay", "worldNight"), read once; the
/// default grade (logged once) when the file or the kind is missing or wrong.
ColorGrade ColorGradeFor(std::string_view kind);

}  // namespace hd
