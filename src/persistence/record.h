#pragma once
// Plain serialisable records: HD_RECORD lists a record's fields once, giving its JSON form
// (one object, field names as keys, in declaration order) for both JSON kinds, the byte
// encoding, the direct compact writer (compact_json.h) and the direct reader
// (record_reader.h). Reading keeps a field's default when its key is missing, so saves
// written before a field existed still load; a value of the wrong type is an error naming
// the record.
#include "platform/core/json_limits.h"
#include "platform/core/result.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <concepts>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace hd {

using Json = nlohmann::ordered_json;

namespace detail {

/// True when the JSON number converts to the whole-number type without leaving its range.
template <typename Int, typename J>
bool FitsWhole(const J& number) {
    using Limits = std::numeric_limits<Int>;
    if (number.is_number_unsigned()) return number.template get<uint64_t>() <= uint64_t(Limits::max());
    if (number.is_number_integer()) {
        auto v = number.template get<int64_t>();
        return v >= int64_t(Limits::min()) && (v < 0 || uint64_t(v) <= uint64_t(Limits::max()));
    }
    double v = number.template get<double>();
    return v > double(Limits::min()) - 1 && v < double(Limits::max()) + 1;
}

/// Converts one value into a field: whole numbers that the field cannot carry are refused
/// (text from disk or a peer may hold any number; a cast would give garbage), everything else
/// goes through the type's `from_json`.
template <typename J, typename Field>
void ConvertValue(const J& value, Field& field) {
    if constexpr (std::is_integral_v<Field> && !std::is_same_v<Field, bool>) {
        if (value.is_number() && !FitsWhole<Field>(value))
            throw std::invalid_argument(fmt::format("{} does not fit the field", value.dump()));
    }
    value.get_to(field);
}

template <typename J, typename Field>
void ReadField(const J& json, std::string_view record, const char* key, Field& field) {
    if (!json.is_object())
        throw std::invalid_argument(fmt::format("{} must be a JSON object, not {}", record, json.type_name()));
    auto it = json.find(key);
    if (it == json.end()) return;
    try {
        ConvertValue(*it, field);
    } catch (const std::exception& e) {
        throw std::invalid_argument(fmt::format("{}.{}: {}", record, key, e.what()));
    }
}

/// A float as the double nearest its shortest decimal form, so JSON shows 0.1 rather than
/// 0.10000000149011612; reading it back gives the same float.
inline double ShortestDouble(float value) {
    if (!std::isfinite(value)) return value;
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, value);
    double out = value;
    std::from_chars(text, written.ptr, out);
    return out;
}

template <typename J, typename Field>
void WriteField(J& json, const char* key, const Field& field) {
    if constexpr (std::is_same_v<Field, float>) json[key] = ShortestDouble(field);
    else json[key] = field;
}

}  // namespace detail

/// Inside a record's definition: `HD_RECORD(BrimVector, x, y, z)`.
#define HD_RECORD(Type, ...)                                                                      \
    static constexpr std::string_view recordName = #Type;                                        \
    template <typename J, std::enable_if_t<::nlohmann::detail::is_basic_json<J>::value, int> = 0> \
    friend void to_json(J& nlohmann_json_j, const Type& nlohmann_json_t) {                        \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(HD_RECORD_WRITE_FIELD, __VA_ARGS__))             \
    }                                                                                             \
    template <typename J, std::enable_if_t<::nlohmann::detail::is_basic_json<J>::value, int> = 0> \
    friend void from_json(const J& nlohmann_json_j, Type& nlohmann_json_t) {                      \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(HD_RECORD_READ_FIELD, __VA_ARGS__))              \
    }                                                                                             \
    template <typename W>                                                                         \
    friend void hd_write_compact_json(W& hd_writer, const Type& nlohmann_json_t) {                \
        hd_writer.BeginObject();                                                                  \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(HD_RECORD_COMPACT_FIELD, __VA_ARGS__))           \
        hd_writer.EndObject();                                                                    \
    }                                                                                             \
    template <typename V>                                                                         \
    friend void hd_visit_fields(Type& nlohmann_json_t, V&& hd_visit) {                            \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(HD_RECORD_VISIT_FIELD, __VA_ARGS__))             \
    }
#define HD_RECORD_WRITE_FIELD(field) ::hd::detail::WriteField(nlohmann_json_j, #field, nlohmann_json_t.field);
#define HD_RECORD_COMPACT_FIELD(field) hd_writer.Field(#field, nlohmann_json_t.field);
#define HD_RECORD_VISIT_FIELD(field) hd_visit(#field, nlohmann_json_t.field);
#define HD_RECORD_READ_FIELD(field) \
    ::hd::detail::ReadField(nlohmann_json_j, recordName, #field, nlohmann_json_t.field);

/// A type declared with HD_RECORD.
template <typename T>
concept Record = requires { { T::recordName } -> std::convertible_to<std::string_view>; };

/// Writes JSON text; text that is not UTF-8 gets replacement characters instead of failing.
inline std::string WriteJson(const Json& json, bool indented) {
    return json.dump(indented ? 4 : -1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace hd
