#pragma once
// JSON form of plain records: one object whose keys are the field names in declaration
// order. Works with nlohmann::json and nlohmann::ordered_json (saved files use the latter,
// so keys keep that order). Reading fills a field missing from the text with the value a
// default-constructed record has.
#include <nlohmann/json.hpp>

#define HD_JSON_RECORD(Type, ...)                                                                  \
    template <typename BasicJsonType>                                                              \
    void to_json(BasicJsonType& nlohmann_json_j, const Type& nlohmann_json_t) {                    \
        nlohmann_json_j = BasicJsonType::object();                                                 \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                   \
    }                                                                                              \
    template <typename BasicJsonType>                                                              \
    void from_json(const BasicJsonType& nlohmann_json_j, Type& nlohmann_json_t) {                  \
        const Type nlohmann_json_default_obj{};                                                    \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_FROM_WITH_DEFAULT, __VA_ARGS__))    \
    }
