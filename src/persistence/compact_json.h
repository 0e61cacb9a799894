#pragma once
// Compact JSON written straight from the records, without building a document first. The
// bytes are those of the document writer (`WriteJson(Json(record), false)`): the same keys in
// declaration order, the same number forms, the same string escapes. Types the writer does not
// know itself (enums, protected numbers, hand-written `to_json`) go through the document writer
// one value at a time, so they keep their own form.
#include "persistence/record.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace hd {

class CompactJsonWriter {
public:
    explicit CompactJsonWriter(std::string& out) : out_(out) {}

    void BeginObject() {
        out_ += '{';
        first_ = true;
    }
    void EndObject() {
        out_ += '}';
        first_ = false;
    }
    /// A key of an object under way; field names are plain identifiers.
    template <typename T>
    void Field(const char* key, const T& value) {
        if (!first_) out_ += ',';
        first_ = false;
        out_ += '"';
        out_ += key;
        out_ += "\":";
        Value(value);
    }

    template <typename T>
    void Value(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            out_ += value ? "true" : "false";
        } else if constexpr (std::is_integral_v<T>) {
            char text[24];
            auto written = std::to_chars(text, text + sizeof text, value);
            out_.append(text, written.ptr);
        } else if constexpr (std::is_same_v<T, float>) {
            Number(detail::ShortestDouble(value));
        } else if constexpr (std::is_same_v<T, double>) {
            Number(value);
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            String(value);
        } else if constexpr (IsList<T>::value) {
            out_ += '[';
            bool first = true;
            for (const auto& element : value) {
                if (!first) out_ += ',';
                first = false;
                Value(static_cast<const typename T::value_type&>(element));
            }
            out_ += ']';
            first_ = false;
        } else if constexpr (requires(CompactJsonWriter& w) { hd_write_compact_json(w, value); }) {
            hd_write_compact_json(*this, value);
        } else {
            out_ += WriteJson(Json(value), false);
        }
    }

private:
    template <typename T>
    struct IsList : std::false_type {};
    template <typename E, typename A>
    struct IsList<std::vector<E, A>> : std::negation<std::is_same<E, bool>> {};
    template <typename E, size_t N>
    struct IsList<std::array<E, N>> : std::true_type {};

    void Number(double value) {
        if (!std::isfinite(value)) {
            out_ += "null";
            return;
        }
        std::array<char, 64> text;
        char* end = ::nlohmann::detail::to_chars(text.data(), text.data() + text.size(), value);
        out_.append(text.data(), end);
    }

    void String(std::string_view text) {
        for (unsigned char c : text) {
            if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
                out_ += WriteJson(Json(text), false);  // escapes and UTF-8 checks
                return;
            }
        }
        out_ += '"';
        out_ += text;
        out_ += '"';
    }

    std::string& out_;
    bool first_ = true;
};

/// The record as compact JSON, the same bytes as `WriteJson(Json(record), false)`.
template <typename T>
std::string WriteCompactJson(const T& record) {
    // Saves come back at about the size of the last one: room for that spares the regrowth.
    static thread_local size_t lastSize = 4096;
    std::string out;
    out.reserve(lastSize + lastSize / 8);
    CompactJsonWriter writer(out);
    writer.Value(record);
    lastSize = out.size();
    return out;
}

}  // namespace hd
