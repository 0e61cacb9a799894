#pragma once
// Reading one item kind from its catalogue entry.
#include "items/item.h"
#include "platform/core/result.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace hd {

namespace detail {
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};
}  // namespace detail

/// Reads `j` into `out` only when the value has the field's type and fits it (no silent
/// wrap of 1e10 into an int, no infinity from 1e39 into a float). Otherwise why not.
template <typename T>
std::string CheckedValue(const nlohmann::ordered_json& j, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return fmt::format("must be true or false, not {}", j.dump());
        out = j.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        using Limits = std::numeric_limits<T>;
        const bool fits = j.is_number_unsigned()  ? j.get<uint64_t>() <= uint64_t(Limits::max())
                          : j.is_number_integer() ? j.get<int64_t>() >= int64_t(Limits::min()) &&
                                                        j.get<int64_t>() <= int64_t(Limits::max())
                                                  : false;
        if (!fits)
            return fmt::format("must be a whole number from {} to {}, not {}", Limits::min(), Limits::max(), j.dump());
        out = j.get<T>();
    } else if constexpr (std::is_floating_point_v<T>) {
        const double v = j.is_number() ? j.get<double>() : NAN;
        if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<T>::max()))
            return fmt::format("must be a number within the range of a {}, not {}",
                               sizeof(T) == 4 ? "float" : "double", j.dump());
        out = T(v);
    } else if constexpr (detail::IsVector<T>::value) {
        if (!j.is_array()) return fmt::format("must be an array, not {}", j.type_name());
        T values(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            if (std::string why = CheckedValue(j[i], values[i]); !why.empty()) return fmt::format("[{}] {}", i, why);
        out = std::move(values);
    } else {
        static_assert(std::is_same_v<T, std::string>, "a field type the catalogue reader does not check");
        if (!j.is_string()) return fmt::format("must be a text, not {}", j.type_name());
        out = j.get<std::string>();
    }
    return "";
}

/// Names a recipe entry refers to, resolved once the whole catalogue is read.
struct ItemReferences {
    std::string product;
    std::vector<std::pair<int, std::string>> ingredients;  // count, item name
};

/// The kind described by `entry` ("class" picks the kind). Unknown fields and wrong
/// types are errors naming the field.
Result<std::unique_ptr<Item>> ItemFromJson(const nlohmann::ordered_json& entry, ItemReferences& references);

}  // namespace hd
